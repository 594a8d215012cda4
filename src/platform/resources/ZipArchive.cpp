// The zip module's one entry: readZipEntry on libzip (ZipModule.h).
#include "platform/resources/ZipArchive.h"
#include "platform/resources/ZipModule.h"

#include "platform/log/Log.h"

#include <zip.h>

#include <memory>

namespace engine {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }  // read only: nothing to write back
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Turns the code from a failed zip_open into text, since there is no archive handle to ask. The
// text is copied before zip_error_fini releases the error's storage.
std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

[[noreturn]] void missing(const std::string& shown) {
    throw Exception("Resources: cannot read " + quoted(shown) + ": no such file");
}

// `entry` is the full name inside the archive, while `shownEntry` appears just in messages. The
// steps run from opening to locating, checking the size and reading; the two owners release their
// handles on each throw.
std::string readEntry(const std::string& archivePath, const std::string& entry, std::uintmax_t maxBytes,
                      const std::string& shownEntry) {
    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        if (openError == ZIP_ER_NOENT) missing(archivePath);
        if (openError == ZIP_ER_NOZIP) throw Exception("Resources: " + quoted(archivePath) + " is not a zip archive");
        throw Exception("Resources: cannot open the archive " + quoted(archivePath) + ": " + errorText(openError));
    }
    // A folder entry ends in "/"; an empty name or one asking for a folder is no file.
    if (entry.empty() || entry.back() == '/') missing(shownEntry);
    // The raw flag compares against the name bytes as stored in the archive, without converting
    // their encoding.
    const zip_int64_t index = zip_name_locate(archive.get(), entry.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) missing(shownEntry);

    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks the fields it filled in `valid`; without the size bit, stat.size could not be
    // used for the limit or the buffer.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw Exception("Resources: cannot read " + quoted(shownEntry) + ": " + zip_strerror(archive.get()));
    }
    // This is the uncompressed size, tested before the buffer is allocated, so a small archive
    // cannot expand past the limit.
    if (stat.size > maxBytes) {
        throw Exception("Resources: " + quoted(shownEntry) + " is too large to read (" + std::to_string(stat.size) +
                        " bytes; a text file may hold " + std::to_string(maxBytes) + ")");
    }
    // Declared after the archive, so it is closed first, while the archive is still open.
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) throw Exception("Resources: cannot read " + quoted(shownEntry) + ": " + zip_strerror(archive.get()));

    std::string text(static_cast<std::size_t>(stat.size), '\0');
    std::size_t filled = 0;
    // One zip_fread may deliver less than asked, so reading continues behind what is filled. An
    // empty entry skips the loop and returns "".
    while (filled < text.size()) {
        const zip_int64_t got = zip_fread(file.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            throw Exception("Resources: cannot read " + quoted(shownEntry) + ": " + zip_error_strerror(zip_file_get_error(file.get())));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // zip_fread checks the entry's CRC at its end; an entry shorter than its recorded size is damaged.
    if (filled != text.size()) throw Exception("Resources: cannot read " + quoted(shownEntry) + ": the entry is shorter than recorded");
    return text;
}

}  // namespace

}  // namespace engine

// C linkage and default visibility keep the name plain and exported, so it can be looked up in a
// shared library. The table is static, so the returned pointer stays valid while the module is
// loaded.
extern "C" __attribute__((visibility("default"))) const engine::zipmodule::ZipModule* game_zip_module() {
    static const engine::zipmodule::ZipModule table{.readEntry = &engine::readEntry};
    return &table;
}
