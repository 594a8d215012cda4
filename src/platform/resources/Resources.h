#pragma once
// The game's shipped resources: a folder tree under <content>/Resources, addressed by path without
// extension ("loc", "CustomCode/VoEvents", "Fonts/font", "Music/Menu"), and the streaming-assets
// folder (<content>/StreamingAssets, or a URL) that holds files read by name.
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
// Listings hold a folder's own files of one kind (not those of its subfolders), sorted by name in
// byte order; a missing folder lists empty. Resource paths and streaming-asset names are relative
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
    // The folder's own text resources, with their contents, sorted by name. A file that cannot be
    // read is logged as an error naming it and left out; the others are still listed.
    std::vector<TextResource> listTexts(std::string_view folder) const;
    // The names of the folder's own text resources, sorted, without reading any of them.
    std::vector<std::string> listTextNames(std::string_view folder) const;
    std::vector<ResourceFile> listAudio(std::string_view folder) const;
    std::vector<ResourceFile> listImages(std::string_view folder) const;
    std::vector<ResourceFile> list(std::string_view folder, ResourceKind kind) const;
    // Full path of the file of the resource at `path` of that kind, or none.
    std::optional<std::string> findFile(std::string_view path, ResourceKind kind) const;

    // The streaming-assets location: a folder path, or a URL (any text containing "://").
    const std::string& streamingAssetsPath() const { return streamingAssets_; }
    void setStreamingAssetsPath(std::string folderOrUrl) { streamingAssets_ = std::move(folderOrUrl); }
    bool streamingAssetsIsUrl() const;
    // Where the streaming asset `name` ("vo_builds.txt") lives: a file path, or a URL to fetch.
    std::string streamingAssetPath(std::string_view name) const;
    // The content of a streaming asset read from its folder. Throws engine::Exception naming the
    // path when the file cannot be read, and when the location is a URL (a URL needs a web request,
    // which is the HTTP client's work).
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
