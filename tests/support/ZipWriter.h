#pragma once
// Writes a real zip archive (with libzip), as a phone's package holds its streaming assets:
//
//   engine::test::writeZip(folder / "game.apk", {{"assets/vo_builds.txt", text}, {"assets/", ""}});
//
// An entry whose name ends in "/" is a folder entry. Throws std::runtime_error naming the archive
// when it cannot be written. A test that includes it links libzip (pkg-config "libzip").

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

inline void writeZip(const std::filesystem::path& archive, const ZipEntries& entries) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("cannot create the zip archive " + archive.string());
    for (const auto& [name, bytes] : entries) {
        zip_int64_t added = -1;
        if (!name.empty() && name.back() == '/') {
            added = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer when the archive is closed; `entries` outlives that.
            zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
            if (source) added = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (added < 0 && source) zip_source_free(source);
        }
        if (added < 0) {
            zip_discard(zip);
            throw std::runtime_error("cannot add " + name + " to " + archive.string());
        }
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("cannot write the zip archive " + archive.string());
    }
}

}  // namespace engine::test
