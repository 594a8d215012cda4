// The browser build's HTTP client: the browser's own fetch (emscripten_fetch), waited for on the
// calling thread. A blocking request needs a thread that may block, so on the browser's main
// thread it fails at once (kind Other, saying so); the game's requests run on HTTP workers
// (getAsync, postFormAsync). The browser validates certificates and follows redirects itself;
// only absolute http and https addresses are requested. The page's own origin rules apply: a
// server of another origin answers only when it allows cross-origin requests.
#include "platform/http/Http.h"
#include "platform/http/HttpWork.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

bool lowerStartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (static_cast<char>(text[i] | 0x20) != prefix[i]) return false;
    return true;
}

// Only absolute http and https addresses with a host are requested.
void checkUrl(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) throw HttpBadUrl("address without a scheme: " + url);
    const std::string_view scheme(url.data(), colon);
    if (!(scheme.size() == 4 && lowerStartsWith(scheme, "http")) && !(scheme.size() == 5 && lowerStartsWith(scheme, "https")))
        throw HttpBadUrl("unsupported scheme \"" + std::string(scheme) + "\" in " + url);
    if (url.compare(colon, 3, "://") != 0 || url.size() == colon + 3 || url[colon + 3] == '/')
        throw HttpBadUrl("malformed address (no host): " + url);
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) throw HttpBadUrl("malformed address (a space or control character): " + url);
}

struct FetchClose {
    void operator()(emscripten_fetch_t* fetch) const { emscripten_fetch_close(fetch); }
};

HttpResponse fetch(const HttpRequest& request, const char* method, const std::string* body,
                   const std::vector<HttpHeader>& extraHeaders) {
    checkUrl(request.url);
    if (emscripten_is_main_browser_thread())
        throw HttpFailure(HttpFailureKind::Other, "HTTP: a blocking request cannot wait on the browser's main thread: " + request.url);
    httpwork::TransferScope transfer;
    std::vector<std::string> texts;
    for (const HttpHeader& h : request.headers) texts.insert(texts.end(), {h.name, h.value});
    for (const HttpHeader& h : extraHeaders) texts.insert(texts.end(), {h.name, h.value});
    std::vector<const char*> headers;
    for (const std::string& t : texts) headers.push_back(t.c_str());
    headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, method, sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(request.timeout.count());
    attr.requestHeaders = headers.data();
    if (body) {
        attr.requestData = body->data();
        attr.requestDataSize = body->size();
    }
    const std::unique_ptr<emscripten_fetch_t, FetchClose> done(emscripten_fetch(&attr, request.url.c_str()));
    if (!done) throw HttpFailure(HttpFailureKind::Other, "HTTP: the browser refused the request: " + request.url);
    if (httpwork::cancelled()) throw HttpFailure(HttpFailureKind::Other, "HTTP: cancelled: " + request.url);
    if (done->status == 0) {
        // The browser tells a script no more than that the request got no response (a network
        // error, a refused connection, a certificate it did not trust, another origin's refusal).
        const bool timedOut = request.timeout.count() > 0 && done->readyState != 4;
        throw HttpFailure(timedOut ? HttpFailureKind::TimedOut : HttpFailureKind::Unreachable,
                          "HTTP: no response from " + request.url + (done->statusText[0] ? std::string(" (") + done->statusText + ")" : ""));
    }
    HttpResponse response;
    response.status = done->status;
    if (done->data && done->numBytes > 0) response.body.assign(done->data, static_cast<std::size_t>(done->numBytes));
    return response;
}

class FetchHttpClient : public HttpClient {
public:
    HttpResponse get(const HttpRequest& request) override { return fetch(request, "GET", nullptr, {}); }

    // The browser hands the body over whole; it goes to the callbacks in pieces of at most
    // HTTP_CHUNK_SIZE bytes, as the desktop client's do.
    HttpStreamResult getStream(const HttpRequest& request, const HttpStreamCallbacks& callbacks) override {
        const HttpResponse response = get(request);
        HttpStreamResult result{response.status, false};
        if (callbacks.onResponse && !callbacks.onResponse(response.status)) {
            result.stopped = true;
            return result;
        }
        for (std::size_t at = 0; at < response.body.size(); at += HTTP_CHUNK_SIZE) {
            const std::string_view chunk(response.body.data() + at, std::min(HTTP_CHUNK_SIZE, response.body.size() - at));
            if (callbacks.onChunk && !callbacks.onChunk(chunk)) {
                result.stopped = true;
                break;
            }
        }
        return result;
    }

    HttpResponse postForm(const HttpRequest& request, const std::vector<FormField>& fields) override {
        const std::string body = formUrlEncode(fields);
        return fetch(request, "POST", &body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    }
};

}  // namespace

std::shared_ptr<HttpClient> makeFetchHttpClient() { return std::make_shared<FetchHttpClient>(); }

// The browser has no libcurl: the default client (http() before setHttp()) is the fetch one.
std::shared_ptr<HttpClient> makeCurlHttpClient() { return makeFetchHttpClient(); }

void httpwork::releaseCurl() {}

}  // namespace engine
