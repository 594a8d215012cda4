// The libcurl backend of HttpClient: one easy handle per request, so requests on different threads
// share nothing but libcurl's global state, which is set up once. Built as the curl module
// (libgame_curl.so, HttpWork.h), which the executable loads with its first request.

#include "platform/http/Http.h"

#include "platform/http/HttpWork.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global state: set up with the first client (on the thread that makes it, normally the
// main thread), released by shutdownHttp() once no transfer is left.
std::mutex curlStateMutex;
// Guarded by curlStateMutex; true from a successful global set-up until releaseCurl().
bool curlInitialised = false;

// Called for the client and again by each Transfer; after the first success it only checks the
// flag. A failure leaves the flag false, so the next call tries again.
void initialiseCurlOnce() {
    std::lock_guard lock(curlStateMutex);
    if (curlInitialised) return;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw Exception("libcurl could not be initialised");
    curlInitialised = true;
}

// Owns one libcurl object and frees it with the function given as template argument. Copying is
// deleted because two owners would free the same object twice. The handle is public so that it can
// be filled in after construction, as parseUrl() does.
template <class T, void (*Free)(T*)>
struct CurlHandle {
    T* handle = nullptr;
    CurlHandle() = default;
    explicit CurlHandle(T* h) : handle(h) {}
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    ~CurlHandle() {
        if (handle) Free(handle);
    }
};

using EasyHandle = CurlHandle<CURL, curl_easy_cleanup>;
using UrlHandle = CurlHandle<CURLU, curl_url_cleanup>;
using HeaderList = CurlHandle<curl_slist, curl_slist_free_all>;

// The address without credentials, query or fragment, for messages.
std::string describeUrl(CURLU* url) {
    std::string out;
    for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT, CURLUPART_PATH}) {
        char* text = nullptr;
        // A part the address lacks is skipped, so no port appears unless one was written. Port
        // 8443 with path /a?q=1 ends the text in ":8443/a".
        if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) continue;
        if (part == CURLUPART_SCHEME) {
            out += text;
            out += "://";
        } else if (part == CURLUPART_PORT) {
            out += ':';
            out += text;
        } else {
            out += text;
        }
        // curl_url_get() allocates each part anew, so it is freed on each pass.
        curl_free(text);
    }
    return out;
}

// Parses the address; only absolute http and https addresses are accepted.
void parseUrl(const std::string& text, UrlHandle& url) {
    // The handle goes straight into the caller's owner, so the throws below do not leak it.
    url.handle = curl_url();
    if (!url.handle) throw Exception("out of memory for an address");
    // With no flags, libcurl neither guesses nor supplies a scheme: "host/path" is rejected here
    // as malformed.
    const CURLUcode parsed = curl_url_set(url.handle, CURLUPART_URL, text.c_str(), 0);
    if (parsed != CURLUE_OK) throw HttpBadUrl("malformed address (" + std::string(curl_url_strerror(parsed)) + ")");
    char* scheme = nullptr;
    if (curl_url_get(url.handle, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
        throw HttpBadUrl("address without a scheme");
    const std::string schemeText(scheme);
    curl_free(scheme);
    if (schemeText != "http" && schemeText != "https")
        throw HttpBadUrl("unsupported scheme \"" + schemeText + "\" in " + describeUrl(url.handle));
}

// Groups libcurl's codes for fail(). CURLE_OPERATION_TIMEDOUT covers libcurl's own time limits,
// such as the one on connecting; a server that falls silent later is caught by onProgress() and
// arrives as CURLE_ABORTED_BY_CALLBACK, which fail() handles before it asks here.
HttpFailureKind failureKind(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return HttpFailureKind::Unreachable;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailureKind::TimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return HttpFailureKind::Tls;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3:
            return HttpFailureKind::ConnectionLost;
        default:
            return HttpFailureKind::Other;
    }
}

// The state of one request, shared with libcurl's callbacks.
class Transfer {
public:
    // Keeps a reference to the request and the bare method pointer, so both must outlive the
    // transfer. The address is parsed before configure() hands it to the easy handle, and a bad
    // one throws before any network use.
    Transfer(const HttpRequest& request, const char* method) : request_(request), method_(method) {
        initialiseCurlOnce();
        parseUrl(request.url, url_);
        easy_.handle = curl_easy_init();
        if (!easy_.handle) throw Exception("libcurl could not make a request handle");
        // fail() takes an empty buffer to mean that libcurl left no message of its own.
        errorText_[0] = '\0';
        configure();
    }

    // Collects the whole body.
    void collectBody(std::string& body) { body_ = &body; }

    // Hands the body to the callbacks piece by piece as it arrives, through one fixed buffer.
    void streamBody(const HttpStreamCallbacks& callbacks) {
        // Only the address is kept, so the callbacks must live until perform() returns.
        stream_ = &callbacks;
        buffer_ = std::make_unique<char[]>(HTTP_CHUNK_SIZE);
    }

    // libcurl does not copy the body given as CURLOPT_POSTFIELDS, so the string must stay alive
    // and unchanged until perform() returns. The explicit size keeps libcurl from measuring it
    // with strlen().
    void setFormBody(const std::string& body) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_POSTFIELDS, body.c_str());
    }

    void addHeader(const std::string& line) {
        // On failure the append returns null and leaves the old list intact, so headers_ is
        // replaced only on success and still frees what it had.
        curl_slist* grown = curl_slist_append(headers_.handle, line.c_str());
        if (!grown) throw Exception("out of memory for a request header");
        headers_.handle = grown;
    }

    // Runs the request; returns the final status, or throws.
    HttpStreamResult perform() {
        // libcurl reads "Name:" as an order to remove a header, and "Name;" as one to send it with
        // an empty value. A header X-Tag with no value is therefore passed as "X-Tag;".
        for (const HttpHeader& header : request_.headers)
            addHeader(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
        set(CURLOPT_HTTPHEADER, headers_.handle);

        // Restarts the silence clock, so time spent between construction and this call does not
        // count.
        lastActivity_ = Clock::now();
        const CURLcode code = curl_easy_perform(easy_.handle);
        // Comes before the code is examined: the callback that threw returned 0, which libcurl
        // reports as a plain write error.
        if (callbackFailure_) std::rethrow_exception(callbackFailure_);

        HttpStreamResult result;
        result.status = status();
        // Both a reader's refusal and a cancellation return 0 from onBody() and give this code.
        // Only a refusal sets stopped_, so a cancellation goes on to fail().
        if (code == CURLE_WRITE_ERROR && stopped_) {
            result.stopped = true;
            return result;
        }
        if (code != CURLE_OK) fail(code);
        // A response without a body, such as a 204, never reached receive(), so its status is told
        // here. If it was told already, this does nothing.
        if (stream_ && !deliverRest()) result.stopped = true;
        return result;
    }

private:
    // curl_easy_setopt() is variadic and converts nothing, so the value must have exactly the type
    // the option expects. That is why numbers are written 1L or cast to long or curl_off_t.
    template <class Value>
    void set(CURLoption option, Value value) {
        const CURLcode code = curl_easy_setopt(easy_.handle, option, value);
        if (code != CURLE_OK)
            throw Exception(std::string("libcurl rejected an option: ") + curl_easy_strerror(code));
    }

    void configure() {
        set(CURLOPT_CURLU, url_.handle);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, 10L);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_ERRORBUFFER, errorText_);
        set(CURLOPT_BUFFERSIZE, static_cast<long>(HTTP_CHUNK_SIZE));
        addHeader("Expect:");  // no 100-continue round trip before a POST body

        set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        set(CURLOPT_XFERINFODATA, this);
        // Limits the connection phase only; onProgress() applies the same time-out to silence
        // afterwards. Zero keeps libcurl's own default for connecting.
        if (request_.timeout.count() > 0) set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.timeout.count()));
    }

    // After redirects this is the status of the last response; it is 0 if none arrived.
    int status() const {
        long code = 0;
        curl_easy_getinfo(easy_.handle, CURLINFO_RESPONSE_CODE, &code);
        return static_cast<int>(code);
    }

    [[noreturn]] void fail(CURLcode code) const {
        std::string what = std::string(method_) + " " + describeUrl(url_.handle) + ": ";
        // Checked first, because a cancelled transfer ends in a write error or an abort that would
        // otherwise be reported as such.
        if (httpwork::cancelled()) throw HttpFailure(HttpFailureKind::Other, what + "cancelled, the game is ending");
        what += errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code);
        if (code == CURLE_ABORTED_BY_CALLBACK && timedOut_) {
            throw HttpFailure(HttpFailureKind::TimedOut,
                              what + " (no answer for " + std::to_string(request_.timeout.count()) + " ms)");
        }
        if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) throw HttpBadUrl(what);
        const HttpFailureKind kind = failureKind(code);
        throw HttpFailure(kind, what + " (" + httpFailureKindName(kind) + ")");
    }

    // Tells the status once, before the first piece of body.
    bool announce() {
        // The flag is set before the callback runs, so onResponse is called at most once even if
        // it refuses or throws.
        if (announced_) return true;
        announced_ = true;
        if (stream_->onResponse && !stream_->onResponse(status())) return stop();
        return true;
    }

    // Returns false so that a caller can record the refusal and pass it on in one statement.
    bool stop() {
        stopped_ = true;
        return false;
    }

    bool deliverChunk(std::string_view chunk) {
        if (stream_->onChunk && !stream_->onChunk(chunk)) return stop();
        return true;
    }

    // After a complete transfer: the status, for a body without any piece.
    bool deliverRest() { return announce(); }

    // Returning fewer bytes than were offered makes libcurl end the transfer with
    // CURLE_WRITE_ERROR; every early exit here relies on that.
    std::size_t receive(const char* data, std::size_t length) {
        if (httpwork::cancelled()) return 0;
        lastActivity_ = Clock::now();
        if (body_) {
            body_->append(data, length);
            return length;
        }
        if (!announce()) return 0;
        // Each piece goes on as it arrives, so that a reader has every byte received so far; one
        // larger than the buffer goes in buffer-sized parts.
        for (std::size_t offset = 0; offset < length;) {
            // With a chunk size of 4, for example, ten bytes would go on as 4, 4 and 2.
            const std::size_t take = std::min(length - offset, HTTP_CHUNK_SIZE);
            std::memcpy(buffer_.get(), data + offset, take);
            if (!deliverChunk(std::string_view(buffer_.get(), take))) return 0;
            offset += take;
        }
        return length;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        try {
            return transfer->receive(data, size * count);
        } catch (...) {
            // An exception must not unwind through libcurl's C code, so it is stored here and
            // thrown again by perform() on the caller's side.
            transfer->callbackFailure_ = std::current_exception();
            return 0;
        }
    }

    // Header lines count as activity too. Any result other than the full size would make libcurl
    // fail the transfer.
    static std::size_t onHeader(char*, std::size_t size, std::size_t count, void* self) {
        static_cast<Transfer*>(self)->lastActivity_ = Clock::now();
        return size * count;
    }

    // Called often while data moves and about once a second while it does not: aborts a request
    // whose server has been silent for longer than the time-out.
    static int onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
        auto* transfer = static_cast<Transfer*>(self);
        // A non-zero result makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
        if (httpwork::cancelled()) return 1;
        const Clock::time_point now = Clock::now();
        // The totals are compared with those of the previous call, so movement in either direction
        // restarts the clock.
        if (downloaded != transfer->downloaded_ || uploaded != transfer->uploaded_) {
            transfer->downloaded_ = downloaded;
            transfer->uploaded_ = uploaded;
            transfer->lastActivity_ = now;
        }
        const auto timeout = transfer->request_.timeout;
        // With a time-out of 5000 ms and the last activity at 2 s, the request survives a call at
        // exactly 7 s and is aborted by the first one after it. Zero switches the check off.
        if (timeout.count() > 0 && now - transfer->lastActivity_ > timeout) {
            transfer->timedOut_ = true;
            return 1;
        }
        return 0;
    }

    // Being first also means being destroyed last, after the libcurl handles below have been
    // freed.
    httpwork::TransferScope inFlight_;  // first: refuses the transfer once shutdown has begun
    const HttpRequest& request_;
    const char* method_;
    // Declared before easy_ so that it is destroyed after it: the easy handle refers to this
    // address through CURLOPT_CURLU.
    UrlHandle url_;
    EasyHandle easy_;
    HeaderList headers_;
    char errorText_[CURL_ERROR_SIZE];

    // The client sets either body_ or stream_ before perform(); receive() uses stream_ and buffer_
    // whenever body_ is null.
    std::string* body_ = nullptr;
    const HttpStreamCallbacks* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    bool announced_ = false;
    bool stopped_ = false;
    std::exception_ptr callbackFailure_;

    Clock::time_point lastActivity_ = Clock::now();
    curl_off_t downloaded_ = 0;
    curl_off_t uploaded_ = 0;
    bool timedOut_ = false;
};

// Holds no state of its own: each call builds a Transfer on the stack. An HTTP error is not an
// exception, so a 404 comes back as status 404; a transfer that fails throws.
class CurlHttpClient : public HttpClient {
public:
    HttpResponse get(const HttpRequest& request) override {
        Transfer transfer(request, "GET");
        HttpResponse response;
        transfer.collectBody(response.body);
        response.status = transfer.perform().status;
        return response;
    }

    HttpStreamResult getStream(const HttpRequest& request, const HttpStreamCallbacks& callbacks) override {
        Transfer transfer(request, "GET");
        transfer.streamBody(callbacks);
        return transfer.perform();
    }

    HttpResponse postForm(const HttpRequest& request, const std::vector<FormField>& fields) override {
        // Declared before the transfer, so it outlives the pointer libcurl keeps to it.
        const std::string body = formUrlEncode(fields);
        Transfer transfer(request, "POST");
        transfer.setFormBody(body);  // libcurl labels it application/x-www-form-urlencoded
        HttpResponse response;
        transfer.collectBody(response.body);
        response.status = transfer.perform().status;
        return response;
    }
};

// Sets libcurl up at once, so a failure shows when the client is made rather than at its first
// request.
std::shared_ptr<HttpClient> makeClient() {
    initialiseCurlOnce();
    return std::make_shared<CurlHttpClient>();
}

// Does nothing if libcurl was never set up or is already released. Clearing the flag lets a later
// initialiseCurlOnce() start it again.
void releaseCurl() {
    std::lock_guard lock(curlStateMutex);
    if (!curlInitialised) return;
    curl_global_cleanup();
    curlInitialised = false;
}

}  // namespace

}  // namespace engine

// C linkage keeps the symbol name unmangled, so the loader can find it by the plain string. The
// table is static, so the returned pointer stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const engine::httpwork::CurlModule* game_curl_module() {
    static const engine::httpwork::CurlModule table{.makeClient = &engine::makeClient, .release = &engine::releaseCurl};
    return &table;
}
