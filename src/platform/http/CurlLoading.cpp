// makeCurlHttpClient(), on the executable's side: a client that loads the curl module with its
// first request and hands every request to the libcurl client made there.
#include "platform/http/Http.h"
#include "platform/http/HttpWork.h"
#include "platform/modules/SharedModule.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {

std::atomic<const httpwork::CurlModule*> loadedModule{nullptr};

// The module's table, loaded once; throws ModuleError (the same every time) when it cannot be.
const httpwork::CurlModule& curlModule() {
    if (const httpwork::CurlModule* module = loadedModule.load(std::memory_order_acquire)) return *module;
    static std::mutex loading;
    std::lock_guard lock(loading);
    if (const httpwork::CurlModule* module = loadedModule.load(std::memory_order_acquire)) return *module;
    const auto* module = loadModule("game_curl").symbol<const httpwork::CurlModule* (*)()>("game_curl_module")();
    loadedModule.store(module, std::memory_order_release);
    return *module;
}

class CurlOnFirstUse : public HttpClient {
public:
    HttpResponse get(const HttpRequest& request) override { return client().get(request); }
    HttpStreamResult getStream(const HttpRequest& request, const HttpStreamCallbacks& callbacks) override {
        return client().getStream(request, callbacks);
    }
    HttpResponse postForm(const HttpRequest& request, const std::vector<FormField>& fields) override {
        return client().postForm(request, fields);
    }

private:
    // The module's client; a module that cannot be loaded fails the request, saying why, and is
    // reported in the log once.
    HttpClient& client() {
        std::call_once(made_, [this] {
            try {
                client_ = curlModule().makeClient();
            } catch (const ModuleError& e) {
                failure_ = std::string("HTTP: ") + e.what();
                log::error(failure_);
            }
        });
        if (!client_) throw HttpFailure(HttpFailureKind::Other, failure_);
        return *client_;
    }

    std::once_flag made_;
    std::shared_ptr<HttpClient> client_;
    std::string failure_;
};

}  // namespace

std::shared_ptr<HttpClient> makeCurlHttpClient() { return std::make_shared<CurlOnFirstUse>(); }

void httpwork::releaseCurl() {
    if (const httpwork::CurlModule* module = loadedModule.load(std::memory_order_acquire)) module->release();
}

}  // namespace engine
