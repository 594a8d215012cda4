/*
 * Turns resource names without extension into files under one root, and streaming-asset names into
 * file paths, addresses or archive entries. A caller's path is first checked and split into
 * components; a resource name or folder then goes through one folder scan, so look-ups and
 * listings agree on which file wins. The scan runs again on each call and keeps no cache, so files
 * added later are seen. Text files pass a size check before they are read. The instance in use
 * sits in a shared slot without locking.
 */
#include "platform/resources/Resources.h"

#include "platform/resources/ZipArchive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

// Bytes outside A-Z pass through unchanged, so the result does not depend on the locale and UTF-8
// sequences stay whole.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The components of a relative path, without empty and "." ones; none when the path is refused.
std::optional<std::vector<std::string>> splitContained(std::string_view path) {
    if (!Resources::isContainedPath(path)) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is <= so that the end of the text closes the last component: "Music//./Menu/"
    // gives {"Music", "Menu"}. An empty path gives an empty list, which differs from the nullopt
    // of a refused one.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

// The result may be empty, for "" or "."; find and streamingAssetPath handle that as a missing
// name, while list takes it as the root folder itself.
std::vector<std::string> requireContained(std::string_view path, std::string_view what) {
    auto parts = splitContained(path);
    if (!parts) {
        throw ResourcePathError("Resources: the " + std::string(what) + " \"" + std::string(path) +
                                "\" leaves its folder (absolute, or with \"..\")");
    }
    return std::move(*parts);
}

// Joins the first `count` components, which must not exceed parts.size(); find passes one less to
// get the folder that holds the file.
fs::path join(const std::string& root, const std::vector<std::string>& parts, std::size_t count) {
    fs::path out(root);
    for (std::size_t i = 0; i < count; ++i) out /= parts[i];
    return out;
}

std::string readFile(const fs::path& path) {
    std::error_code ec;
    // With the error_code overload a missing path, a folder and a failed query all end in the same
    // "no such file" message.
    if (!fs::is_regular_file(path, ec)) throw Exception("Resources: cannot read \"" + path.string() + "\": no such file");
    // The size is tested before the content is loaded; a file of exactly kMaxTextBytes passes. A
    // failed size query is not an error here, since opening the file decides next.
    if (const std::uintmax_t size = fs::file_size(path, ec); !ec && size > Resources::kMaxTextBytes) {
        throw Exception("Resources: \"" + path.string() + "\" is too large to read (" + std::to_string(size) +
                        " bytes; a text file may hold " + std::to_string(Resources::kMaxTextBytes) + ")");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exception("Resources: cannot read \"" + path.string() + "\"");
    std::ostringstream content;
    // An empty file sets the fail bit on `content`, not on `in`, so it returns an empty string
    // instead of throwing.
    content << in.rdbuf();
    if (in.bad()) throw Exception("Resources: cannot read \"" + path.string() + "\"");
    return std::move(content).str();
}

// Rank of a file's extension among a kind's extensions, or none when it is not of that kind.
std::optional<std::size_t> extensionRank(std::string_view extension, ResourceKind kind) {
    // `extension` includes its dot, as the lists do: ".XML" as Text gives 1, behind ".txt" at 0. A
    // lower rank is preferred.
    const auto& list = Resources::extensions(kind);
    const std::string lower = lowerAscii(extension);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == lower) return i;
    }
    return std::nullopt;
}

struct Candidate {
    std::size_t rank;
    fs::path path;
};

// Adds the file at `path` to `found` under `key` when it is of the kind, keeping the preferred
// extension when several files of the folder share the name.
void consider(std::map<std::string, Candidate>& found, const fs::path& path, const std::string& keyFolder,
              ResourceKind kind) {
    const std::string fileName = path.filename().string();
    // The last dot splits the name, so "loc.en.txt" has the key "loc.en". Names without a dot, or
    // whose one dot comes first (".txt"), are skipped because they would leave no extension or no
    // key.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return;
    const auto rank = extensionRank(std::string_view(fileName).substr(dot), kind);
    if (!rank) return;
    std::string key = keyFolder + fileName.substr(0, dot);
    auto existing = found.find(key);
    if (existing == found.end()) {
        found.emplace(std::move(key), Candidate{*rank, path});
    } else if (*rank < existing->second.rank) {
        existing->second = Candidate{*rank, path};
    }
}

// The files of one kind in the folder, one per name (the preferred extension), keyed by name; with
// `wholeTree`, also those of every folder below, keyed by their path under `folder` ("Game/pulse").
// Keys sort in byte order, which is the order of every listing.
std::map<std::string, Candidate> scanFolder(const fs::path& folder, ResourceKind kind, bool wholeTree = false) {
    std::map<std::string, Candidate> found;
    std::error_code ec;
    // A missing folder, or a path that is no folder, is an empty result; errors are thrown only
    // once the folder is known to exist.
    if (!fs::is_directory(folder, ec)) return found;
    const auto listingError = [&folder](const std::error_code& error) {
        return Exception("Resources: cannot list \"" + folder.string() + "\": " + error.message());
    };
    if (!wholeTree) {
        fs::directory_iterator it(folder, ec);
        if (ec) throw listingError(ec);
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) break;
            // A separate error variable, so that an entry whose type cannot be read is skipped
            // without ending the listing.
            std::error_code typeError;
            if (it->is_regular_file(typeError)) consider(found, it->path(), {}, kind);
        }
        // A failed increment turns the iterator into the end iterator, so the loop can stop
        // without reaching its own check; this test is what reports the failure instead of
        // returning a partial listing.
        if (ec) throw listingError(ec);
        return found;
    }
    // Links to folders are not followed, so a link back up the tree cannot make the walk endless.
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) throw listingError(ec);
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        // For the folder "R/Music", the file "R/Music/Game/pulse.ogg" gives "Game" and the key
        // "Game/pulse"; a file directly in the folder gives "." and gets no prefix. generic_string
        // keeps "/" as the separator, which list relies on to cut the name out.
        const fs::path relativeFolder = it->path().parent_path().lexically_relative(folder);
        std::string keyFolder = relativeFolder == "." ? std::string() : relativeFolder.generic_string() + "/";
        consider(found, it->path(), keyFolder, kind);
    }
    if (ec) throw listingError(ec);
    return found;
}

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kJarScheme = "jar:";

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An address's "%20"-style escapes decoded; a broken escape or an escaped NUL byte is refused.
std::string percentDecoded(std::string_view text, std::string_view address) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: at i = 0, "%20" has size 3 and passes (2 < 3),
        // while "%2" has size 2 and is refused.
        const bool complete = i + 2 < text.size();
        const int high = complete ? hexDigit(text[i + 1]) : -1;
        const int low = complete ? hexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            throw Exception("Resources: " + quoted(address) + " has a broken %-escape");
        // "%20" gives 2 * 16 + 0 = 32, a space. The loop's own ++i steps over the third character
        // of the escape.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The file path that a "file://" address names: "file:///sdcard/game" or "file://localhost/sdcard/game".
std::string localPathOf(std::string_view fileUrl, std::string_view address) {
    // `fileUrl` must begin with kFileScheme, which the callers check; `address` is the whole text
    // as configured, used in error messages.
    std::string_view rest = fileUrl.substr(kFileScheme.size());
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (slash == std::string_view::npos || !(host.empty() || host == "localhost"))
        throw Exception("Resources: " + quoted(address) + " is not a local file address (file:///path, on this device)");
    return percentDecoded(rest.substr(slash), address);
}

// A zip archive and a folder inside it, from "jar:file:///data/app/base.apk!/assets".
struct JarAddress {
    std::string archive;
    std::string folder;  // "assets/", or empty for the archive's top
};

JarAddress parseJar(std::string_view address) {
    const std::string_view inner = address.substr(kJarScheme.size());
    if (inner.substr(0, kFileScheme.size()) != kFileScheme)
        throw Exception("Resources: " + quoted(address) + ": only an archive at a file:// address can be read");
    // The archive name is split off before escapes are decoded, so an escaped "%21/" inside it
    // does not end it early.
    const std::size_t bang = inner.find("!/");
    if (bang == std::string_view::npos)
        throw Exception("Resources: " + quoted(address) + " is not an address inside an archive (no \"!/\" after its name)");
    JarAddress jar{localPathOf(inner.substr(0, bang), address), percentDecoded(inner.substr(bang + 2), address)};
    // The closing slash lets an entry name be appended directly: "assets" becomes "assets/", while
    // an empty folder stays empty because names at the archive's top have no leading slash.
    if (!jar.folder.empty() && jar.folder.back() != '/') jar.folder += '/';
    return jar;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

Resources::Resources(const std::string& contentFolder)
    : root_((fs::path(contentFolder) / "Resources").string()),
      streamingAssets_((fs::path(contentFolder) / "StreamingAssets").string()) {}

// Components are compared whole, so "a..b" is accepted and "a/../b" is refused even though it
// would end inside the folder. The empty path counts as contained.
bool Resources::isContainedPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Entries must be lower case with their dot, because extensionRank compares them with a lowered
// extension; their position is the preference. The lists are static, so the returned reference
// stays valid.
const std::vector<std::string_view>& Resources::extensions(ResourceKind kind) {
    static const std::vector<std::string_view> text{".txt", ".xml", ".json", ".csv", ".bytes", ".md"};
    static const std::vector<std::string_view> audio{".wav", ".ogg", ".flac"};
    static const std::vector<std::string_view> image{".png", ".jpg", ".svg"};
    static const std::vector<std::string_view> font{".ttf", ".otf"};
    switch (kind) {
        case ResourceKind::Text: return text;
        case ResourceKind::Audio: return audio;
        case ResourceKind::Image: return image;
        case ResourceKind::Font: return font;
    }
    return text;
}

std::optional<ResourceFile> Resources::find(std::string_view path, ResourceKind kind) const {
    const auto parts = requireContained(path, "resource path");
    // The empty check must come before parts.size() - 1, which would wrap around for an unsigned
    // zero.
    if (root_.empty() || parts.empty()) return std::nullopt;
    const auto found = scanFolder(join(root_, parts, parts.size() - 1), kind);
    // The name is matched exactly, case included, and without extension: for "CustomCode/VoEvents"
    // the folder "CustomCode" is scanned and "VoEvents" looked up.
    const auto it = found.find(parts.back());
    if (it == found.end()) return std::nullopt;
    return ResourceFile{it->first, it->second.path.string()};
}

std::optional<std::string> Resources::findFile(std::string_view path, ResourceKind kind) const {
    auto file = find(path, kind);
    if (!file) return std::nullopt;
    return std::move(file->path);
}

std::optional<TextResource> Resources::loadText(std::string_view path) const {
    auto file = find(path, ResourceKind::Text);
    if (!file) return std::nullopt;
    // The text is read before the next line moves file->path away.
    std::string text = readFile(file->path);
    return TextResource{std::move(file->name), std::move(file->path), std::move(text)};
}

std::vector<ResourceFile> Resources::list(std::string_view folder, ResourceKind kind) const {
    // Checked before the root, so a refused path throws even when there is no content folder.
    const auto parts = requireContained(folder, "resource folder");
    std::vector<ResourceFile> out;
    if (root_.empty()) return out;
    for (auto& [key, candidate] : scanFolder(join(root_, parts, parts.size()), kind, true)) {
        const std::size_t slash = key.rfind('/');
        // Just the last part of the key becomes the name, so "Game/theme" and "Menu/theme" are
        // both listed as "theme" and differ by path.
        out.push_back(ResourceFile{slash == std::string::npos ? key : key.substr(slash + 1), candidate.path.string()});
    }
    return out;
}

std::vector<TextResource> Resources::listTexts(std::string_view folder) const {
    std::vector<TextResource> out;
    // The listing runs outside the try: a refused or unlistable folder still throws, while a
    // failed read costs one file.
    for (auto& file : list(folder, ResourceKind::Text)) {
        try {
            std::string text = readFile(file.path);
            out.push_back(TextResource{std::move(file.name), std::move(file.path), std::move(text)});
        } catch (const Exception& e) {
            log::error(e.what());
        }
    }
    return out;
}

std::vector<std::string> Resources::listTextNames(std::string_view folder) const {
    std::vector<std::string> names;
    for (auto& file : list(folder, ResourceKind::Text)) names.push_back(std::move(file.name));
    return names;
}

std::vector<ResourceFile> Resources::listAudio(std::string_view folder) const {
    return list(folder, ResourceKind::Audio);
}

std::vector<ResourceFile> Resources::listImages(std::string_view folder) const {
    return list(folder, ResourceKind::Image);
}

bool Resources::streamingAssetsIsUrl() const {
    return streamingAssets_.find("://") != std::string::npos;
}

bool Resources::streamingAssetsNeedsWebRequest() const {
    return streamingAssetsIsUrl() && !startsWith(streamingAssets_, kFileScheme) && !startsWith(streamingAssets_, kJarScheme);
}

std::string Resources::streamingAssetPath(std::string_view name) const {
    const auto parts = requireContained(name, "streaming asset name");
    if (parts.empty()) throw ResourcePathError("Resources: a streaming asset needs a name");
    if (streamingAssetsIsUrl()) {
        std::string url = streamingAssets_;
        for (const auto& part : parts) {
            // A slash is added where none is present, so a location with or without a closing "/"
            // gives the same address.
            if (url.empty() || url.back() != '/') url += '/';
            url += part;
        }
        return url;
    }
    return join(streamingAssets_, parts, parts.size()).string();
}

std::string Resources::readStreamingText(std::string_view name) const {
    if (streamingAssets_.empty()) {
        throw Exception("Resources: no streaming-assets folder to read \"" + std::string(name) + "\" from");
    }
    // Also validates the name: a refused or empty one throws here, before a file or archive is
    // opened.
    const std::string location = streamingAssetPath(name);
    if (startsWith(streamingAssets_, kFileScheme)) {
        const auto parts = requireContained(name, "streaming asset name");
        // Escapes are decoded in the folder's address alone; a "%" in the asset name is taken
        // literally.
        return readFile(join(localPathOf(streamingAssets_, streamingAssets_), parts, parts.size()));
    }
    if (startsWith(streamingAssets_, kJarScheme)) {
        const JarAddress jar = parseJar(streamingAssets_);
        std::string entry = jar.folder;
        for (const auto& part : requireContained(name, "streaming asset name")) entry += part + "/";
        // Removes the slash after the last part: "assets/vo_builds.txt/" becomes
        // "assets/vo_builds.txt". The name has at least one part, as streamingAssetPath has
        // already thrown otherwise.
        entry.pop_back();
        return readZipEntry(jar.archive, entry, kMaxTextBytes, location);
    }
    // Must follow the file and jar branches, whose addresses contain "://" too.
    if (streamingAssetsIsUrl()) {
        throw Exception("Resources: " + location + " is a URL: reading it needs a web request");
    }
    return readFile(location);
}

namespace {
// Created on first use, so it is ready even for code that runs during static initialization.
std::shared_ptr<Resources>& resourcesSlot() {
    static std::shared_ptr<Resources> slot = std::make_shared<Resources>();
    return slot;
}
}  // namespace

Resources& resources() { return *resourcesSlot(); }

void setResources(std::shared_ptr<Resources> resources) {
    // The slot never becomes null, which lets resources() dereference it unchecked. Replacing the
    // pointer destroys the previous instance unless someone else shares it.
    resourcesSlot() = resources ? std::move(resources) : std::make_shared<Resources>();
}

}  // namespace engine
