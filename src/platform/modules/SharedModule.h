#pragma once
// Parts of the platform that are built as shared modules of our own and loaded on first use, so
// that a process maps SDL's, libcurl's, libzip's and Bullet's libraries only when it needs them
// (a headless desktop run never needs the first three, a menu without colliders not the last).
// The executable keeps the platform interfaces; a module holds the backend behind them and
// resolves the engine's own functions against the executable, which exports its symbols.
//
//   const engine::SharedModule& module = engine::loadModule("game_sdl");   // libgame_sdl.so
//   auto entry = module.symbol<const engine::SdlModule* (*)()>("game_sdl_module");
//
// Modules are looked for in $GAME_MODULE_DIR when it is set, else in the folder the build put
// them in (modulePath() tells). A module that cannot be loaded throws ModuleError, whose text is
// one line naming the library and saying why, e.g. "cannot load libgame_sdl.so: libSDL2-2.0.so.0:
// cannot open shared object file: No such file or directory"; each module is tried once per
// process and later calls throw the same error. Modules stay loaded until the process ends. Safe to
// call from any thread.

#include "platform/log/Log.h"

#include <string>

namespace engine {

struct ModuleError : Exception {
    using Exception::Exception;
};

class SharedModule {
public:
    explicit SharedModule(void* handle, std::string file) : handle_(handle), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

    // The module's symbol `name` as a pointer of type T; throws ModuleError naming both when the
    // module has none.
    template <class T>
    T symbol(const char* name) const {
        return reinterpret_cast<T>(rawSymbol(name));
    }

private:
    void* rawSymbol(const char* name) const;
    void* handle_;
    std::string file_;
};

// The module libNAME.so, loaded on the first call.
const SharedModule& loadModule(const std::string& name);
// Where loadModule looks for libNAME.so.
std::string modulePath(const std::string& name);

}  // namespace engine
