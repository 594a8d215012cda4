/*
 * Exercises the text GET, the file download and the form post of VoNetwork against HTTP servers
 * running on loopback in the same process. The fixture registers the routes and starts the main
 * server; its handlers note what they received under a mutex, and some hold their answer at a gate
 * that a test or the teardown opens. A test then compares the returned text, the error event, the
 * log and the file on disk. Stop request, last post answer, debug switch and error event are
 * static in VoNetwork, so one call can influence the next, and several tests rely on exactly that.
 * Tests with routines or components also run frames of a local engine.
 */
#include "services/VoNetwork.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/http/LoopbackServers.h"
#include "ServicesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_http::Gate;
using testing_http::LoopbackServer;
using testing_http::RawServer;
using VoUtils::UrlParam;
using VoUtils::VoNetwork;
namespace fs = std::filesystem;

// Six full buffers and a remainder: with pieces of at most one buffer, the body cannot arrive in
// one go, and its length is not just a round number of buffers.
constexpr std::size_t kDownloadSize = 6 * VoNetwork::DOWNLOAD_BUFFER_SIZE + 4321;
// The held download gets two buffers without waiting. The test that stops it waits for only one
// buffer on disk, so that point is reached while the server still keeps the rest.
constexpr std::size_t kHeldAfter = 2 * VoNetwork::DOWNLOAD_BUFFER_SIZE;

// Counts the calls of ErrorWebDownload, in order, through a member handler and a free one.
std::vector<std::string> errorCalls;
// errorCalls has no lock, so this handler and the member one below serve tests that call
// GetRequest on the test's own thread. A failure on a worker is watched with FailureListener
// instead.
void recordFreeError() { errorCalls.push_back("free"); }
struct ErrorWatcher {
    void HandleErrorWebDownload() { errorCalls.push_back("member"); }
};

// Handlers run on the server's threads, so the seen values and rawBody are touched only under the
// mutex once requests are on their way. The body is const and is read without it.
class VoNetworkTest : public ServicesFixture {
protected:
    // The routes are registered before the server starts, so no request can meet a half-filled
    // table. errorCalls is global and would otherwise carry over the calls of an earlier test.
    void SetUp() override {
        ServicesFixture::SetUp();
        errorCalls.clear();
        auto& s = server.server();
        // The pattern also covers paths such as "/news/itemid=7", which arise when parameters
        // without a question mark are glued on. The target keeps the query, so a test can compare
        // the whole address that was sent.
        s.Get(R"(/news.*)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                seenTarget = req.target;
                seenAgent = req.get_header_value("User-Agent");
                seenType = req.get_header_value("Content-Type");
                seenHasType = req.has_header("Content-Type");
            }
            res.set_content("today: été", "text/plain; charset=utf-8");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        // Gives no answer until the gate opens, which for the tests using it is in TearDown; the
        // client has to give up through its own time-out.
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            gate.wait();
            res.set_content("late", "text/plain");
        });
        s.Get("/raw", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(rawBody, "text/plain");
        });
        // A body of length zero: the client gets a good status but no piece of data, which is the
        // path where a stop cannot be noticed on arrival of a piece.
        s.Get("/empty-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/octet-stream");
        });
        s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                seenAgent = req.get_header_value("User-Agent");
                seenHasType = req.has_header("Content-Type");
            }
            res.set_content(body, "application/octet-stream");
        });
        // The provider is called again with a growing offset. From offset 0 it writes two buffers;
        // the next call starts at kHeldAfter, waits for the gate and then writes the remaining
        // four buffers and 4321 bytes.
        s.Get("/held-file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kDownloadSize, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& out) {
                                         if (offset >= kHeldAfter) gate.wait();
                                         // The first call is offered the full remaining length.
                                         // Without this cut it would send the whole body at once,
                                         // and the gate would hold nothing back.
                                         const std::size_t end = offset < kHeldAfter ? std::min(kHeldAfter, offset + length)
                                                                                     : offset + length;
                                         out.write(body.data() + offset, end - offset);
                                         return true;
                                     });
        });
        // Answers with the decoded field, so the greeting shows that the form encoding survived
        // the round trip, while seenBody keeps the encoded form for comparison.
        s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                seenBody = req.body;
                seenType = req.get_header_value("Content-Type");
            }
            res.set_content("welcome " + req.get_param_value("user name"), "text/plain");
        });
        s.Post("/form-error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        // Echoes the body undecoded, so a test sees the encoding itself: the field k with value "v
        // 1" comes back as "held k=v+1".
        s.Post("/held-form", [this](const httplib::Request& req, httplib::Response& res) {
            gate.wait();
            res.set_content("held " + req.body, "text/plain");
        });
        server.start();
    }
    void TearDown() override {
        // The gate opens before the server stops: a handler still waiting there, for example in
        // /stall after its client timed out, could not finish otherwise.
        gate.open();
        server.stop();
        // The switch is static; left on, it would add log entries to later tests that expect an
        // empty log.
        VoNetwork::printDebug = false;
        ServicesFixture::TearDown();
    }

    // Address of a port where nobody listens. It carries no path, so callers append one or pass it
    // as the parameters.
    std::string unreachable() const { return "http://127.0.0.1:" + std::to_string(testing_http::closedPort()); }

    const std::string body = testing_http::patternBody(kDownloadSize);
    // Declared before the server and therefore destroyed after it, since the handlers wait on this
    // gate.
    Gate gate;
    LoopbackServer server;
    std::mutex mutex;
    std::string seenTarget, seenAgent, seenType, seenBody;
    std::string rawBody;  // what /raw answers
    bool seenHasType = false;
};

TEST_F(VoNetworkTest, GetRequestReturnsTheTextAndSendsTheFixedHeaders) {
    ErrorWatcher watcher;
    VoNetwork::ErrorWebDownload.subscribe(&watcher, &ErrorWatcher::HandleErrorWebDownload);
    EXPECT_EQ(VoNetwork::GetRequest(server.url("/news"), "?lang=en"), "today: été");
    std::lock_guard lock(mutex);
    EXPECT_EQ(seenTarget, "/news?lang=en");
    // The value itself repeats the header's name: "User-Agent=" is part of the text that is sent,
    // not an artefact of the comparison.
    EXPECT_EQ(seenAgent, "User-Agent=Mozilla/5.0 Firefox/1.0.7");
    EXPECT_EQ(seenType, "application/x-www-form-urlencoded");
    EXPECT_TRUE(errorCalls.empty());
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(VoNetworkTest, TheParametersAreGluedOntoTheAddress) {
    // Nothing is inserted between address and parameters. The caller brings the question mark;
    // without it "id=7" becomes part of the path, giving "/news/itemid=7".
    const std::pair<std::string, std::string> cases[] = {
        {"?id=7", "/news/item?id=7"},
        {"id=7", "/news/itemid=7"},
        {"", "/news/item"},
    };
    for (const auto& [params, target] : cases) {
        SCOPED_TRACE(params);
        VoNetwork::GetRequest(server.url("/news/item"), params);
        std::lock_guard lock(mutex);
        EXPECT_EQ(seenTarget, target);
    }
}

TEST_F(VoNetworkTest, NetworkFailuresCallEverySubscriberOnceAndReturnTheEmptyText) {
    // Short limits, so that the stalled request fails after a fraction of a second instead of the
    // normal time-out.
    VoNetwork::SetTimeoutsForTesting({300ms, 300ms, 300ms});
    // The client must refuse this certificate. The route behind it answers "x", so a connection
    // accepted by mistake would show up as text instead of the empty string.
    const testing_http::SelfSignedCertificate certificate;
    LoopbackServer tls(certificate);
    tls.server().Get("/news", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    tls.start();
    // Announces 500 bytes and sends the 5 of "short". The status is 200, so only the missing
    // length reveals the failure, and the partial text must not be returned.
    RawServer truncating("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nshort");

    ErrorWatcher watcher;
    VoNetwork::ErrorWebDownload.subscribe(&watcher, &ErrorWatcher::HandleErrorWebDownload);
    VoNetwork::ErrorWebDownload.subscribe(&recordFreeError);
    const std::pair<const char*, std::string> cases[] = {
        {"error status 404", server.url("/missing")},
        {"error status 500", server.url("/broken")},
        {"unreachable port", unreachable() + "/news"},
        {"server stalls past the time-out", server.url("/stall")},
        {"self-signed certificate", tls.url("/news")},
        {"body cut short", truncating.url("/news")},
    };
    for (const auto& [name, url] : cases) {
        SCOPED_TRACE(name);
        // Emptied for each case, so that the comparison below demands exactly one call per
        // subscriber, in the order of subscribing, and calls cannot add up across cases.
        errorCalls.clear();
        EXPECT_EQ(VoNetwork::GetRequest(url, ""), "");
        EXPECT_EQ(errorCalls, (std::vector<std::string>{"member", "free"}));
    }
    EXPECT_TRUE(sink->entries().empty()) << "network failures of a text GET are not logged";
}

// Covers an event that never had a subscriber and one whose subscriber has left again.
// Unsubscribing takes the same pair of object and method that was subscribed.
TEST_F(VoNetworkTest, AFailureWithoutSubscribersJustReturnsTheEmptyText) {
    EXPECT_EQ(VoNetwork::GetRequest(unreachable(), "/news"), "");
    ErrorWatcher watcher;
    VoNetwork::ErrorWebDownload.subscribe(&watcher, &ErrorWatcher::HandleErrorWebDownload);
    VoNetwork::ErrorWebDownload.unsubscribe(&watcher, &ErrorWatcher::HandleErrorWebDownload);
    EXPECT_EQ(VoNetwork::GetRequest(server.url("/missing"), ""), "");
    EXPECT_TRUE(errorCalls.empty());
}

// A component that hears of failed GETs; what it writes, the main thread reads.
struct FailureListener : engine::Component {
    // Plain members without a lock: this holds only because the handler is run on the thread that
    // later reads them. A handler called on the worker would be a data race as well as a failed
    // check.
    int calls = 0;
    std::thread::id thread;
    void HandleErrorWebDownload() {
        ++calls;
        thread = std::this_thread::get_id();
    }
};

// A GET that fails on a worker reaches its subscribers on the main thread, at the next frame, and
// not at all when the subscriber was removed before then.
TEST_F(VoNetworkTest, AFailureOnAWorkerReachesComponentsOnTheMainThreadAndNotOnceRemoved) {
    engine::Engine engine;
    auto* staying = engine.createObject("staying").addComponent<FailureListener>();
    engine::Object& leavingObject = engine.createObject("leaving");
    auto* leaving = leavingObject.addComponent<FailureListener>();
    VoNetwork::ErrorWebDownload.subscribe(staying, &FailureListener::HandleErrorWebDownload);
    VoNetwork::ErrorWebDownload.subscribe(leaving, &FailureListener::HandleErrorWebDownload);
    engine.runFrame();

    std::thread worker([&] { EXPECT_EQ(VoNetwork::GetRequest(server.url("/missing"), ""), ""); });
    // The main thread goes on with its frames meanwhile, and removes one listener.
    engine.destroy(leavingObject);
    engine.runFrame();
    worker.join();
    EXPECT_EQ(staying->calls, 0) << "called on the worker";
    engine.runFrame();
    EXPECT_EQ(staying->calls, 1);
    EXPECT_EQ(staying->thread, std::this_thread::get_id());
    // The event is static while this engine and its components are local, so the subscription is
    // taken back before they go.
    VoNetwork::ErrorWebDownload.unsubscribe(staying, &FailureListener::HandleErrorWebDownload);
    (void)leaving;  // removed: its handler may not run, which the address sanitizer would see
}

// A bad address is treated apart from a network failure: it throws HttpBadUrl and leaves the
// subscribers uncalled, whereas a refused connection or an error status raises the event and
// returns the empty text.
TEST_F(VoNetworkTest, AMalformedAddressGoesToTheCaller) {
    VoNetwork::ErrorWebDownload.subscribe(&recordFreeError);
    EXPECT_THROW(VoNetwork::GetRequest("no scheme here", "?a=1"), engine::HttpBadUrl);
    EXPECT_TRUE(errorCalls.empty());
}

// Has no behaviour of its own; startRoutine is called on a component, so the test needs one to
// carry the routine.
struct PostHost : engine::Component {};

// A post reports no failure: an address that cannot be requested leaves the empty text, not the
// previous post's answer, both for the blocking call and for the routine.
TEST_F(VoNetworkTest, APostToAMalformedAddressGivesTheEmptyText) {
    const char* addresses[] = {"ftp://127.0.0.1/", "no scheme here", "http://[::1"};
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        // Leaves a non-empty answer behind first. Without it, an empty result afterwards could not
        // be told from one that was never touched.
        ASSERT_EQ(VoNetwork::PostRequest(server.url("/form"), {{"user name", "first"}}), "welcome first");
        EXPECT_EQ(VoNetwork::PostRequest(address, {{"a", "1"}}), "");
        EXPECT_EQ(VoNetwork::postRequestResult(), "");

        ASSERT_EQ(VoNetwork::PostRequest(server.url("/form"), {{"user name", "second"}}), "welcome second");
        engine::Engine engine;
        auto* host = engine.createObject("Host").addComponent<PostHost>();
        // The expected result is the empty text, which says nothing about whether the routine has
        // finished, so the end is signalled by a separate flag.
        std::atomic<bool> over{false};
        // The lambda captures nothing and takes its data as parameters. Parameters live in the
        // coroutine's frame, while the lambda object itself is gone at the end of this statement,
        // so captures would dangle at the first resume.
        host->startRoutine([](std::string url, std::atomic<bool>& done) -> engine::Routine {
            std::vector<UrlParam> fields{{"a", "1"}};
            co_await VoNetwork::PostRequestRoutine(std::move(url), std::move(fields));
            done = true;
        }(std::string(address), over));
        // The routine advances only while frames run, so the test must keep running them. The
        // deadline turns a routine that never ends into a failed check instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!over && std::chrono::steady_clock::now() < deadline) {
            engine.runFrame();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(over) << "the routine ends normally";
        EXPECT_EQ(VoNetwork::postRequestResult(), "");
    }
}

TEST_F(VoNetworkTest, TheBodyIsReadAsUtf8Text) {
    // A leading byte-order mark goes; each ill-formed piece becomes one U+FFFD (written R here).
    const std::string R = "\xEF\xBF\xBD";
    // How the counts arise: E2 82 is a valid start of a three-byte sequence, so it is replaced as
    // one piece. ED allows only 80 to 9F next, so A0 does not belong to it and ED, A0 and 80 count
    // singly, three in all. F4 allows only 80 to 8F next, so 90 breaks it likewise and four marks
    // result. Literals such as "\xFF" "b" are split because b is a hex digit and would be read
    // into the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"h\xC3\xA9llo \xF0\x9F\x98\x80", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
        {"\xEF\xBB\xBFtext", "text"},
        {"a\xEF\xBB\xBF" "b", "a\xEF\xBB\xBF" "b"},  // only a leading mark is dropped
        {"a\xFF" "b", "a" + R + "b"},
        {"cut \xE2\x82", "cut " + R},            // a sequence cut short counts once
        {"\xE2\x82" "x", R + "x"},
        {"\xC0\xAF", R + R},                     // overlong form
        {"\xED\xA0\x80", R + R + R},             // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},     // above U+10FFFF
        {"", ""},
    };
    for (const auto& [sent, text] : cases) {
        SCOPED_TRACE(testing::PrintToString(sent));
        {
            std::lock_guard lock(mutex);
            rawBody = sent;
        }
        EXPECT_EQ(VoNetwork::GetRequest(server.url("/raw"), ""), text);
    }
}

TEST_F(VoNetworkTest, PrintDebugTracesRequestsAndPostResults) {
    // Each traced call leaves one entry, in order of the calls: the GET and the download log their
    // request as a warning, the post logs its answer as a plain message. A second entry from any
    // of them would break the count of three.
    VoNetwork::printDebug = true;
    VoNetwork::GetRequest(server.url("/news"), "?q=1");
    VoNetwork::FileGetRequest(server.url("/file"), "?v=2", path("traced.bin"));
    VoNetwork::PostRequest(server.url("/form"), {{"user name", "Ann"}});
    const auto entries = sink->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, engine::LogType::Warning);
    EXPECT_EQ(entries[0].message, "Request to send : GET " + server.url("/news") + "?q=1");
    EXPECT_EQ(entries[1].type, engine::LogType::Warning);
    EXPECT_EQ(entries[1].message, "Request to get files : GET " + server.url("/file") + "?v=2");
    EXPECT_EQ(entries[2].type, engine::LogType::Log);
    EXPECT_EQ(entries[2].message, "VoNetwork: Auth result : welcome Ann");
}

TEST_F(VoNetworkTest, ACompletedDownloadHoldsTheWholeBody) {
    const std::string file = path("level.bin");
    {
        std::ofstream old(file, std::ios::binary);
        old << std::string(kDownloadSize + 1000, 'z');  // longer than the download: must be emptied
    }
    // The returned text is the success signal: this sentence with the path for a finished
    // download, the empty string for a stopped one. Failures throw instead.
    EXPECT_EQ(VoNetwork::FileGetRequest(server.url("/file"), "", file), "Downloaded file : " + file);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two large binary bodies.
    EXPECT_TRUE(readFile(file) == body);
    EXPECT_FALSE(VoNetwork::stopDownload);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seenAgent, "User-Agent=Mozilla/5.0 Firefox/1.0.7");
    // Unlike the text GET, the download sends no Content-Type header.
    EXPECT_FALSE(seenHasType);
}

// The libcurl client, counting the body bytes it hands to the download as they arrive.
class CountingClient : public engine::HttpClient {
public:
    engine::HttpResponse get(const engine::HttpRequest& r) override { return real_->get(r); }
    engine::HttpResponse postForm(const engine::HttpRequest& r, const std::vector<engine::FormField>& f) override {
        return real_->postForm(r, f);
    }
    engine::HttpStreamResult getStream(const engine::HttpRequest& r, const engine::HttpStreamCallbacks& c) override {
        // Copies the caller's callbacks and replaces only onChunk. Capturing c by reference is
        // sound as long as getStream returns only after the last piece, since c lives for the
        // duration of this call.
        engine::HttpStreamCallbacks counting = c;
        counting.onChunk = [this, &c](std::string_view chunk) {
            delivered += chunk.size();
            // Load and store are separate steps, not one atomic maximum. That suffices for a
            // single download at a time; parallel ones could lose a larger value.
            largest = std::max(largest.load(), chunk.size());
            // The download's own answer is passed on unchanged, so counting does not alter whether
            // the transfer continues.
            return c.onChunk(chunk);
        };
        return real_->getStream(r, counting);
    }
    std::atomic<std::size_t> delivered{0};
    std::atomic<std::size_t> largest{0};

private:
    std::shared_ptr<engine::HttpClient> real_ = engine::makeCurlHttpClient();
};

TEST_F(VoNetworkTest, ADownloadStoppedFromAnotherThreadLeavesNoFile) {
    auto client = std::make_shared<CountingClient>();
    // Replaces the client used by the whole process. The test keeps its own pointer to read the
    // counters, and takes the client out again at the end.
    engine::setHttp(client);
    const std::string file = path("stopped.bin");
    // Differs from both possible results, so the empty string checked later can only come from the
    // call itself.
    std::string result = "not finished";
    std::thread download([&] { result = VoNetwork::FileGetRequest(server.url("/held-file"), "", file); });

    // Wait until part of the body is on disk, then stop and let the server send the rest.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The error-code overloads keep the polling from throwing while the file does not exist yet.
    std::error_code error;
    while (!(fs::exists(file, error) && fs::file_size(file, error) >= VoNetwork::DOWNLOAD_BUFFER_SIZE)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no data arrived";
        std::this_thread::sleep_for(1ms);
    }
    // The stop is set before the gate opens. The other way round, the rest of the body could
    // arrive first and the download would finish normally.
    VoNetwork::StopDownload();
    gate.open();
    download.join();

    EXPECT_EQ(result, "");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(VoNetwork::stopDownload);
    // Counted on the client's side, which the join orders before this line: the server's own
    // note that it sent the last byte may come later than the client's reading of it.
    EXPECT_EQ(client->delivered.load(), kDownloadSize) << "the body is read to its end";
    // No piece exceeds the download buffer, even though the server hands over the last part in a
    // single write.
    EXPECT_LE(client->largest.load(), VoNetwork::DOWNLOAD_BUFFER_SIZE);
    engine::setHttp(nullptr);
}

// On a server that trickles, the file holds each piece as soon as it has come, and a stop removes
// the file at the next piece, long before the body ends.
TEST_F(VoNetworkTest, ATricklingDownloadIsWrittenAsItArrivesAndAStopActsAtTheNextPiece) {
    // Each gate holds back one later piece. Both are declared before the server whose handler
    // waits on them, so they outlive it.
    Gate second, rest;
    std::atomic<bool> bodyEnded{false};
    LoopbackServer trickle;
    trickle.server().Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
        // The offset counts the bytes written so far, so the calls come with 0, 1000, 2000 and
        // 3000: three pieces of 1000 bytes, then the end.
        res.set_chunked_content_provider("application/octet-stream", [&](std::size_t offset, httplib::DataSink& out) {
            if (offset == 0) {
                out.write(body.data(), 1000);
            } else if (offset == 1000) {
                second.wait();
                out.write(body.data() + 1000, 1000);
            } else if (offset == 2000) {
                rest.wait();
                out.write(body.data() + 2000, 1000);
            } else {
                // Set before done(): the client cannot see the end of the body earlier than that,
                // so once the download thread is joined the flag is certain to be true.
                bodyEnded = true;
                out.done();
            }
            return true;
        });
    });
    trickle.start();
    const std::string file = path("trickle.bin");
    std::string result = "not finished";
    std::thread download([&] { result = VoNetwork::FileGetRequest(trickle.url("/trickle"), "", file); });

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Both waits share the one deadline. The condition is evaluated again on return, so the result
    // reflects the state at the end and not merely that time ran out.
    const auto waitFor = [&](const std::function<bool()>& condition) {
        while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        return condition();
    };
    std::error_code error;
    // Exactly 1000 bytes, with the second piece still at its gate: data kept in a stream buffer
    // until the end would leave the file empty here.
    const bool firstWritten = waitFor([&] { return fs::exists(file, error) && fs::file_size(file, error) == 1000; });
    EXPECT_TRUE(firstWritten) << "the first piece is on disk while the server holds the next";
    EXPECT_EQ(readFile(file), body.substr(0, 1000));
    // Requested while the second piece is still held, so the download first meets the stop when
    // that piece arrives.
    VoNetwork::StopDownload();
    second.open();
    EXPECT_TRUE(waitFor([&] { return !fs::exists(file, error); })) << "the next piece removes the file";
    EXPECT_FALSE(bodyEnded) << "while the server still holds the rest";
    // Has to open before the join: a stopped download still reads the body to its end, so the
    // thread would otherwise wait on the held piece.
    rest.open();
    download.join();
    EXPECT_EQ(result, "");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(bodyEnded);
    second.open();
}

// A body that breaks off part-way leaves what came before the break in the file.
TEST_F(VoNetworkTest, ABodyCutShortLeavesTheBytesReceivedInTheFile) {
    VoNetwork::SetTimeoutsForTesting({300ms, 300ms, 300ms});
    RawServer truncating("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nshort");
    const std::string file = path("cut.bin");
    // The partial file stays although the call throws, in contrast to a stop, which removes the
    // file and returns the empty text.
    EXPECT_THROW(VoNetwork::FileGetRequest(truncating.url("/file"), "", file), engine::HttpFailure);
    EXPECT_EQ(readFile(file), "short");
}

TEST_F(VoNetworkTest, AStopRequestedBeforehandStopsTheNextDownloadOnly) {
    // The request is a static flag, not tied to a running transfer. The next download finds it,
    // ends with the empty text and clears it; the one after that is complete again.
    VoNetwork::StopDownload();
    const std::string file = path("next.bin");
    EXPECT_EQ(VoNetwork::FileGetRequest(server.url("/file"), "", file), "");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(VoNetwork::stopDownload);
    EXPECT_EQ(VoNetwork::FileGetRequest(server.url("/file"), "", file), "Downloaded file : " + file);
    EXPECT_TRUE(readFile(file) == body);
}

TEST_F(VoNetworkTest, AStoppedDownloadWithoutChunksLeavesNoFileEither) {
    const std::string file = path("empty.bin");
    {
        std::ofstream old(file, std::ios::binary);
        old << "earlier content";
    }
    // With an empty body no piece ever arrives, so the stop must take effect without one, and the
    // earlier file at that path must go too. The second call shows that without a stop an empty
    // body does give a file, of size 0.
    VoNetwork::StopDownload();
    EXPECT_EQ(VoNetwork::FileGetRequest(server.url("/empty-file"), "", file), "");
    EXPECT_FALSE(fs::exists(file)) << "the empty answer means no file";
    EXPECT_FALSE(VoNetwork::stopDownload);

    EXPECT_EQ(VoNetwork::FileGetRequest(server.url("/empty-file"), "", file), "Downloaded file : " + file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(VoNetworkTest, DownloadFailuresGoToTheCallerAndStillClearTheStopRequest) {
    VoNetwork::SetTimeoutsForTesting({300ms, 300ms, 300ms});
    RawServer truncating("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nshort");
    const std::string file = path("failed.bin");

    // A pending stop does not hide the failure: the 404 still throws, and the flag is cleared on
    // the way out. Left standing, it would silently stop the next download.
    VoNetwork::StopDownload();
    EXPECT_THROW(VoNetwork::FileGetRequest(server.url("/missing"), "", file), VoUtils::HttpStatusError);
    EXPECT_FALSE(VoNetwork::stopDownload);
    EXPECT_FALSE(fs::exists(file)) << "no file for an error page";

    EXPECT_THROW(VoNetwork::FileGetRequest(unreachable(), "/file", file), engine::HttpFailure);
    EXPECT_THROW(VoNetwork::FileGetRequest(server.url("/stall"), "", file), engine::HttpFailure);
    EXPECT_THROW(VoNetwork::FileGetRequest(truncating.url("/file"), "", file), engine::HttpFailure);
    // The target folder is not created; a path that cannot be opened reaches the caller as a file
    // system error rather than a network one.
    EXPECT_THROW(VoNetwork::FileGetRequest(server.url("/file"), "", path("no/such/folder/x.bin")),
                 fs::filesystem_error);
    EXPECT_FALSE(VoNetwork::stopDownload);
}

TEST_F(VoNetworkTest, PostRequestSendsTheFieldsInOrderFormEncoded) {
    // Separators inside names and values must be escaped to keep the fields apart: "Ann & Bob"
    // becomes "Ann+%26+Bob" and "a=b" becomes "a%3Db". Other characters go as their UTF-8 bytes,
    // so "ü" is sent as %C3%BC.
    const std::vector<UrlParam> fields{{"user name", "Ann & Bob"}, {"a=b", "x y=z"}, {"город", "Zürich"}};
    EXPECT_EQ(VoNetwork::PostRequest(server.url("/form"), fields), "welcome Ann & Bob");
    EXPECT_EQ(VoNetwork::postRequestResult(), "welcome Ann & Bob");
    std::lock_guard lock(mutex);
    EXPECT_EQ(seenBody,
              "user+name=Ann+%26+Bob&a%3Db=x+y%3Dz&%D0%B3%D0%BE%D1%80%D0%BE%D0%B4=Z%C3%BCrich");
    EXPECT_EQ(seenType, "application/x-www-form-urlencoded");
}

TEST_F(VoNetworkTest, AFailedPostIsNotDetected) {
    // The status is not looked at: the body of a 500 page is returned and kept like a good answer.
    // When no answer comes at all, the empty text replaces it.
    EXPECT_EQ(VoNetwork::PostRequest(server.url("/form-error"), {{"a", "1"}}), "server trouble");
    EXPECT_EQ(VoNetwork::postRequestResult(), "server trouble");
    EXPECT_EQ(VoNetwork::PostRequest(unreachable(), {{"a", "1"}}), "");
    EXPECT_EQ(VoNetwork::postRequestResult(), "");
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(VoNetworkTest, APostGivesUpAfterItsOwnTimeOut) {
    // Only the third limit is short and the other two are 10 s, so returning in less than 10 s
    // shows that the third is the one applied to posts.
    VoNetwork::SetTimeoutsForTesting({10s, 10s, 300ms});
    VoNetwork::PostRequest(server.url("/form"), {{"user name", "first"}});
    ASSERT_EQ(VoNetwork::postRequestResult(), "welcome first");

    // The server would hold the answer for 20 s; the post returns long before with nothing.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(VoNetwork::PostRequest(server.url("/held-form"), {{"a", "1"}}), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(VoNetwork::postRequestResult(), "");
}

// Owns the routine in the test's engine.
class RoutineHost : public engine::Component {};

TEST_F(VoNetworkTest, ThePostRoutineWaitsAcrossFramesWithoutBlocking) {
    engine::Engine engine;
    auto* host = engine.createObject("Host").addComponent<RoutineHost>();
    host->startRoutine(VoNetwork::PostRequestRoutine(server.url("/held-form"), {{"k", "v 1"}}));

    // Each frame must return while the gate is closed. A routine that waited for the answer inside
    // a frame would block this loop.
    for (int i = 0; i < 5; ++i) engine.runFrame();  // the server holds the answer back meanwhile
    EXPECT_EQ(VoNetwork::postRequestResult(), "");

    gate.open();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // A non-empty answer is expected, so its arrival can serve as the end signal and no separate
    // flag is needed.
    while (VoNetwork::postRequestResult().empty() && std::chrono::steady_clock::now() < deadline) {
        engine.runFrame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(VoNetwork::postRequestResult(), "held k=v+1");
}

TEST_F(VoNetworkTest, ThePostRoutineLeavesTheEmptyTextWhenNothingCameBack) {
    // Fills the stored answer first, so the empty text at the end proves that the routine
    // overwrote it.
    VoNetwork::PostRequest(server.url("/form"), {{"user name", "first"}});
    ASSERT_EQ(VoNetwork::postRequestResult(), "welcome first");

    engine::Engine engine;
    auto* host = engine.createObject("Host").addComponent<RoutineHost>();
    std::atomic<bool> over{false};
    host->startRoutine([](std::string url, std::atomic<bool>& done) -> engine::Routine {
        std::vector<VoUtils::UrlParam> fields{{"a", "1"}};
        co_await VoNetwork::PostRequestRoutine(std::move(url), std::move(fields));
        done = true;
    }(unreachable(), over));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!over && std::chrono::steady_clock::now() < deadline) {
        engine.runFrame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(over);
    EXPECT_EQ(VoNetwork::postRequestResult(), "");
}

TEST_F(VoNetworkTest, IsConnectedFollowsTheDeviceReachability) {
    const std::pair<engine::NetworkReachability, bool> cases[] = {
        {engine::NetworkReachability::NotReachable, false},
        {engine::NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {engine::NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    for (const auto& [reachability, connected] : cases) {
        engine::device().setInternetReachability(reachability);
        EXPECT_EQ(VoNetwork::IsConnected(), connected);
    }
    // Drops the device whose reachability was changed, so that the setting is not left in place
    // for other tests.
    engine::setDevice(nullptr);
}

// A device that notes the threads that ask it for the reachability.
class ThreadNotingDevice : public engine::Device {
public:
    // The set is filled from a const method on whichever thread asks, hence the mutable members
    // and the lock. The value itself comes from the base class, so setInternetReachability keeps
    // working.
    engine::NetworkReachability internetReachability() const override {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        return Device::internetReachability();
    }
    mutable std::mutex mutex;
    mutable std::set<std::thread::id> threads;
};

// The device is the main thread's: IsConnected on another thread answers with what the main
// thread last read, and never reads the device itself.
TEST_F(VoNetworkTest, IsConnectedOnAnotherThreadAnswersWithWhatTheMainThreadLastRead) {
    // Declares the test's thread to be the main one; the checks below depend on VoNetwork telling
    // it from the workers.
    engine::log::setMainThread();
    auto device = std::make_shared<ThreadNotingDevice>();
    engine::setDevice(device);
    // Joins before returning, which orders the worker's write to connected before the read and
    // lets the set of threads be compared later without the lock.
    const auto onWorker = [] {
        bool connected = false;
        std::thread([&connected] { connected = VoNetwork::IsConnected(); }).join();
        return connected;
    };

    device->setInternetReachability(engine::NetworkReachability::NotReachable);
    // More than a check: this call on the main thread refreshes the value that the worker's answer
    // below is taken from.
    EXPECT_FALSE(VoNetwork::IsConnected());
    EXPECT_FALSE(onWorker());

    device->setInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(VoNetwork::IsConnected());
    EXPECT_TRUE(onWorker());

    {
        engine::Engine engine;
        engine.createObject("VoNetwork").addComponent<VoNetwork>();
        // This time IsConnected is not called on the main thread after the change, so the worker's
        // new answer can only come from the component's read during the frame.
        device->setInternetReachability(engine::NetworkReachability::NotReachable);
        engine.runFrame();  // the live component reads the device each frame
        EXPECT_FALSE(onWorker());
    }
    EXPECT_EQ(device->threads, std::set<std::thread::id>{std::this_thread::get_id()});
    engine::setDevice(nullptr);
}

TEST_F(VoNetworkTest, TheFirstComponentIsTheLiveInstanceAndSurvivesLoads) {
    engine::Engine engine;
    // Leaves a stop pending before any component exists; the check further down shows that adding
    // the first one clears it.
    VoNetwork::StopDownload();
    engine::Object& first = engine.createObject("VoNetwork");
    auto* instance = first.addComponent<VoNetwork>();
    EXPECT_EQ(VoNetwork::Instance, instance);
    // The object has moved to the persistent scene, which is what keeps it through scene loads.
    EXPECT_EQ(first.scene(), &engine.persistentScene());
    EXPECT_FALSE(VoNetwork::stopDownload);

    // A later component does not take over: its whole object is gone after the next frame, and
    // Instance still points to the first.
    engine.createObject("Second").addComponent<VoNetwork>();
    engine.runFrame();
    EXPECT_EQ(engine.find("Second"), nullptr);
    EXPECT_EQ(VoNetwork::Instance, instance);
    EXPECT_NE(engine.find("VoNetwork"), nullptr);
}

}  // namespace
