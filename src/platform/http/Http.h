#pragma once
// HTTP for the game: a GET that returns status and body, a streaming GET that hands the body over
// piece by piece, and form POSTs, blocking or as an operation a routine waits on across frames.
//
//   engine::HttpRequest request{"https://example.com/news.txt", {{"Accept", "text/plain"}},
//                               std::chrono::milliseconds(10000)};
//   engine::HttpResponse response = engine::http().get(request);
//   if (response.ok()) show(response.body);
//
//   auto post = engine::http().postFormAsync({"https://example.com/login"}, {{"user", "me"}});
//   co_await *post;                       // or poll post->isDone() each frame
//   const engine::HttpResponse& answer = post->response();
//
// Outcomes are kept apart: a response with any status, 404 and 500 included, comes back as an
// HttpResponse; a request that got no complete response (host unreachable, time-out, TLS failure
// such as a certificate that does not validate, connection lost, body cut short) throws
// HttpFailure; an address that cannot be requested at all (malformed, or not http/https) throws
// HttpBadUrl before anything is sent. Server certificates are always validated against the
// system's trusted authorities. Before the process ends, shutdownHttp() cancels what still runs.
//
// Clients are safe to call from any thread at once. Game code reaches the installed client
// through http(); it is a libcurl client unless setHttp() installed another.

#include "platform/core/AsyncOperation.h"
#include "platform/log/Log.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HttpHeader {
    std::string name;
    std::string value;
};

// One field of a form: name and value as plain text, encoded by the client.
struct FormField {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string url;
    std::vector<HttpHeader> headers;
    // The longest wait for the server: to connect and send the request and get the first bytes of
    // the response, and later between two pieces of it. Zero waits without limit.
    std::chrono::milliseconds timeout{0};
};

struct HttpResponse {
    int status = 0;
    std::string body;

    bool ok() const { return status >= 200 && status < 300; }
};

// What a streaming GET hands over, in this order: the final response's status once, then the body.
struct HttpStreamCallbacks {
    // The status, before the first chunk (for an empty body: after the transfer). Returning false
    // stops the transfer. May be left empty.
    std::function<bool(int status)> onResponse;
    // The next piece of the body as soon as it has arrived, at most HTTP_CHUNK_SIZE bytes, a view
    // into the client's one receive buffer that is valid during the call. Returning false stops
    // the transfer.
    std::function<bool(std::string_view chunk)> onChunk;
};

// Size of the buffer through which a streaming GET hands the body over: the largest piece.
inline constexpr std::size_t HTTP_CHUNK_SIZE = 262144;

struct HttpStreamResult {
    int status = 0;
    bool stopped = false;  // a callback returned false; the rest of the body was not read
};

enum class HttpFailureKind {
    Unreachable,     // name not resolved, connection refused
    TimedOut,        // the server kept silent longer than the request's time-out
    Tls,             // handshake or certificate validation failed
    ConnectionLost,  // the connection broke or the body ended short of its announced length
    Other,
};

const char* httpFailureKindName(HttpFailureKind kind);  // "unreachable", "timed out", ...

// The request got no complete response. An HTTP error status is no HttpFailure.
class HttpFailure : public Exception {
public:
    HttpFailure(HttpFailureKind kind, const std::string& message) : Exception(message), kind_(kind) {}
    HttpFailureKind kind() const { return kind_; }

private:
    HttpFailureKind kind_;
};

// The address cannot be requested: malformed, or a scheme other than http and https.
class HttpBadUrl : public Exception {
public:
    using Exception::Exception;
};

// A request running on a worker thread (getAsync, postFormAsync). The client keeps itself alive
// until the request ends; shutdownHttp() ends it at the latest.
class HttpOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    // Once done: the response, or the request's failure rethrown (HttpFailure, HttpBadUrl).
    // Before that it throws engine::Exception.
    const HttpResponse& response() const;
    // Once done: the failure, or none when a response came back.
    std::exception_ptr failure() const;

private:
    friend class HttpClient;
    void finish(HttpResponse response, std::exception_ptr failure);

    HttpResponse response_;
    std::exception_ptr failure_;
    std::atomic<bool> done_{false};
};

using HttpPostOperation = HttpOperation;

// The interface every backend implements. Owned through std::shared_ptr (postFormAsync keeps the
// client alive while its worker runs).
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    virtual ~HttpClient() = default;

    // GET; the whole body is returned.
    virtual HttpResponse get(const HttpRequest& request) = 0;
    // GET; the body goes to the callbacks as it arrives, and only the status is returned.
    virtual HttpStreamResult getStream(const HttpRequest& request, const HttpStreamCallbacks& callbacks) = 0;
    // POST of the fields, in order, as application/x-www-form-urlencoded.
    virtual HttpResponse postForm(const HttpRequest& request, const std::vector<FormField>& fields) = 0;

    // get and postForm on a worker thread; the returned operation tells when it is done. Throw
    // HttpFailure once shutdownHttp() has run.
    std::shared_ptr<HttpOperation> getAsync(HttpRequest request);
    std::shared_ptr<HttpOperation> postFormAsync(HttpRequest request, std::vector<FormField> fields);
};

// The fields as an application/x-www-form-urlencoded body: "name=value" pairs in order joined by
// "&"; letters, digits and "*-._" stay, a space becomes "+", every other byte is "%XX".
std::string formUrlEncode(const std::vector<FormField>& fields);

// A client on libcurl. libcurl is loaded (the curl module, HttpWork.h) with the client's first
// request; when it cannot be, that request and every later one fail with HttpFailure (kind Other)
// naming the missing library, after one error line in the log.
std::shared_ptr<HttpClient> makeCurlHttpClient();
// The browser build's client, on the browser's fetch (FetchHttpClient.cpp): blocking requests run
// on threads other than the browser's main thread, as getAsync's workers do.
std::shared_ptr<HttpClient> makeFetchHttpClient();

// The installed client; a libcurl client until setHttp() installs another. The reference stays
// valid until the next setHttp(): install clients at start-up, not while requests run.
HttpClient& http();
// Installs the client that http() returns; an empty pointer goes back to a libcurl client.
void setHttp(std::shared_ptr<HttpClient> client);

// Ends the process's HTTP work before the process tears down, so that no request runs while
// libraries and statics go away. Every request in flight, on a worker of getAsync/postFormAsync or
// on a thread of the caller's own, is cancelled (it fails with HttpFailure, kind Other, within
// about a second); the workers are joined; then libcurl's global state is released. Requests made
// afterwards fail at once. Call it once on the main thread, after the last component is gone;
// further calls do nothing.
void shutdownHttp();

}  // namespace engine
