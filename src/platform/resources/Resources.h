#pragma once
// The game's shipped resources: a folder tree under <content>/Resources, addressed by path without
// extension ("loc", "CustomCode/VoEvents", "Fonts/font", "Music/Menu"), and the streaming-assets
// folder (<content>/StreamingAssets, or an address) that holds files read by name.
//
//   engine::Resources res("/path/to/content");
//   if (auto loc = res.loadText("loc")) parse(loc->text);
//   for (const auto& clip : res.listAudio("Music/Menu")) open(clip.path);
//
// A resource's kind is given by its file extension (compared without regard to ASCII case):
//   text   .txt .xml .json .csv .bytes .md
//   audio  .wav .ogg .flac
//   image  .png .jpg .svg
//   font   .ttf .otf
// When one folder holds several files of one kind with the same name ("loc.txt" and "loc.xml"),
// the resource is the file whose extension comes first in that list; listings and look-ups agree.
//
// Listings hold every file of one kind under a folder, in its subfolders too ("Music" lists
// "Music/Game/pulse" and "Music/Menu/theme"), sorted by their path under the folder in byte order;
// a missing folder lists empty. Resource paths and streaming-asset names are relative
// and stay inside their folder: an absolute path or one with a ".." component is refused with a
// ResourcePathError. Reading a file that exists but cannot be read throws engine::Exception
// (listTexts logs it and goes on with the other files instead).
//
// The default-constructed Resources has no content folder: it lists and finds nothing. The engine
// reaches the one in use through engine::resources(); the application or a test installs another
// with engine::setResources. Main thread only.

#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace engine {

enum class ResourceKind { Text, Audio, Image, Font };

// A resource path or streaming-asset name that would leave its folder.
class ResourcePathError : public Exception {
public:
    using Exception::Exception;
};

// A text resource: its name (the file name without extension), the full path of its file, and its
// content as stored (bytes unchanged).
struct TextResource {
    std::string name;
    std::string path;
    std::string text;
};

// A resource file of any kind: its name (the file name without extension) and its full path.
struct ResourceFile {
    std::string name;
    std::string path;
};

class Resources {
public:
    Resources() = default;  // no content folder: everything is missing
    // Resources under contentFolder/Resources, streaming assets in contentFolder/StreamingAssets.
    explicit Resources(const std::string& contentFolder);

    // Full path of the resources folder; empty without a content folder.
    const std::string& root() const { return root_; }

    // The text resource at `path`, or none when there is no such text file.
    std::optional<TextResource> loadText(std::string_view path) const;
    // The text resources under the folder, with their contents, in listing order. A file that
    // cannot be read is logged as an error naming it and left out; the others are still listed.
    std::vector<TextResource> listTexts(std::string_view folder) const;
    // The names of the text resources under the folder, in listing order, without reading any.
    std::vector<std::string> listTextNames(std::string_view folder) const;
    std::vector<ResourceFile> listAudio(std::string_view folder) const;
    std::vector<ResourceFile> listImages(std::string_view folder) const;
    std::vector<ResourceFile> list(std::string_view folder, ResourceKind kind) const;
    // Full path of the file of the resource at `path` of that kind, or none.
    std::optional<std::string> findFile(std::string_view path, ResourceKind kind) const;

    // The streaming-assets location: a folder path, or an address (any text containing "://"):
    //   file:///sdcard/game/assets              a folder on this device
    //   jar:file:///data/app/base.apk!/assets   a folder inside a zip archive (a phone's package)
    //   http://host/game/assets, https://...    a folder on a web server
    // "%20"-style escapes in a file or jar address are decoded.
    const std::string& streamingAssetsPath() const { return streamingAssets_; }
    void setStreamingAssetsPath(std::string folderOrUrl) { streamingAssets_ = std::move(folderOrUrl); }
    bool streamingAssetsIsUrl() const;
    // Whether the location is an address that only a web request reaches (not file: or jar:).
    bool streamingAssetsNeedsWebRequest() const;
    // Where the streaming asset `name` ("vo_builds.txt") lives: a file path, or its address.
    std::string streamingAssetPath(std::string_view name) const;
    // The content of a streaming asset, read from its folder, its file:// folder or its archive.
    // What is not there (a missing file, archive or entry) throws engine::Exception saying
    // `cannot read "<path or address>": no such file`; a file that cannot be read, an archive that
    // is not a zip, a malformed address and a web address (which needs a web request, the HTTP
    // client's work) throw engine::Exception naming it.
    std::string readStreamingText(std::string_view name) const;

    // The largest text file read (16 MiB): a bigger one throws engine::Exception naming it, so that
    // a damaged or runaway file is an error, not a long stall and a large allocation.
    static constexpr std::uintmax_t kMaxTextBytes = 16u * 1024 * 1024;

    // Whether `path` is relative and stays inside its folder (no ".." component, no NUL byte).
    static bool isContainedPath(std::string_view path);
    // The file extensions of a kind, in order of preference: ".txt", ".xml", ...
    static const std::vector<std::string_view>& extensions(ResourceKind kind);

private:
    std::optional<ResourceFile> find(std::string_view path, ResourceKind kind) const;

    std::string root_;
    std::string streamingAssets_;
};

// The resources in use. Never keep the reference across a call of setResources.
Resources& resources();
// Installs the resources in use; nullptr installs the empty default.
void setResources(std::shared_ptr<Resources> resources);

}  // namespace engine
