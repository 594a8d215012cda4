/*
 * Runs the engine's HTTP client against real servers on the loopback address and checks what a
 * caller gets back: a response, a typed failure or a stream of chunks. The fixture starts a server
 * with fixed routes before each test. Handlers run on server threads, so they share a mutex for
 * what they record and a gate that holds answers back until a test opens it. Tests reach the
 * client through engine::http(), whose client can be swapped with setHttp(), and teardown resets
 * it. Streaming, form posts, asynchronous operations, shutdown and the absence of the curl module
 * are covered as well.
 */
#include "platform/http/Http.h"
#include "platform/http/LoopbackServers.h"
#include "platform/log/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::FormField;
using engine::HttpFailure;
using engine::HttpFailureKind;
using engine::HttpRequest;
using testing_http::Gate;
using testing_http::LoopbackServer;
using testing_http::RawServer;

// Runs the request and turns the HttpFailure it throws into its kind, so a test can compare it in
// one line. If nothing is thrown, it records a test failure and returns Other, which keeps the
// caller's comparison from passing against a more specific kind. Exceptions of other types are not
// caught here and go on to the test.
HttpFailureKind failureOf(const std::function<void()>& request) {
    try {
        request();
    } catch (const HttpFailure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    return HttpFailureKind::Other;
}

// The gate and the big body are declared before the server, so they are destroyed after it. The
// mutex and the recorded strings come later and go first, which is harmless only because TearDown
// has already stopped the server and no handler can touch them.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/text", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello from " + req.get_header_value("User-Agent") + " / " + req.get_header_value("X-Game"),
                            "text/plain");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.server().Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        server.server().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        server.server().Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(bigBody, "application/octet-stream");
        });
        // Blocks a server thread until the test opens the gate, or until the gate's own limit of
        // 20 seconds runs out. The client sees an accepted connection that stays silent.
        server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            stall.wait();
            res.set_content("late", "text/plain");
        });
        // Like /stall, but for posts. It echoes the body, so a test can tell that the answer
        // belongs to the form it sent.
        server.server().Post("/held", [this](const httplib::Request& req, httplib::Response& res) {
            stall.wait();
            res.set_content("held " + req.body, "text/plain");
        });
        // Keeps the raw body, its type and one decoded field for the test to inspect. It runs on a
        // server thread, hence the lock.
        server.server().Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            receivedBody = req.body;
            receivedType = req.get_header_value("Content-Type");
            receivedName = req.get_param_value("na me&=");
            res.set_content("posted " + std::to_string(req.body.size()), "text/plain");
        });
        server.start();
    }
    void TearDown() override {
        // The gate must open before the server stops. Stopping joins the server's threads, and a
        // handler still waiting at the gate would hold up the join until the gate's limit passed.
        stall.open();
        server.stop();
        // Drops a client that a test installed, so the next test in the same process does not
        // inherit it.
        engine::setHttp(nullptr);
    }

    // Builds a request to the fixture's server with the two headers that /text echoes. The URL
    // contains the port, so this is valid only after the server has started.
    HttpRequest request(const std::string& path, std::chrono::milliseconds timeout = 10s) const {
        return HttpRequest{server.url(path), {{"User-Agent", "GameTest/1"}, {"X-Game", "fps"}}, timeout};
    }

    // Three full chunks and a remainder: however the client cuts it, the body needs at least four
    // chunks of the allowed size. It is const, so server threads read it without a lock.
    const std::string bigBody = testing_http::patternBody(3 * engine::HTTP_CHUNK_SIZE + 12345);
    Gate stall;
    LoopbackServer server;
    std::mutex mutex;
    std::string receivedBody, receivedType, receivedName;
};

TEST_F(HttpClientTest, GetReturnsStatusAndBodyAndSendsTheHeaders) {
    const engine::HttpResponse response = engine::http().get(request("/text"));
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.ok());
    EXPECT_EQ(response.body, "hello from GameTest/1 / fps");
}

TEST_F(HttpClientTest, AnErrorStatusIsAResponseNotAFailure) {
    // A 404 must come back as an ordinary response with its body. If it threw instead, this line
    // would end the test.
    const engine::HttpResponse response = engine::http().get(request("/missing"));
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(response.body, "no such page");
}

TEST_F(HttpClientTest, FollowsRedirects) {
    // The body comes from /text and contains both header values, so this shows that the redirect
    // was followed and that the headers were sent again with the second request.
    const engine::HttpResponse response = engine::http().get(request("/old"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello from GameTest/1 / fps");
}

TEST_F(HttpClientTest, AnUnreachablePortIsAFailure) {
    // The port was bound and closed again a moment before, so the connection is refused at once.
    // The 5 seconds are only an upper bound.
    const HttpRequest unreachable{"http://127.0.0.1:" + std::to_string(testing_http::closedPort()) + "/", {}, 5s};
    EXPECT_EQ(failureOf([&] { engine::http().get(unreachable); }), HttpFailureKind::Unreachable);
}

TEST_F(HttpClientTest, AServerSilentPastTheTimeOutIsAFailure) {
    const auto started = std::chrono::steady_clock::now();
    // The gate would let the handler answer by itself after 20 seconds. The 15 second bound below
    // is under that, so passing it means the client's 300 ms limit ended the wait.
    EXPECT_EQ(failureOf([&] { engine::http().get(request("/stall", 300ms)); }), HttpFailureKind::TimedOut);
    // The server would have answered only when the test let it; the client gave up long before.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
}

TEST_F(HttpClientTest, ASlowButSteadyBodyOutlastsTheTimeOut) {
    LoopbackServer slow;
    slow.server().Get("/drip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            // The offset is the number of bytes sent so far. Calls at offsets 0 to 4 each sleep
            // and send one byte, and the call at offset 5 ends the body, which makes about 1250 ms
            // in total.
            if (offset >= 5) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(250ms);
            sink.write("x", 1);
            return true;
        });
    });
    slow.start();
    // 5 pieces 250 ms apart take longer than the 700 ms time-out, but no gap reaches it.
    const engine::HttpResponse response = engine::http().get(HttpRequest{slow.url("/drip"), {}, 700ms});
    EXPECT_EQ(response.body, "xxxxx");
}

TEST_F(HttpClientTest, ASelfSignedCertificateFailsValidation) {
    const testing_http::SelfSignedCertificate certificate;
    // The certificate is declared before the server that uses it and so outlives it.
    LoopbackServer tls(certificate);
    tls.server().Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("s", "text/plain"); });
    tls.start();

    // The server itself works: a client that skips validation gets the page.
    httplib::SSLClient unchecked("127.0.0.1", tls.port());
    unchecked.enable_server_certificate_verification(false);
    const auto control = unchecked.Get("/secret");
    // Must be an ASSERT, because the next line dereferences the result, which holds no response
    // when the control request failed.
    ASSERT_TRUE(control);
    EXPECT_EQ(control->body, "s");

    // With the control request answered, a failure here can be put down to the validation of the
    // certificate and not to a broken server.
    EXPECT_EQ(failureOf([&] { engine::http().get(HttpRequest{tls.url("/secret"), {}, 5s}); }), HttpFailureKind::Tls);
}

TEST_F(HttpClientTest, AddressesThatCannotBeRequestedAreRejectedBeforeSending) {
    // The list covers an empty text, plain words, an address without a scheme, two schemes other
    // than HTTP, and an IPv6 bracket that is never closed. Each must throw HttpBadUrl.
    for (const std::string url : {"", "not an address", "127.0.0.1/text", "ftp://127.0.0.1/file", "file:///etc/hostname",
                                  "http://[::1/"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(engine::http().get(HttpRequest{url, {}, 1s}), engine::HttpBadUrl);
    }
}

TEST_F(HttpClientTest, AShortBodyIsALostConnection) {
    // The header promises 1000 bytes, but only 14 follow before the connection closes. RawServer
    // gives this same reply to every connection, so one instance serves both requests below.
    RawServer truncating("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nContent-Type: text/plain\r\n\r\nonly this much");
    const HttpRequest cut{truncating.url("/cut"), {}, 5s};
    EXPECT_EQ(failureOf([&] { engine::http().get(cut); }), HttpFailureKind::ConnectionLost);
    std::string streamed;
    EXPECT_EQ(failureOf([&] {
                  // The empty first member leaves out the status callback. The transfer must work
                  // without one.
                  engine::http().getStream(cut, {{}, [&](std::string_view chunk) {
                                                     streamed.append(chunk);
                                                     return true;
                                                 }});
              }),
              HttpFailureKind::ConnectionLost);
}

TEST_F(HttpClientTest, StreamsTheBodyInBoundedChunksFromOneBuffer) {
    std::vector<int> statuses;
    std::string received;
    // Collects the distinct start addresses of the chunks. One address in the end means that the
    // same buffer is refilled each time, so a callback has to copy what it wants to keep, as the
    // append below does.
    std::set<const char*> buffers;
    std::size_t largest = 0;
    engine::HttpStreamCallbacks callbacks;
    callbacks.onResponse = [&](int status) {
        EXPECT_TRUE(received.empty()) << "the status comes before the body";
        statuses.push_back(status);
        return true;
    };
    callbacks.onChunk = [&](std::string_view chunk) {
        largest = std::max(largest, chunk.size());
        buffers.insert(chunk.data());
        received.append(chunk);
        return true;
    };
    const engine::HttpStreamResult result = engine::http().getStream(request("/big"), callbacks);
    EXPECT_EQ(result.status, 200);
    EXPECT_FALSE(result.stopped);
    // Comparing the whole list also proves that the status callback ran exactly once.
    EXPECT_EQ(statuses, std::vector<int>{200});
    EXPECT_LE(largest, engine::HTTP_CHUNK_SIZE);
    EXPECT_EQ(buffers.size(), 1u);
    // Compares inside EXPECT_TRUE so that a mismatch does not print two large binary bodies.
    EXPECT_TRUE(received == bigBody);
}

TEST_F(HttpClientTest, AStreamCallbackCanStopTheTransfer) {
    int chunks = 0;
    // Returning false stops the transfer. The first chunk gives 1 < 2 and continues, the second
    // gives 2 < 2 and stops. The body needs at least four chunks, so this happens well before its
    // end.
    const auto result = engine::http().getStream(request("/big"), {{}, [&](std::string_view) { return ++chunks < 2; }});
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(chunks, 2);

    chunks = 0;
    // Here the status callback refuses the 404. The result still carries the status, but the
    // page's text must not reach the chunk callback, which would otherwise have counted it.
    const auto refused = engine::http().getStream(
        request("/missing"), {[](int status) { return status == 200; }, [&](std::string_view) { return ++chunks > 0; }});
    EXPECT_TRUE(refused.stopped);
    EXPECT_EQ(refused.status, 404);
    EXPECT_EQ(chunks, 0);
}

TEST_F(HttpClientTest, AnEmptyBodyStillTellsTheStatus) {
    std::vector<int> statuses;
    int chunks = 0;
    // A 204 answer has no body, so a client that announced the status only with the first chunk
    // would never announce it. The chunk callback counts and always continues, so a stray call
    // would show up in the count.
    const auto result = engine::http().getStream(request("/empty"), {[&](int status) {
                                                                         statuses.push_back(status);
                                                                         return true;
                                                                     },
                                                                     [&](std::string_view) { return ++chunks > 0; }});
    EXPECT_EQ(result.status, 204);
    EXPECT_EQ(statuses, std::vector<int>{204});
    EXPECT_EQ(chunks, 0);
}

// A reader sees each piece while the server still holds the rest back, and the pieces received
// before a connection breaks part-way reach it before the failure does.
TEST_F(HttpClientTest, EachPieceIsHandedOnAsItArrives) {
    LoopbackServer trickle;
    Gate rest;
    std::atomic<bool> holding{false};
    trickle.server().Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&](std::size_t offset, httplib::DataSink& sink) {
            // The offsets follow from the pieces: 0 sends 11 bytes, 11 sends 6 more after the
            // wait, and 17 ends the body.
            if (offset == 0) {
                sink.write("first piece", 11);
                return true;
            }
            if (offset == 11) {
                // The mark is true only while the second piece is being held back. The wait is
                // limited to 5 seconds, so a client that buffers the whole body makes the test
                // fail instead of hanging it.
                holding = true;
                rest.wait(5s);
                holding = false;
                sink.write("second", 6);
                return true;
            }
            sink.done();
            return true;
        });
    });
    trickle.start();

    std::vector<std::string> pieces;
    std::vector<bool> heldBack;
    const auto result = engine::http().getStream(
        HttpRequest{trickle.url("/trickle"), {}, 10s}, {{}, [&](std::string_view chunk) {
            pieces.emplace_back(chunk);
            // The server marks itself as holding only after its first write has returned, so the
            // first piece may get here a moment before the mark: wait for it (it never comes if the
            // piece was held back until the body ended, since the server then stops holding).
            for (int i = 0; i < 500 && pieces.size() == 1 && !holding; ++i) std::this_thread::sleep_for(10ms);
            // The mark has to be read before the gate opens. Once it is open, the server may clear
            // the mark at any moment.
            heldBack.push_back(holding.load());
            rest.open();
            return true;
        }});
    EXPECT_EQ(result.status, 200);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front(), "first piece");
    EXPECT_TRUE(heldBack.front()) << "the first piece waited for the rest of the body";
    // Only the first piece is compared on its own. The pieces are then joined, so the check does
    // not depend on how the remainder was cut.
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    EXPECT_EQ(all, "first piecesecond");

    RawServer truncating("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this much");
    std::string streamed;
    EXPECT_EQ(failureOf([&] {
                  engine::http().getStream(HttpRequest{truncating.url("/cut"), {}, 5s}, {{}, [&](std::string_view chunk) {
                                                                                            streamed.append(chunk);
                                                                                            return true;
                                                                                        }});
              }),
              HttpFailureKind::ConnectionLost);
    // All 14 bytes that arrived were handed on, although the request as a whole failed.
    EXPECT_EQ(streamed, "only this much");
}

// An exception thrown by a chunk callback has to come out of getStream in the calling thread, so
// that a caller can tell its own error, such as a failed write, from the end of the body.
TEST_F(HttpClientTest, AFailureInsideACallbackReachesTheCaller) {
    EXPECT_THROW(engine::http().getStream(request("/big"),
                                          {{}, [](std::string_view) -> bool { throw std::runtime_error("disk full"); }}),
                 std::runtime_error);
}

// Checks the encoder without a server. Fields keep their order, a space becomes a plus sign, and
// letters, digits and *-._ stay as they are. Everything else is written byte by byte in upper-case
// hex, so é, two bytes in UTF-8, becomes %C3%A9. An empty name or value still keeps its equals
// sign.
TEST(FormUrlEncode, EncodesNamesAndValuesInOrder) {
    struct Case {
        std::vector<FormField> fields;
        std::string encoded;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"a", "1"}}, "a=1"},
        {{{"b", "2"}, {"a", "1"}}, "b=2&a=1"},
        {{{"na me", "a b"}}, "na+me=a+b"},
        {{{"x&y", "p=q"}}, "x%26y=p%3Dq"},
        {{{"été", "Привет"}}, "%C3%A9t%C3%A9=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {{{"keep", "AZaz09*-._"}}, "keep=AZaz09*-._"},
        {{{"sym", "+/~%?#"}}, "sym=%2B%2F%7E%25%3F%23"},
        {{{"", ""}, {"e", ""}}, "=&e="},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::formUrlEncode(c.fields), c.encoded);
}

TEST_F(HttpClientTest, PostsAFormEncodedBody) {
    const std::vector<FormField> fields{{"na me&=", "a b & c = d"}, {"ключ", "значение ü"}, {"z", "last"}};
    const engine::HttpResponse response = engine::http().postForm(request("/form"), fields);
    EXPECT_EQ(response.status, 200);
    // The handler wrote these strings on a server thread, so they are read under the same mutex.
    std::lock_guard lock(mutex);
    EXPECT_EQ(receivedBody, engine::formUrlEncode(fields));
    // Spells out the start of the body, so the test does not rest on formUrlEncode alone. The
    // first field and its separator take 28 characters, and the last three are the first byte of
    // the Cyrillic name.
    EXPECT_EQ(receivedBody.substr(0, 31), "na+me%26%3D=a+b+%26+c+%3D+d&%D0");
    // The request sets no content type, so the client must have added it.
    EXPECT_EQ(receivedType, "application/x-www-form-urlencoded");
    EXPECT_EQ(receivedName, "a b & c = d");  // decoded by the server as it was sent
    EXPECT_EQ(response.body, "posted " + std::to_string(receivedBody.size()));
}

// Polls an operation until it is done and gives up after 20 seconds. Callers assert the result,
// because asking an unfinished operation for its response throws.
bool waitUntilDone(const engine::AsyncOperation& operation) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!operation.isDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(HttpClientTest, AnAsynchronousPostFinishesOnItsOwn) {
    auto post = engine::http().postFormAsync(request("/form"), {{"a", "1"}, {"b", "2"}});
    ASSERT_TRUE(waitUntilDone(*post));
    EXPECT_EQ(post->failure(), nullptr);
    // The encoded body is a=1&b=2, which is 7 bytes.
    EXPECT_EQ(post->response().body, "posted 7");

    auto failed = engine::http().postFormAsync(
        HttpRequest{"http://127.0.0.1:" + std::to_string(testing_http::closedPort()) + "/", {}, 5s}, {{"a", "1"}});
    ASSERT_TRUE(waitUntilDone(*failed));
    // An asynchronous failure is stored in the operation and not thrown by postFormAsync. It can
    // be looked at through failure(), and response() throws it as an HttpFailure.
    EXPECT_NE(failed->failure(), nullptr);
    EXPECT_THROW(failed->response(), HttpFailure);
}

TEST_F(HttpClientTest, AnUnfinishedPostHasNoResponseYet) {
    auto post = engine::http().postFormAsync(request("/held"), {{"a", "1"}});
    // Gives the post time to reach the handler. The check after it does not depend on the length
    // of this pause, since the handler cannot answer while the gate is closed.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(post->isDone());
    // Asking too early is an error and does not block until the answer arrives.
    EXPECT_THROW(post->response(), engine::Exception);
    stall.open();
    ASSERT_TRUE(waitUntilDone(*post));
    EXPECT_EQ(post->response().body, "held a=1");
}

TEST_F(HttpClientTest, AnAsynchronousGetFinishesOnItsOwn) {
    auto get = engine::http().getAsync(request("/text"));
    ASSERT_TRUE(waitUntilDone(*get));
    EXPECT_EQ(get->response().status, 200);
    // The response is read a second time here, so reading it must not use it up.
    EXPECT_EQ(get->response().body, "hello from GameTest/1 / fps");
}

// What a game does as it ends, while the server still holds every answer back: requests on the
// client's workers and on a thread of the caller's own are cancelled, not waited for, and nothing
// runs afterwards. It ends HTTP for the rest of the process; each test case runs as its own.
TEST_F(HttpClientTest, ShutdownCancelsWhatIsInFlightAndRefusesWhatComesAfter) {
    auto get = engine::http().getAsync(request("/stall"));
    auto post = engine::http().postFormAsync(request("/held"), {{"a", "1"}});
    std::atomic<bool> blockingFailed{false};
    std::thread caller([&] {
        try {
            // A blocking request on a thread that the client did not create. Only HttpFailure is
            // caught, as any other exception leaving the thread would end the process.
            engine::http().get(request("/stall"));
        } catch (const HttpFailure&) {
            blockingFailed = true;
        }
    });
    std::this_thread::sleep_for(100ms);  // all three are waiting for the server
    ASSERT_FALSE(get->isDone());
    ASSERT_FALSE(post->isDone());

    // Shutdown has to come before the join. The thread's request hangs on the closed gate, so
    // joining first would wait for its 10 second time-out and show nothing about cancelling.
    engine::shutdownHttp();
    caller.join();

    ASSERT_TRUE(get->isDone()) << "the workers are joined before shutdown returns";
    ASSERT_TRUE(post->isDone());
    EXPECT_THROW(get->response(), HttpFailure);
    EXPECT_THROW(post->response(), HttpFailure);
    EXPECT_TRUE(blockingFailed);
    EXPECT_THROW(engine::http().get(request("/text")), HttpFailure);
    // After shutdown the asynchronous calls throw directly and do not return an operation that has
    // failed.
    EXPECT_THROW(engine::http().getAsync(request("/text")), HttpFailure);
    EXPECT_THROW(engine::http().postFormAsync(request("/form"), {}), HttpFailure);
    engine::shutdownHttp();  // a second call does nothing
}

TEST_F(HttpClientTest, RequestsFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // Eight threads make ten requests each through the shared client, so 80 matching bodies are
    // expected. The counter is atomic because all of them raise it.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                if (engine::http().get(request("/text")).body == "hello from GameTest/1 / fps") ++good;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 80);
}

// Records the requests that reach it, so the locator can be seen to hand it out.
class RecordingClient : public engine::HttpClient {
public:
    engine::HttpResponse get(const HttpRequest& r) override {
        urls.push_back(r.url);
        return {200, "fake"};
    }
    engine::HttpStreamResult getStream(const HttpRequest& r, const engine::HttpStreamCallbacks&) override {
        urls.push_back(r.url);
        return {200, false};
    }
    // The class does not override postFormAsync. The 201 that the locator test receives shows that
    // the inherited version ends up here.
    engine::HttpResponse postForm(const HttpRequest& r, const std::vector<FormField>&) override {
        urls.push_back(r.url);
        return {201, "made"};
    }
    // Has no lock. The test sends one request at a time and waits for the asynchronous one to
    // finish before it reads the list.
    std::vector<std::string> urls;
};

TEST_F(HttpClientTest, TheLocatorHandsOutTheInstalledClient) {
    auto fake = std::make_shared<RecordingClient>();
    engine::setHttp(fake);
    // Names under .invalid are reserved and never resolve, so an answer can only come from the
    // installed client.
    EXPECT_EQ(engine::http().get(HttpRequest{"http://example.invalid/a", {}, 1s}).body, "fake");
    auto post = engine::http().postFormAsync(HttpRequest{"http://example.invalid/b", {}, 1s}, {});
    ASSERT_TRUE(waitUntilDone(*post));
    EXPECT_EQ(post->response().status, 201);
    EXPECT_EQ(fake->urls, (std::vector<std::string>{"http://example.invalid/a", "http://example.invalid/b"}));

    // Passing null brings the real client back, which the request to the fixture's server proves.
    engine::setHttp(nullptr);
    EXPECT_EQ(engine::http().get(request("/text")).status, 200);
}

// libcurl comes with the curl module, loaded by the first request. Without the module every
// request fails, naming the library, and the log says so once.
TEST_F(HttpClientTest, WithoutTheCurlModuleRequestsFailNamingTheLibrary) {
    const engine::test::TempFolder empty("no-modules");
    // Points the module lookup at an empty folder. This must happen before the first request,
    // since that is when the module is loaded.
    setenv("GAME_MODULE_DIR", empty.path().c_str(), 1);
    engine::log::setTerminal(false);
    auto log = std::make_shared<engine::MemoryLogSink>();
    engine::log::addSink(log);
    const std::shared_ptr<engine::HttpClient> client = engine::makeCurlHttpClient();
    // Two attempts are needed: both must fail with the same message, while the log must hold only
    // one line.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)client->get(request("/text"));
            ADD_FAILURE() << "a request succeeded without libcurl";
        } catch (const HttpFailure& failure) {
            EXPECT_EQ(failure.kind(), HttpFailureKind::Other);
            EXPECT_NE(std::string(failure.what()).find("cannot load libgame_curl.so"), std::string::npos) << failure.what();
        }
    }
    // The sink, the terminal output and the variable are put back before the ASSERT below, which
    // would leave the function early and skip them.
    engine::log::removeSink(log);
    engine::log::setTerminal(true);
    unsetenv("GAME_MODULE_DIR");
    ASSERT_EQ(log->messages().size(), 1u);
    // Finding the text at position 0 means the message starts with it. The loader's own reason
    // follows and is not compared.
    EXPECT_EQ(log->messages()[0].rfind("HTTP: cannot load libgame_curl.so: ", 0), 0u) << log->messages()[0];
}

}  // namespace
