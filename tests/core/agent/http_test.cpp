/*
 * Runs the agent HTTP client against a local test server that records each request. It checks the
 * route, method, token header and body of each call, and how failed exchanges map to errors.
 * answer builds a handler that returns one fixed body and status for every request.
 */
#include <gtest/gtest.h>

#include "agent/client.h"
#include "http_test_server.h"

namespace {

using namespace tarvintel_core;
using namespace tarvintel_core::agent;
using tarvintel_test::HttpTestRequest;
using tarvintel_test::HttpTestServer;

HttpTestServer::Handler answer(const std::string& body, int status = 200) {
    return [=](const HttpTestRequest&) { return HttpTestServer::response(status, "X", body); };
}

// The session points at the server's root URL and uses a fixed token that the tests look for in
// the header.
AgentSession session_for(const HttpTestServer& server) { return {server.url(""), "feedc0de"}; }

TEST(AgentRequests, EveryRouteCarriesTheToken) {
    HttpTestServer server(answer(R"({"ok":true,"apps":[{"package":"com.a"}]})"));
    const auto apps = list_apps(session_for(server));
    ASSERT_TRUE(apps.ok()) << apps.error().fmt();
    EXPECT_EQ(apps->size(), 1u);
    ASSERT_TRUE(health(session_for(server)).ok());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/apps");
    EXPECT_EQ(requests[1].target, "/health");
    // Both the list route and the health route carry the session token under kTokenHeader.
    for (const auto& request : requests) EXPECT_EQ(request.header(kTokenHeader), "feedc0de");
}

TEST(AgentRequests, DetailsPercentEncodeThePackageName) {
    HttpTestServer server(answer(R"({"ok":true,"package":"a&b c"})"));
    const auto details = app_details(session_for(server), "a&b c/é");
    ASSERT_TRUE(details.ok()) << details.error().fmt();
    // Reserved characters, the space, the slash and each UTF-8 byte of the non-ASCII character are
    // percent-encoded with uppercase hex.
    EXPECT_EQ(server.requests().at(0).target, "/api/apps/details?pkg=a%26b%20c%2F%C3%A9");
}

TEST(AgentRequests, PermissionChangePostsJson) {
    HttpTestServer server(answer(R"({"ok":true,"output":""})"));
    const auto output = set_permission(session_for(server), "com.a", "android.permission.CAMERA", true);
    ASSERT_TRUE(output.ok()) << output.error().fmt();
    EXPECT_EQ(*output, "");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/apps/permissions");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The body is compact JSON, with grant written as a boolean literal.
    EXPECT_EQ(request.body, R"({"pkg":"com.a","perm":"android.permission.CAMERA","grant":true})");
}

TEST(AgentRequests, ExchangeFailuresAreAgentUnavailable) {
    // A 200 answer with ok false becomes AgentUnavailable carrying only the agent's error text.
    HttpTestServer refusing(answer(R"({"ok":false,"error":"未授权"})"));
    EXPECT_EQ(list_apps(session_for(refusing)).error(), CoreError::agent_unavailable("未授权"));

    // A 500 status is also AgentUnavailable, with the status number in the detail.
    HttpTestServer failing(answer("{}", 500));
    const auto status = list_apps(session_for(failing));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), CoreError::Kind::AgentUnavailable);
    EXPECT_NE(status.error().detail().find("500"), std::string::npos);

    std::string closed_url;
    {
        HttpTestServer gone(answer("{}"));
        closed_url = gone.url("");
    }
    const auto refused = health({closed_url, "t"});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind(), CoreError::Kind::AgentUnavailable);
}

}  // namespace
