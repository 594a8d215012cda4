#pragma once
// The zip module (libgame_zip.so): libzip and the libraries it brings (libcrypto among them, the
// largest of the process's relocations) are mapped only when a streaming asset is read out of an
// archive, which a desktop run never does. The executable's readZipEntry (ZipArchive.h) loads the
// module with its first call and hands every call to the table it exports.

#include <cstdint>
#include <string>

namespace engine::zipmodule {

struct ZipModule {
    // readZipEntry itself, in the module.
    std::string (*readEntry)(const std::string& archive, const std::string& entry, std::uintmax_t maxBytes,
                             const std::string& shownEntry);
};

}  // namespace engine::zipmodule
