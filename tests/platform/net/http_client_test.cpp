// The HTTP client on the event loop against a fixture server that behaves and misbehaves: what
// comes back, what counts as a transport failure (refused, stalled, truncated, too long), the
// time-outs measured from the last byte, cancelling, and a loop left with nothing to wake for.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "fixture_server.h"
#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/net/http_client.h"

namespace {

using namespace platform;
using net_test::FixtureServer;
using net_test::Step;

// Drives the HTTP client on a real event loop and clock against a fixture server on another
// thread. A test starts a request with get(), and pump() then turns the loop until the callback
// has run or a limit passes; fetch() joins the two for a single request. Many tests end by
// checking that no socket, deadline or request in flight is left in the loop. The path holds a
// comma and a key parameter, so tests can see that the URL goes out unchanged and stays out of
// error texts.
constexpr const char* kPath =
    "/floravento/service?loc=LOM&key=0123456789abcdef0123456789abcdef&t=wpt,r";

class Http : public ::testing::Test {
  protected:
    // Runs the loop on real time until done() holds or limit_ms passes.
    template <class F>
    bool pump(F done, int64_t limit_ms = 10'000) {
        const int64_t end = steady_now_ms() + limit_ms;
        while (!done()) {
            const int64_t left = end - steady_now_ms();
            if (left <= 0) return false;
            // One poll waits a second at most, so done() is looked at again even when the loop
            // itself has nothing to wake for, as when the condition depends on the server's
            // thread.
            int64_t timeout = std::min<int64_t>(left, 1000);
            // The loop's own next wait shortens the poll; without this a 300 ms time-out might be
            // noticed only after a full second.
            if (auto real = loop.real_wait_ms()) timeout = std::min(timeout, *real);
            auto fds = loop.poll_set();
            poll(fds.data(), static_cast<nfds_t>(fds.size()), static_cast<int>(timeout));
            // The poll results go to the loop before its due work, so input that is already there
            // is handled first.
            loop.run_io(fds);
            loop.run_due();
        }
        return true;
    }
    // One GET to completion.
    HttpResponse fetch(const std::string& url) {
        std::optional<HttpResponse> got;
        // The handle has to be kept while the loop runs, because dropping it cancels the request.
        auto request = client.get(url, [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(pump([&] { return got.has_value(); })) << "no completion";
        // Without a completion the caller gets an error response, so its own checks fail instead
        // of reading an empty optional.
        return got.value_or(HttpResponse(Error("")));
    }

    // The order of these members matters: the loop is built on the clock and the client on the
    // loop and limits, and they are destroyed in reverse, client first.
    RealClock clock;
    EventLoop loop{clock};
    // The short idle time-out lets the stalling cases fail quickly, while the pauses of 5 s in the
    // scripts stay far above it.
    HttpLimits limits{
        .connect_timeout_ms = 2'000, .idle_timeout_ms = 300, .max_body_bytes = 1 << 20};
    HttpClient client{loop, limits};
};

TEST_F(Http, ARepliedRequestGivesStatusAndBodyAndLeavesTheLoopIdle) {
    FixtureServer server({{FixtureServer::reply(200, R"({"success":true})")}});
    auto r = fetch(server.url() + kPath);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"success":true})");
    // The URL goes out as it was given: the comma of the query is not percent-encoded.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], std::string("GET ") + kPath + " HTTP/1.1");
    // Nothing left to wake the loop: no socket watched, no deadline, no work in flight.
    EXPECT_EQ(loop.watched(), 0u);
    EXPECT_FALSE(loop.real_wait_ms());
    EXPECT_EQ(loop.in_flight(), 0u);
    EXPECT_EQ(client.in_flight(), 0u);
    EXPECT_EQ(client.started(), 1u);
}

TEST_F(Http, AnErrorStatusWithABodyIsAReply) {
    FixtureServer server({{FixtureServer::reply(500, R"({"success":false,"error":"x"})")}});
    auto r = fetch(server.url() + "/");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body, R"({"success":false,"error":"x"})");
}

// Each way of failing without a usable reply; none names the URL in its error.
struct Failure {
    const char* name;
    // A script without a pause closes the connection right after its last byte, which is how the
    // cut replies are made.
    std::vector<Step> steps;
};

std::string big(size_t n) {
    return std::string(n, 'a');
}

TEST_F(Http, TransportFailures) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // The cases with a pause of 5000 ms have to be ended by the idle time-out, while the cut ones
    // end when the server closes. The oversized bodies exceed the limit by a single byte. In the
    // cut chunk the size 10 is hexadecimal, so sixteen bytes are announced and only ten follow.
    const Failure cases[] = {
        {"silent after connecting", {{"", 5'000}}},
        {"stalls after the head", {{head + "Content-Length: 10\r\n\r\n{\"a\"", 5'000}}},
        {"truncated body", {{head + "Content-Length: 100\r\n\r\n{\"success\":true"}}},
        {"declared body over 1 MiB",
         {{head + "Content-Length: " + std::to_string((1 << 20) + 1) + "\r\n\r\n" +
           big((1 << 20) + 1)}}},
        {"undeclared body over 1 MiB", {{head + "Connection: close\r\n\r\n" + big((1 << 20) + 1)}}},
        {"not HTTP at all", {{"SSH-2.0-OpenSSH\r\n"}}},
        // A head cut short is a broken transfer, whatever libcurl's result says.
        {"head cut inside a header line", {{"HTTP/1.1 200 OK\r\nContent-Le"}}},
        {"only a status line", {{"HTTP/1.1 200 OK\r\n"}}},
        {"a status line cut before its end", {{"HTTP/1.1 200 OK"}}},
        {"head without its closing blank line", {{head + "Content-Length: 2\r\n"}}},
        {"a 100 Continue and nothing after it", {{"HTTP/1.1 100 Continue\r\n\r\n"}}},
        {"the final head cut after a 100 Continue",
         {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Le"}}},
        {"chunked body cut inside a chunk",
         {{head + "Transfer-Encoding: chunked\r\n\r\n10\r\n{\"success\""}}},
        {"chunked body without its last chunk",
         {{head + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server, destroyed at the end of the turn. Its stop pipe interrupts
        // a pause still running, so the silent cases do not hold up the test for 5 s.
        FixtureServer server(c.steps);
        const std::string url = server.url() + kPath;
        auto start = steady_now_ms();
        auto r = fetch(url);
        EXPECT_FALSE(r.has_value());
        EXPECT_FALSE(r.error().empty());
        // Neither the host nor the query may show up in the error text, since the query carries
        // the key.
        EXPECT_EQ(r.error().find("127.0.0.1"), std::string::npos) << r.error();
        EXPECT_EQ(r.error().find("key="), std::string::npos) << r.error();
        EXPECT_LT(steady_now_ms() - start, 4'000);  // well before the server's own pause ends
        EXPECT_EQ(loop.watched(), 0u);
        EXPECT_FALSE(loop.real_wait_ms());
    }
}

// Whole replies in every shape a server may give them stay replies once completeness is checked.
struct Whole {
    const char* name;
    std::string bytes;
    long status;
    std::string body;
};

TEST_F(Http, WholeRepliesOfEveryShapeAreReplies) {
    // These replies would trip a completeness check that only compared Content-Length with the
    // bytes received. Chunked encoding overrides a declared length, so 50 announced and 2 received
    // is whole. Replies with status 204 or 304 have no body, whatever length they name. Without a
    // length or chunks, the close of the connection ends the body.
    const Whole cases[] = {
        {"a declared length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", 200, "{}"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
         200, "{}"},
        {"chunked with a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\nX-T: 1\r\n\r\n", 200,
         "{}"},
        {"chunked, naming a length too",
         "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\n{}\r\n0\r\n\r\n",
         200, "{}"},
        {"a body up to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{}", 200, "{}"},
        {"HTTP/1.0 without a length", "HTTP/1.0 200 OK\r\n\r\n{}", 200, "{}"},
        {"lines ending in a bare line feed", "HTTP/1.1 200 OK\nContent-Length: 2\n\n{}", 200, "{}"},
        {"after a 100 Continue",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", 200, "{}"},
        {"an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 200, ""},
        {"a 204 naming a length", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 204, ""},
        {"a 304 naming a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", 304,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server({{c.bytes}});
        auto r = fetch(server.url() + "/");
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
    }
}

TEST_F(Http, ARefusedConnectionIsATransportFailure) {
    auto r = fetch("http://127.0.0.1:" + std::to_string(net_test::refused_port()) + kPath);
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(r.error().find("key="), std::string::npos);
}

TEST_F(Http, TheIdleTimeOutCountsFromTheLastByteNotFromTheStart) {
    // A few bytes every 100 ms, 1.5 s in all, never 300 ms without a byte; most pieces complete no
    // header line, so the bytes themselves must count, not what libcurl makes of them.
    const std::string body = R"({"success":true})";
    std::string whole =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::vector<Step> steps;
    // The reply is 55 bytes long, so 55 / 15 + 1 gives pieces of 4 bytes, 14 of them, each
    // followed by 100 ms. Adding one also keeps the piece from being zero, which would make the
    // loop below endless.
    const size_t piece = whole.size() / 15 + 1;
    for (size_t i = 0; i < whole.size(); i += piece) steps.push_back({whole.substr(i, piece), 100});
    FixtureServer server(steps);
    auto r = fetch(server.url() + "/");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->body, body);
}

TEST_F(Http, ATrickleThatNeverStopsEndsAtTheTotalDeadline) {
    // A byte every 50 ms keeps the idle time-out from ever running; the whole reply would take
    // 5 s, the deadline is 800 ms from the start.
    std::vector<Step> steps = {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", 50}};
    for (int i = 0; i < 100; ++i) steps.push_back({"x", 50});
    FixtureServer server(steps);
    // Only this copy sets the total deadline; the idle time-out stays at 300 ms, six times the
    // pause between bytes.
    HttpLimits tight = limits;
    tight.total_timeout_ms = 800;
    HttpClient bounded(loop, tight);
    std::optional<HttpResponse> got;
    // Taken before get(), so the measured time cannot come out shorter than the deadline the
    // client counts.
    const int64_t start = steady_now_ms();
    auto request = bounded.get(server.url() + "/", [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(pump([&] { return got.has_value(); }));
    const int64_t took = steady_now_ms() - start;
    EXPECT_FALSE(got->has_value());
    // The error names the configured limit, which tells this deadline apart from the idle
    // time-out.
    EXPECT_NE(got->error().find("800 ms"), std::string::npos) << got->error();
    EXPECT_GE(took, 800);
    // Well under the 5 s the reply would need, so the request cannot have ended by running to its
    // end.
    EXPECT_LT(took, 3'000);
    EXPECT_EQ(loop.watched(), 0u);
    EXPECT_FALSE(loop.real_wait_ms());
    EXPECT_EQ(loop.in_flight(), 0u);
}

TEST_F(Http, ABodyOfExactlyTheLimitIsAccepted) {
    // Together with the failing bodies of one byte more, this fixes the limit as inclusive.
    FixtureServer server({{FixtureServer::reply(200, big(1 << 20), "text/plain")}});
    auto r = fetch(server.url() + "/");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->body.size(), size_t{1} << 20);
}

TEST_F(Http, ACancelledRequestNeverCompletes) {
    FixtureServer server({{"", 5'000}});
    int completions = 0;
    auto request = client.get(server.url() + "/", [&](const HttpResponse&) { ++completions; });
    EXPECT_TRUE(request.pending());
    EXPECT_EQ(loop.in_flight(), 1u);
    // Once the server has recorded the request, the connection is established and the cancel meets
    // a transfer under way, not one still to be opened.
    pump([&] { return !server.requests().empty(); });
    request.cancel();
    EXPECT_FALSE(request.pending());
    EXPECT_EQ(client.in_flight(), 0u);
    EXPECT_EQ(loop.in_flight(), 0u);
    // The condition never holds, so pump turns the loop for the full 500 ms and returns false. A
    // request still alive would reach its 300 ms idle time-out in that span and call back with an
    // error.
    pump([] { return false; }, 500);  // past the idle time-out
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(loop.watched(), 0u);
    EXPECT_FALSE(loop.real_wait_ms());
}

TEST_F(Http, DroppingTheHandleCancelsAndAHandleMayOutliveItsClient) {
    FixtureServer server({{FixtureServer::reply(200, "{}")}});
    int completions = 0;
    {
        // The handle goes out of scope before the loop has turned even once, and that alone has to
        // take the request out of the client.
        auto dropped = client.get(server.url() + "/", [&](const HttpResponse&) { ++completions; });
    }
    EXPECT_EQ(client.in_flight(), 0u);
    pump([] { return false; }, 300);
    EXPECT_EQ(completions, 0);

    // Declared outside the block so that it is still there after the client has been destroyed.
    HttpRequest survivor;
    {
        HttpClient short_lived(loop, limits);
        survivor = short_lived.get(server.url() + "/", [&](const HttpResponse&) { ++completions; });
        EXPECT_TRUE(survivor.pending());
    }
    // The client's end has to settle the handle as well: it no longer counts as pending, and its
    // callback is not called.
    EXPECT_FALSE(survivor.pending());
    survivor.cancel();  // harmless
    EXPECT_EQ(loop.watched(), 0u);
    EXPECT_EQ(loop.in_flight(), 0u);
    EXPECT_EQ(completions, 0);
}

TEST_F(Http, ACompletionNeverRunsInsideGetEvenForAnUnusableUrl) {
    bool done = false;
    HttpResponse got = Error("");
    // The scheme is unknown, so the request is bound to fail. The failure still has to wait for a
    // turn of the loop, so that a caller can store the returned handle before its callback runs.
    auto request = client.get("nosuchscheme://x/", [&](const HttpResponse& r) {
        done = true;
        got = r;
    });
    EXPECT_FALSE(done);
    EXPECT_TRUE(pump([&] { return done; }));
    EXPECT_FALSE(got.has_value());
}

TEST_F(Http, ACompletionMayStartTheNextRequest) {
    FixtureServer server({{FixtureServer::reply(200, "{}")}});
    int completions = 0;
    // Kept outside the callback, since a handle local to it would be dropped on return and cancel
    // the second request.
    HttpRequest second;
    auto first = client.get(server.url() + "/1", [&](const HttpResponse&) {
        ++completions;
        // This get() is called while the client is still delivering the first completion, so the
        // client has to accept a new request at that point.
        second = client.get(server.url() + "/2", [&](const HttpResponse&) { ++completions; });
    });
    EXPECT_TRUE(pump([&] { return completions == 2; }));
    EXPECT_EQ(client.started(), 2u);
}

}  // namespace
