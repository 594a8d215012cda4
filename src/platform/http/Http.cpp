/*
 * Runs blocking client calls on worker threads, hands out the process-wide client and brings all
 * of this work to an end at shutdown. getAsync and postFormAsync give startWorker a job that
 * stores a response or an exception in a shared HttpOperation. One Work record holds the workers,
 * the count of running transfers and the closed flag under one mutex, so a new job or transfer is
 * either seen by shutdownHttp or refused. shutdownHttp closes admission first, then joins the
 * workers, waits for the transfer count to reach zero and releases libcurl last.
 */
#include "platform/http/Http.h"

#include "platform/http/HttpWork.h"

#include <algorithm>
#include <condition_variable>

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

const HttpResponse& HttpOperation::response() const {
    // The acquire load in isDone() pairs with the release store in finish(), so the fields read
    // below are completely written.
    if (!isDone()) throw Exception("the request has not finished yet");
    if (failure_) std::rethrow_exception(failure_);
    return response_;
}

std::exception_ptr HttpOperation::failure() const {
    if (!isDone()) throw Exception("the request has not finished yet");
    return failure_;
}

void HttpOperation::finish(HttpResponse response, std::exception_ptr failure) {
    response_ = std::move(response);
    failure_ = std::move(failure);
    // Must stay the last step: a reader that sees true goes on to read the other two fields
    // without a lock.
    done_.store(true, std::memory_order_release);
}

std::shared_ptr<HttpOperation> HttpClient::getAsync(HttpRequest request) {
    auto operation = std::make_shared<HttpOperation>();
    // Needs a client owned by a std::shared_ptr; otherwise this throws std::bad_weak_ptr.
    std::shared_ptr<HttpClient> self = shared_from_this();
    httpwork::startWorker([self, operation, request = std::move(request)] {
        HttpResponse response;
        std::exception_ptr failure;
        // An exception that left the thread function would end the process through std::terminate,
        // so every one is caught and carried to the operation.
        try {
            response = self->get(request);
        } catch (...) {
            failure = std::current_exception();
        }
        operation->finish(std::move(response), std::move(failure));
    });
    return operation;
}

std::shared_ptr<HttpOperation> HttpClient::postFormAsync(HttpRequest request, std::vector<FormField> fields) {
    auto operation = std::make_shared<HttpOperation>();
    std::shared_ptr<HttpClient> self = shared_from_this();
    // The closure owns the request and the fields, so nothing the caller holds has to outlive this
    // call.
    httpwork::startWorker([self, operation, request = std::move(request), fields = std::move(fields)] {
        HttpResponse response;
        std::exception_ptr failure;
        try {
            response = self->postForm(request, fields);
        } catch (...) {
            failure = std::current_exception();
        }
        operation->finish(std::move(response), std::move(failure));
    });
    return operation;
}

// ---- the process's HTTP work ------------------------------------------------------------------

namespace {

struct Work {
    std::mutex mutex;
    std::condition_variable transfersOver;
    // Atomic so that cancelled() can be polled during a transfer without taking the mutex.
    std::atomic<bool> cancelled{false};
    bool closed = false;  // guarded by mutex, like the rest
    int transfers = 0;
    std::vector<std::thread> workers;
    std::vector<std::thread::id> finished;  // workers whose work is over, not yet joined
};

Work& work() {
    static Work* instance = new Work();  // outlives every static destructor
    return *instance;
}

[[noreturn]] void refuse() {
    throw HttpFailure(HttpFailureKind::Other, "HTTP is shut down: the game is ending");
}

// Joins the workers that have finished; called with the mutex held (a finished worker no longer
// needs it).
void reapFinished(Work& w) {
    for (const std::thread::id id : w.finished) {
        const auto found = std::find_if(w.workers.begin(), w.workers.end(),
                                        [id](const std::thread& t) { return t.get_id() == id; });
        if (found == w.workers.end()) continue;
        // Waits briefly at most: the worker recorded its id as its last piece of work.
        found->join();
        w.workers.erase(found);
    }
    // The system may reuse the id of a joined thread, so a stale entry could match a later worker
    // that is still running.
    w.finished.clear();
}

}  // namespace

namespace httpwork {

bool cancelled() { return work().cancelled.load(std::memory_order_acquire); }

void startWorker(std::function<void()> job) {
    Work& w = work();
    // Held until the thread is in the list, so even a job that ends at once cannot record its id
    // before its entry exists.
    std::lock_guard lock(w.mutex);
    if (w.closed) refuse();
    reapFinished(w);
    w.workers.emplace_back([job = std::move(job)]() mutable {
        job();
        job = nullptr;  // what the work held goes before the worker counts as finished
        Work& self = work();
        std::lock_guard done(self.mutex);
        self.finished.push_back(std::this_thread::get_id());
    });
}

TransferScope::TransferScope() {
    Work& w = work();
    std::lock_guard lock(w.mutex);
    // Checked under the same lock as the increment: a transfer is either counted before shutdown
    // closes admission, and waited for, or refused.
    if (w.closed) refuse();
    ++w.transfers;
}

TransferScope::~TransferScope() {
    Work& w = work();
    {
        std::lock_guard lock(w.mutex);
        --w.transfers;
    }
    w.transfersOver.notify_all();
}

}  // namespace httpwork

void shutdownHttp() {
    Work& w = work();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(w.mutex);
        if (w.closed) return;
        w.closed = true;
        w.cancelled.store(true, std::memory_order_release);
        // Taken out of the record so that the joins run without the mutex; each worker needs it to
        // record its id, and joining with it held would deadlock.
        workers.swap(w.workers);
        w.finished.clear();
    }
    for (std::thread& worker : workers) worker.join();
    // Transfers on threads of the caller's own end soon after they see the cancellation.
    {
        std::unique_lock lock(w.mutex);
        w.transfersOver.wait(lock, [&w] { return w.transfers == 0; });
    }
    httpwork::releaseCurl();
}

namespace {

void appendEncoded(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside hex. As
        // unsigned, 0xC3 splits into 12 and 3 and gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                           byte == '_';
        if (plain) {
            out += c;
        } else if (byte == ' ') {
            // A literal plus sign takes the branch below and becomes "%2B", so the two stay
            // distinct.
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
    static Locator* instance = new Locator();  // outlives every static destructor
    return *instance;
}

}  // namespace

std::string formUrlEncode(const std::vector<FormField>& fields) {
    std::string out;
    for (const FormField& field : fields) {
        // Even a field with empty name and value has added "=", so this test fails only for the
        // first field. {"a b", "1&2"} and {"", ""} give "a+b=1%262&=".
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
    // Created under the lock, so threads that arrive together share one client.
    if (!l.client) l.client = makeCurlHttpClient();
    return *l.client;
}

void setHttp(std::shared_ptr<HttpClient> client) {
    Locator& l = locator();
    std::lock_guard lock(l.mutex);
    // Drops only this slot's reference; workers started through the previous client hold their own
    // until they end.
    l.client = std::move(client);
}

}  // namespace engine
