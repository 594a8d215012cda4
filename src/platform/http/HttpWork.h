#pragma once
// The HTTP work of the process, kept track of so that shutdownHttp() can end all of it before the
// process tears down: the worker threads of asynchronous requests, and every transfer in flight
// on any thread. Used by the HTTP backends only; game code calls shutdownHttp() (Http.h).

#include <functional>
#include <memory>

namespace engine {
class HttpClient;
}

namespace engine::httpwork {

// True once shutdown has begun: transfers in flight abort, new ones are refused.
bool cancelled();

// Runs `work` on a worker thread that shutdownHttp() joins. Throws HttpFailure once shutdown has
// begun.
void startWorker(std::function<void()> work);

// One transfer in flight, from its set-up to its end. Throws HttpFailure once shutdown has begun.
class TransferScope {
public:
    TransferScope();
    ~TransferScope();
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;
};

// Releases libcurl's global state, when the curl module was loaded; the libcurl backend's part of
// the shutdown.
void releaseCurl();

// The curl module, libgame_curl.so: the libcurl backend, loaded by makeCurlHttpClient()'s client
// with its first request, so that a run that never uses HTTP never maps libcurl and its libraries.
// Its one exported entry, game_curl_module(), returns this table.
struct CurlModule {
    std::shared_ptr<HttpClient> (*makeClient)();  // sets up libcurl's global state once
    void (*release)();                            // releases it
};

}  // namespace engine::httpwork
