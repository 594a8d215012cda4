/*
 * Writes and deletes text files through static calls that need no live component, and logs the
 * outcome. Separately, the component callbacks keep one instance: the first claims Instance and
 * survives scene loads, and later ones destroy their own objects.
 */
#include "services/VoFiles.h"

#include "diagnostics/VoLogger.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace VoUtils {

namespace fs = std::filesystem;

namespace {

const VoLogging::VoLogger& voLogger() {
    static const VoLogging::VoLogger logger = VoLogging::VoLogger::GetInstance("VoFiles: ");
    return logger;
}

[[noreturn]] void throwFileError(const char* what, const std::string& path) {
    throw fs::filesystem_error(what, fs::path(path), std::error_code(errno, std::generic_category()));
}

}  // namespace

void VoFiles::Create(const std::string& filePath, const std::string& fileName, const std::string& fileContent) {
    const std::string fullPath = filePath + "/" + fileName;
    // An empty folder would put the file at the root of the file system.
    if (filePath.empty())
        throw fs::filesystem_error("no folder given", fs::path(fullPath), std::make_error_code(std::errc::invalid_argument));
    if (!fs::is_directory(filePath)) fs::create_directories(filePath);

    const auto buffer = std::make_unique<char[]>(WRITE_BUFFER_SIZE);
    std::ofstream file;
    // The buffer is set before open because libstdc++ ignores it on an open file. It is declared
    // before the stream, so it outlives the stream's last flush.
    file.rdbuf()->pubsetbuf(buffer.get(), static_cast<std::streamsize>(WRITE_BUFFER_SIZE));
    file.open(fullPath, std::ios::binary | std::ios::trunc);
    if (!file) throwFileError("cannot create the file", fullPath);
    // The text is UTF-8 already; it is written as it is, without a byte-order mark.
    file.write(fileContent.data(), static_cast<std::streamsize>(fileContent.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the destructor
    // would hide that failure.
    file.close();
    if (file.fail()) throwFileError("cannot write the file", fullPath);

    voLogger().Log("Created file: " + fullPath);
}

void VoFiles::Delete(const std::string& path) {
    std::error_code error;
    // The error_code form keeps a failed lookup from throwing. A folder is not a regular file, so
    // it also ends in the warning.
    if (fs::is_regular_file(path, error)) {
        fs::remove(path);
        voLogger().Log(path + " deleted successfully!");
    } else {
        voLogger().LogWarning(path + " not found!");
    }
}

void VoFiles::Register(engine::Registry& registry) { registry.add<VoFiles>("VoFiles", "File helper for game code"); }

void VoFiles::onCreated() {
    if (Instance) {
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossLoads(object());
}

void VoFiles::onDestroyed() {
    // A rejected duplicate is destroyed too, and must not clear the pointer to the first instance.
    if (Instance == this) Instance = nullptr;
}

}  // namespace VoUtils
