#pragma once
// Reads one file out of a zip archive, as a phone reads the streaming assets packed in its
// application package ("base.apk!/assets/vo_builds.txt"):
//
//   std::string text = engine::readZipEntry("/data/app/base.apk", "assets/vo_builds.txt", maxBytes);
//
// Entry names are matched exactly (case-sensitive, "/" between folders). A missing archive, a
// missing entry and a folder entry throw engine::Exception saying "no such file", as reading a
// missing file does; an archive that is not a zip, a damaged entry and an entry larger than
// maxBytes throw engine::Exception naming the archive. Any thread; nothing is kept open between calls.

#include <cstdint>
#include <string>

namespace engine {

// `shownEntry` is how the entry is named in errors (the whole address it was asked for).
std::string readZipEntry(const std::string& archive, const std::string& entry, std::uintmax_t maxBytes,
                         const std::string& shownEntry);

}  // namespace engine
