#include "platform/modules/SharedModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

namespace {

struct Attempt {
    std::unique_ptr<SharedModule> module;
    std::string error;  // when it could not be loaded
};

std::mutex attemptsMutex;
std::map<std::string, Attempt>& attempts() {
    static std::map<std::string, Attempt> tried;
    return tried;
}

std::string fileName(const std::string& name) { return "lib" + name + ".so"; }

}  // namespace

void* SharedModule::rawSymbol(const char* name) const {
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found) throw ModuleError("the module " + file_ + " has no entry " + name);
    return found;
}

std::string modulePath(const std::string& name) {
    const char* dir = std::getenv("GAME_MODULE_DIR");
    return std::string(dir && *dir ? dir : GAME_MODULE_DIR) + "/" + fileName(name);
}

const SharedModule& loadModule(const std::string& name) {
    std::lock_guard lock(attemptsMutex);
    auto [it, first] = attempts().try_emplace(name);
    Attempt& attempt = it->second;
    if (first) {
        const std::string path = modulePath(name);
        // Now, not lazily: a symbol the executable lacks is this one error rather than a crash later.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            attempt.module = std::make_unique<SharedModule>(handle, path);
        } else {
            const char* why = dlerror();
            std::string reason = why ? why : "unknown error";
            // dlerror names the module's full path first; the library's own name is enough.
            if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
            attempt.error = "cannot load " + fileName(name) + ": " + reason;
        }
    }
    if (!attempt.module) throw ModuleError(attempt.error);
    return *attempt.module;
}

}  // namespace engine
