// The browser build reads no zip archives (there is no application package; its streaming assets
// are files of the page or addresses it fetches): readZipEntry fails naming the archive.
#include "platform/log/Log.h"
#include "platform/resources/ZipArchive.h"

namespace engine {

std::string readZipEntry(const std::string& archive, const std::string&, std::uintmax_t, const std::string& shownEntry) {
    throw Exception("Resources: cannot read \"" + shownEntry + "\": zip archives (" + archive + ") are not read in the browser build");
}

}  // namespace engine
