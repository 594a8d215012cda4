#include "services/VoNetwork.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>

namespace VoUtils {

static_assert(VoNetwork::DOWNLOAD_BUFFER_SIZE == engine::HTTP_CHUNK_SIZE,
              "downloads stream through the HTTP client's buffer");

namespace {

std::mutex stateMutex;  // guards the two values below
std::string lastPostResult;
VoNetwork::Timeouts currentTimeouts;

// The UTF-8 sequence that starts at text[i]: its length when it is well formed, otherwise the
// length of its longest well-formed beginning (at least the first byte), which is replaced by one
// U+FFFD as Unicode recommends.
struct Sequence {
    std::size_t length;
    bool valid;
};

Sequence sequenceAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) return {1, true};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return {k, false};
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {k, false};
    }
    return {length, true};
}

// The body as UTF-8 text: a leading byte-order mark is dropped and every ill-formed piece becomes
// U+FFFD.
std::string decodeUtf8(std::string body) {
    std::string_view text(body);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t i = 0;
    while (i < text.size()) {
        const Sequence sequence = sequenceAt(text, i);
        if (!sequence.valid) break;
        i += sequence.length;
    }
    if (i == text.size()) return body.size() == text.size() ? body : std::string(text);

    std::string out(text.substr(0, i));
    while (i < text.size()) {
        const Sequence sequence = sequenceAt(text, i);
        if (sequence.valid)
            out.append(text.substr(i, sequence.length));
        else
            out += "\xEF\xBF\xBD";
        i += sequence.length;
    }
    return out;
}

// Clears stopDownload when a download ends, however it ends.
struct StopDownloadReset {
    StopDownloadReset() = default;
    StopDownloadReset(const StopDownloadReset&) = delete;
    StopDownloadReset& operator=(const StopDownloadReset&) = delete;
    ~StopDownloadReset() { VoNetwork::stopDownload = false; }
};

[[noreturn]] void throwFileError(const char* what, const std::string& path) {
    throw std::filesystem::filesystem_error(what, std::filesystem::path(path),
                                            std::error_code(errno, std::generic_category()));
}

// Deletes the file of a stopped download; a failure to delete goes to the caller.
void removeIfThere(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) std::filesystem::remove(path);
}

}  // namespace

HttpStatusError::HttpStatusError(int status)
    : engine::Exception("the server answered with HTTP status " + std::to_string(status)), status_(status) {}

namespace {

// The device's reachability as the main thread last read it, for callers on other threads (the
// device is the main thread's); -1 until the main thread first reads it.
std::atomic<int> reachabilitySeen{-1};

bool reachable(engine::NetworkReachability reachability) {
    switch (reachability) {
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return true;
        case engine::NetworkReachability::NotReachable:
            return false;
    }
    return false;
}

}  // namespace

void VoNetwork::NoteReachability() {
    reachabilitySeen = static_cast<int>(engine::device().internetReachability());
}

bool VoNetwork::IsConnected() {
    if (engine::log::onMainThread()) {
        NoteReachability();
        return reachable(engine::device().internetReachability());
    }
    const int seen = reachabilitySeen.load();
    return seen >= 0 && reachable(static_cast<engine::NetworkReachability>(seen));
}

std::string VoNetwork::GetRequest(const std::string& url, const std::string& urlParams) {
    const std::string address = url + urlParams;
    if (printDebug) engine::log::warning("Request to send : GET " + address);
    const engine::HttpRequest request{
        address, {{"User-Agent", USER_AGENT}, {"Content-Type", CONTENT_TYPE}}, timeouts().get};
    try {
        engine::HttpResponse response = engine::http().get(request);
        if (response.ok()) return decodeUtf8(std::move(response.body));
    } catch (const engine::HttpFailure&) {
        // reported below, like an error status
    }
    // Subscribers are components: a GET on a worker reaches them on the main thread, next frame.
    if (ErrorWebDownload.list_.hasSubscribers()) engine::runOnMainThread([] { ErrorWebDownload.list_.raise(); });
    return {};
}

std::string VoNetwork::FileGetRequest(const std::string& url, const std::string& urlParams,
                                      const std::string& filePathToDownload) {
    const std::string address = url + urlParams;
    if (printDebug) engine::log::warning("Request to get files : GET " + address);
    const StopDownloadReset resetWhenDone;
    const engine::HttpRequest request{address, {{"User-Agent", USER_AGENT}}, timeouts().download};

    std::ofstream file;  // closed on every way out
    engine::HttpStreamCallbacks callbacks;
    callbacks.onResponse = [&](int status) {
        if (status < 200 || status >= 300) throw HttpStatusError(status);
        file.open(filePathToDownload, std::ios::binary | std::ios::trunc);
        if (!file) throwFileError("cannot create the download file", filePathToDownload);
        return true;
    };
    callbacks.onChunk = [&](std::string_view chunk) {
        if (!stopDownload) {
            // Each piece reaches the file as it comes, so a failure later on loses nothing received.
            file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            file.flush();
            if (!file) throwFileError("cannot write the download file", filePathToDownload);
        } else {
            if (file.is_open()) file.close();
            removeIfThere(filePathToDownload);
        }
        return true;  // the body is read to its end either way
    };
    engine::http().getStream(request, callbacks);

    const bool wasOpen = file.is_open();
    if (wasOpen) file.close();
    // Read once, so that the answer and the disk agree: a stop that came after the last chunk (or
    // a body without any) still leaves no file behind the empty answer.
    if (stopDownload) {
        removeIfThere(filePathToDownload);
        return {};
    }
    if (wasOpen && file.fail()) throwFileError("cannot finish the download file", filePathToDownload);
    return "Downloaded file : " + filePathToDownload;
}

engine::HttpRequest VoNetwork::postRequest(const std::string& url) {
    return engine::HttpRequest{url, {}, timeouts().post};
}

std::vector<engine::FormField> VoNetwork::formFields(const std::vector<UrlParam>& urlParams) {
    std::vector<engine::FormField> fields;
    fields.reserve(urlParams.size());
    for (const UrlParam& param : urlParams) fields.push_back({param.name, param.value});
    return fields;
}

void VoNetwork::finishPost(const std::string& text) {
    if (printDebug) voLogger().Log("Auth result : " + text);
    std::lock_guard lock(stateMutex);
    lastPostResult = text;
}

std::string VoNetwork::PostRequest(const std::string& url, const std::vector<UrlParam>& urlParams) {
    std::string text;
    try {
        text = engine::http().postForm(postRequest(url), formFields(urlParams)).body;
    } catch (const engine::Exception&) {
        // no answer, or an address that cannot be requested: the result is the empty text
    }
    finishPost(text);
    return text;
}

engine::Routine VoNetwork::PostRequestRoutine(std::string url, std::vector<UrlParam> urlParams) {
    const std::shared_ptr<engine::HttpPostOperation> post =
        engine::http().postFormAsync(postRequest(url), formFields(urlParams));
    co_await *post;
    std::string text;
    try {
        text = post->response().body;
    } catch (const engine::Exception&) {
        // no answer, or an address that cannot be requested: the result is the empty text
    }
    finishPost(text);
}

void VoNetwork::StopDownload() { stopDownload = true; }

std::string VoNetwork::postRequestResult() {
    std::lock_guard lock(stateMutex);
    return lastPostResult;
}

void VoNetwork::SetTimeoutsForTesting(const Timeouts& timeouts) {
    std::lock_guard lock(stateMutex);
    currentTimeouts = timeouts;
}

VoNetwork::Timeouts VoNetwork::timeouts() {
    std::lock_guard lock(stateMutex);
    return currentTimeouts;
}

const VoLogging::VoLogger& VoNetwork::voLogger() {
    static const VoLogging::VoLogger logger = VoLogging::VoLogger::GetInstance("VoNetwork: ");
    return logger;
}

void VoNetwork::Register(engine::Registry& registry) {
    registry.add<VoNetwork>("VoNetwork", "HTTP helper for game code");
}

void VoNetwork::onCreated() {
    if (Instance) {
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossLoads(object());
    stopDownload = false;
    NoteReachability();
}

void VoNetwork::onFrame() {
    if (Instance == this) NoteReachability();
}

void VoNetwork::onDestroyed() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace VoUtils
