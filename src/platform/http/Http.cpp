#include "platform/http/Http.h"

#include <mutex>
#include <thread>

namespace engine {

const char* httpFailureKindName(HttpFailureKind kind) {
    switch (kind) {
        case HttpFailureKind::Unreachable: return "unreachable";
        case HttpFailureKind::TimedOut: return "timed out";
        case HttpFailureKind::Tls: return "TLS failure";
        case HttpFailureKind::ConnectionLost: return "connection lost";
        case HttpFailureKind::Other: return "failed";
    }
    return "failed";
}

const HttpResponse& HttpPostOperation::response() const {
    if (!isDone()) throw Exception("the form post has not finished yet");
    if (failure_) std::rethrow_exception(failure_);
    return response_;
}

std::exception_ptr HttpPostOperation::failure() const {
    if (!isDone()) throw Exception("the form post has not finished yet");
    return failure_;
}

void HttpPostOperation::finish(HttpResponse response, std::exception_ptr failure) {
    response_ = std::move(response);
    failure_ = std::move(failure);
    done_.store(true, std::memory_order_release);
}

std::shared_ptr<HttpPostOperation> HttpClient::postFormAsync(HttpRequest request, std::vector<FormField> fields) {
    auto operation = std::make_shared<HttpPostOperation>();
    std::shared_ptr<HttpClient> self = shared_from_this();
    std::thread([self, operation, request = std::move(request), fields = std::move(fields)] {
        HttpResponse response;
        std::exception_ptr failure;
        try {
            response = self->postForm(request, fields);
        } catch (...) {
            failure = std::current_exception();
        }
        operation->finish(std::move(response), std::move(failure));
    }).detach();
    return operation;
}

namespace {

void appendEncoded(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                           byte == '_';
        if (plain) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
}

struct Locator {
    std::mutex mutex;
    std::shared_ptr<HttpClient> client;
};

Locator& locator() {
    static Locator* instance = new Locator();  // outlives the workers of asynchronous posts
    return *instance;
}

}  // namespace

std::string formUrlEncode(const std::vector<FormField>& fields) {
    std::string out;
    for (const FormField& field : fields) {
        if (!out.empty()) out += '&';
        appendEncoded(out, field.name);
        out += '=';
        appendEncoded(out, field.value);
    }
    return out;
}

HttpClient& http() {
    Locator& l = locator();
    std::lock_guard lock(l.mutex);
    if (!l.client) l.client = makeCurlHttpClient();
    return *l.client;
}

void setHttp(std::shared_ptr<HttpClient> client) {
    Locator& l = locator();
    std::lock_guard lock(l.mutex);
    l.client = std::move(client);
}

}  // namespace engine
