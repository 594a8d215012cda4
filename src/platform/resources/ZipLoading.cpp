// readZipEntry(), on the executable's side: loads the zip module with the first call and hands it
// every call. A module that cannot be loaded fails the read with ModuleError (an engine::Exception
// naming the library and why).
#include "platform/modules/SharedModule.h"
#include "platform/resources/ZipArchive.h"
#include "platform/resources/ZipModule.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {

std::atomic<const zipmodule::ZipModule*> loadedModule{nullptr};

const zipmodule::ZipModule& zipModule() {
    if (const zipmodule::ZipModule* module = loadedModule.load(std::memory_order_acquire)) return *module;
    static std::mutex loading;
    std::lock_guard lock(loading);
    if (const zipmodule::ZipModule* module = loadedModule.load(std::memory_order_acquire)) return *module;
    const auto* module = loadModule("game_zip").symbol<const zipmodule::ZipModule* (*)()>("game_zip_module")();
    loadedModule.store(module, std::memory_order_release);
    return *module;
}

}  // namespace

std::string readZipEntry(const std::string& archive, const std::string& entry, std::uintmax_t maxBytes,
                         const std::string& shownEntry) {
    return zipModule().readEntry(archive, entry, maxBytes, shownEntry);
}

}  // namespace engine
