#pragma once
// The kit's small HTTP service for game code: a text GET, a file download that can be stopped from
// another thread, a form POST (blocking, or as a routine that waits across frames) and a
// connectivity test. Every operation is class-wide; the component only keeps one live instance
// that survives scene loads.
//
//   VoUtils::VoNetwork::ErrorWebDownload.subscribe(this, &News::HandleNoNetwork);
//   std::string news = VoUtils::VoNetwork::GetRequest("https://example.com/news", "?lang=en");
//
//   std::thread worker([] { VoUtils::VoNetwork::FileGetRequest(url, "", "/data/level.bin"); });
//   VoUtils::VoNetwork::StopDownload();       // the file is deleted, the call returns ""
//
//   startRoutine(VoUtils::VoNetwork::PostRequestRoutine(url, {{"user", "me"}}));
//   ... later: VoUtils::VoNetwork::postRequestResult()
//
// The blocking calls run on the calling thread. The address is always url + urlParams, glued
// without a separator; pass the query with its leading "?" in urlParams. Secure addresses are
// fetched with the normal certificate validation; a certificate that fails is a network failure.

#include "diagnostics/VoLogger.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/http/Http.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Registry;
}

namespace VoUtils {

// One field of a form POST.
struct UrlParam {
    std::string name;
    std::string value;
};

// A download answered with a status other than 2xx.
class HttpStatusError : public engine::Exception {
public:
    explicit HttpStatusError(int status);
    int status() const { return status_; }

private:
    int status_;
};

class VoNetwork : public engine::Component {
public:
    // The whole text, "User-Agent=" included, is the value of the User-Agent header.
    static constexpr const char* USER_AGENT = "User-Agent=Mozilla/5.0 Firefox/1.0.7";
    static constexpr const char* CONTENT_TYPE = "application/x-www-form-urlencoded";
    static constexpr int GET_TIMEOUT_MS = 10000;
    static constexpr int DOWNLOAD_TIMEOUT_MS = 300000;
    // Form posts carry no limit of their own; this one keeps a dead server from holding a caller
    // forever.
    static constexpr int POST_TIMEOUT_MS = 120000;
    static constexpr std::size_t DOWNLOAD_BUFFER_SIZE = 262144;

    // The subscriber side of ErrorWebDownload: raised by VoNetwork alone, when a text GET fails on
    // the network.
    class ErrorWebDownloadList {
    public:
        template <class C>
        void subscribe(C* owner, void (C::*handler)()) { list_.subscribe(owner, handler); }
        void subscribe(void (*handler)()) { list_.subscribe(handler); }
        void subscribe(engine::Subscriber<> subscriber) { list_.subscribe(std::move(subscriber)); }
        template <class C>
        void unsubscribe(C* owner, void (C::*handler)()) { list_.unsubscribe(owner, handler); }
        void unsubscribe(void (*handler)()) { list_.unsubscribe(handler); }
        void unsubscribe(const engine::SubscriberId& id) { list_.unsubscribe(id); }

    private:
        friend class VoNetwork;
        engine::CallbackList<> list_;
    };

    static inline VoNetwork* Instance = nullptr;
    // Traces requests and results in the log when true.
    static inline std::atomic<bool> printDebug{false};
    // Abandons the running file download at its next chunk; reset after every download.
    static inline std::atomic<bool> stopDownload{false};
    static inline ErrorWebDownloadList ErrorWebDownload;

    // True when the device reports the internet reachable over mobile data or a local network.
    // Safe on any thread: the device belongs to the main thread, so another thread gets what the
    // main thread last read (each IsConnected there, and each frame of the live component), and
    // false when the main thread has not read it yet.
    static bool IsConnected();
    // The body of a GET for url + urlParams as UTF-8 text. A network failure, a time-out, an error
    // status or a certificate that fails validation calls every ErrorWebDownload subscriber and
    // returns the empty text; a malformed address throws engine::HttpBadUrl. The subscribers are
    // called on the main thread: at once from there, at the start of the next frame when the GET
    // ran on another thread (so a component removed meanwhile is not called).
    static std::string GetRequest(const std::string& url, const std::string& urlParams);
    // Streams the body of a GET for url + urlParams into the file (emptied first). Returns
    // "Downloaded file : " + path, or the empty text when StopDownload() stopped it (the file is then
    // deleted). Failures (network, status, file) throw, after the file is closed.
    static std::string FileGetRequest(const std::string& url, const std::string& urlParams,
                                      const std::string& filePathToDownload);
    // Posts the fields, in order, form-encoded to url and waits for the answer. Returns the response
    // text (the body even for an error status; empty when nothing came back, and for an address
    // that cannot be requested), also kept in postRequestResult(). Never throws for the request.
    static std::string PostRequest(const std::string& url, const std::vector<UrlParam>& urlParams);
    // The same post as a routine: waits across frames, leaves the result in postRequestResult().
    static engine::Routine PostRequestRoutine(std::string url, std::vector<UrlParam> urlParams);
    static void StopDownload();

    // The response text of the last form post.
    static std::string postRequestResult();

    // Time-outs in effect; tests shorten them, the game keeps the defaults.
    struct Timeouts {
        std::chrono::milliseconds get{GET_TIMEOUT_MS};
        std::chrono::milliseconds download{DOWNLOAD_TIMEOUT_MS};
        std::chrono::milliseconds post{POST_TIMEOUT_MS};
    };
    static void SetTimeoutsForTesting(const Timeouts& timeouts);

    static void Register(engine::Registry& registry);

    void onCreated() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    // Notes the device's reachability for callers on other threads; main thread only.
    static void NoteReachability();
    static Timeouts timeouts();
    static engine::HttpRequest postRequest(const std::string& url);
    static std::vector<engine::FormField> formFields(const std::vector<UrlParam>& urlParams);
    static void finishPost(const std::string& text);
    static const VoLogging::VoLogger& voLogger();
};

}  // namespace VoUtils
