/*
 * Runs the HTTP client against an HttpTestServer on loopback, whose handler writes each raw
 * response and which records the requests it received. The tests check what http_get,
 * http_post_json and exchange send. Statuses of 400 and above fail with status and reason.
 * Transport, size-limit and scheme failures carry no HTTP status. Also covered: the kMaxBodyBytes
 * cap under both response framings, redirects, timeouts and refused connections.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "http_test_server.h"

namespace {

using tarvintel_core::http::exchange;
using tarvintel_core::http::http_get;
using tarvintel_core::http::http_post_json;
using tarvintel_core::http::HttpRequest;
using tarvintel_core::http::kMaxBodyBytes;
using tarvintel_test::HttpTestRequest;
using tarvintel_test::HttpTestServer;

HttpTestServer::Handler answer(int status, const std::string& reason, const std::string& body) {
    // Ignores the request and returns one fixed response; the arguments are captured by value so
    // the handler keeps its own copies.
    return [=](const HttpTestRequest&) { return HttpTestServer::response(status, reason, body); };
}

TEST(HttpClient, GetReturnsStatusAndBodyAndSendsExtraHeaders) {
    HttpTestServer server(answer(200, "OK", "{\"ok\":true}"));
    // Extra headers are name/value pairs and must reach the server unchanged.
    auto result = http_get(server.url("/health"), {{"X-Token", "abc"}});
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().status, 200);
    EXPECT_EQ(result.value().body, "{\"ok\":true}");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/health");
    EXPECT_EQ(requests[0].header("X-Token"), "abc");
}

TEST(HttpClient, PostJsonSendsBodyWithContentType) {
    HttpTestServer server(answer(200, "OK", "{}"));
    auto result = http_post_json(server.url("/api/x"), "{\"a\":1}");
    ASSERT_TRUE(result.ok()) << result.error().message;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "{\"a\":1}");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
}

TEST(HttpClient, StatusesFromFourHundredAreFailuresWithStatusAndReason) {
    struct Case {
        int status;
        const char* reason;
    };
    for (const Case c : {Case{404, "Not Found"}, Case{500, "Internal Server Error"}, Case{400, "Bad Request"}}) {
        SCOPED_TRACE(c.status);
        HttpTestServer server(answer(c.status, c.reason, "nope"));
        auto result = http_get(server.url("/"));
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is_status());
        EXPECT_EQ(result.error().status, c.status);
        EXPECT_EQ(result.error().reason, c.reason);
        // The failure message must also contain the status number.
        EXPECT_NE(result.error().message.find(std::to_string(c.status)), std::string::npos);
    }
}

TEST(HttpClient, RedirectIsHandedBackNotFollowed) {
    // A 302 with a Location header comes back as a success, and the single recorded request shows
    // it was not followed.
    HttpTestServer server([](const HttpTestRequest&) {
        return std::string(
            "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    auto result = http_get(server.url("/"));
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
}

// A GET of a body near the limit. Ten mebibytes over loopback can take more
// than the client's usual 10 s on two loaded cores: these cases are about
// the size limit, not the time.
tarvintel_core::http::HttpResult get_large(const std::string& url) {
    HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::minutes(2);
    return exchange(request);
}

TEST(HttpClient, BodyOverTenMebibytesFails) {
    struct Case {
        const char* name;
        bool with_length;
    };
    for (const Case c : {Case{"declared length", true}, Case{"no length", false}}) {
        SCOPED_TRACE(c.name);
        const std::string body(kMaxBodyBytes + 1, 'a');
        // Both framings must fail. One declares a Content-Length over the cap; the other sends no
        // length, so the body ends only when the connection closes. The error is not a status
        // error, and its message names the limit, 10485760 bytes.
        HttpTestServer server([&](const HttpTestRequest&) {
            if (c.with_length) return HttpTestServer::response(200, "OK", body);
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
        });
        auto result = get_large(server.url("/"));
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.error().is_status());
        EXPECT_NE(result.error().message.find("10485760"), std::string::npos) << result.error().message;
    }
}

TEST(HttpClient, BodyOfExactlyTenMebibytesIsRead) {
    // A body of exactly the cap is accepted, so the limit is inclusive.
    const std::string body(kMaxBodyBytes, 'a');
    HttpTestServer server(answer(200, "OK", body));
    auto result = get_large(server.url("/"));
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().body.size(), kMaxBodyBytes);
}

TEST(HttpClient, ServerThatNeverAnswersTimesOut) {
    // An empty optional makes the server never reply, so only the 300 ms client timeout can end
    // the call. The five-second bound catches a timeout that is ignored.
    HttpTestServer server([](const HttpTestRequest&) { return std::optional<std::string>(); });
    HttpRequest request;
    request.url = server.url("/");
    request.timeout = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    auto result = exchange(request);
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error().is_status());
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(HttpClient, RefusedConnectionIsAFailureWithTheClientText) {
    uint16_t closed_port;
    {
        // The server closes when this block ends, leaving a port that nothing listens on.
        HttpTestServer server(answer(200, "OK", ""));
        closed_port = server.port();
    }
    auto result = http_get("http://127.0.0.1:" + std::to_string(closed_port) + "/");
    ASSERT_FALSE(result.ok());
    // A status of 0 marks a failure that got no HTTP answer.
    EXPECT_EQ(result.error().status, 0);
    EXPECT_FALSE(result.error().message.empty());
}

TEST(HttpClient, OnlyHttpSchemesAreAllowed) {
    // A non-HTTP scheme such as file fails with status 0.
    auto result = http_get("file:///etc/hostname");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().status, 0);
}

}  // namespace
