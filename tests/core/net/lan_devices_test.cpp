/*
 * Checks the LAN device list client. parse_lan_devices reads a JSON array, or an object holding a
 * data array, into LanApiDevice {name, address} pairs. with_default_port and has_usable_address
 * prepare and screen an address. fetch_lan_devices joins an HTTP GET through the shared client
 * with the parser. Every failure is a CoreError whose detail text is compared either exactly or by
 * its fixed prefix.
 */
#include "net/lan_devices.h"

#include <gtest/gtest.h>

#include "http_test_server.h"

namespace {

using namespace tarvintel_core;
using tarvintel_test::HttpTestRequest;
using tarvintel_test::HttpTestServer;
using Devices = std::vector<LanApiDevice>;

TEST(ParseLanDevices, ReadsTheItemShapes) {
    struct Case {
        const char* name;
        const char* text;
        Devices expected;
    };
    // The address is the first non-empty, trimmed value among drive_ip, ip and addr. The label is
    // the first non-blank of title and name, falling back to the address. Skipped: items that are
    // not objects, items whose address fields are not strings, and items with no address at all. A
    // non-string name is ignored. Duplicates and ports are kept as given.
    const Case cases[] = {
        {"array with padded ip and name", R"([{"ip":"  192.168.1.20 ","name":"Hall"}])", {{"Hall", "192.168.1.20"}}},
        {"data array, empty drive_ip falls back to ip and labels with it",
         R"({"data":[{"drive_ip":"","ip":"10.0.0.7"}]})",
         {{"10.0.0.7", "10.0.0.7"}}},
        {"drive_ip before ip before addr",
         R"([{"addr":"3","ip":"2","drive_ip":"1"},{"addr":"4"}])",
         {{"1", "1"}, {"4", "4"}}},
        {"title before name, blank title skipped",
         R"([{"ip":"1","title":"T","name":"N"},{"ip":"2","title":" ","name":"N"}])",
         {{"T", "1"}, {"N", "2"}}},
        {"number ip and string item skipped",
         R"([{"ip":5},"10.0.0.1",{"ip":"10.0.0.2","name":7}])",
         {{"10.0.0.2", "10.0.0.2"}}},
        {"item without address skipped", R"([{"name":"x"},{}])", {}},
        {"no de-duplication, port kept",
         R"([{"ip":"1.2.3.4:6000"},{"ip":"1.2.3.4:6000"}])",
         {{"1.2.3.4:6000", "1.2.3.4:6000"}, {"1.2.3.4:6000", "1.2.3.4:6000"}}},
        {"white space around the value", " \n [] \t", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parse_lan_devices(c.text);
        ASSERT_TRUE(result.ok()) << result.error().fmt();
        EXPECT_EQ(*result, c.expected);
    }
}

TEST(ParseLanDevices, RejectsDocumentsOfTheWrongShape) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Both cases are Parse errors with different texts: one for an object with no array under
    // data, one for a top level that is neither array nor object.
    const Case cases[] = {
        {R"({"list":[]})", "接口返回 JSON 既不是数组，也不含 data 数组"},
        {R"({"data":{"ip":"1.2.3.4"}})", "接口返回 JSON 既不是数组，也不含 data 数组"},
        {"42", "接口返回 JSON 顶层既不是数组也不是对象"},
        {"\"x\"", "接口返回 JSON 顶层既不是数组也不是对象"},
        {"null", "接口返回 JSON 顶层既不是数组也不是对象"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = parse_lan_devices(c.text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind(), CoreError::Kind::Parse);
        EXPECT_EQ(result.error().detail(), c.message);
    }
}

TEST(ParseLanDevices, InvalidJsonAndTrailingTextCarryTheReadersText) {
    // Numbers the reader cannot hold throw range errors, not syntax errors.
    for (const char* text : {"[1,", "[] trailing", "", "{\"ip\":\"a\x01\"}", R"([{"ip":"192.168.1.5","port":1e400}])",
                             R"({"data":[{"ip":"1.2.3.4"}],"n":-1e400})"}) {
        SCOPED_TRACE(text);
        auto result = parse_lan_devices(text);
        ASSERT_FALSE(result.ok());
        const std::string prefix = "接口返回不是合法 JSON: ";
        ASSERT_TRUE(result.error().detail().starts_with(prefix)) << result.error().detail();
        EXPECT_GT(result.error().detail().size(), prefix.size());
    }
}

TEST(LanAddress, WithDefaultPort) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Port 5555 is added to a trimmed address that has no colon. An address with a colon, whether
    // IPv4 with a port or a bare IPv6 literal, is left as it is.
    for (const Case c :
         {Case{"192.168.1.5", "192.168.1.5:5555"}, Case{" 192.168.1.5 ", "192.168.1.5:5555"},
          Case{"192.168.1.5:6000", "192.168.1.5:6000"}, Case{"fe80::1", "fe80::1"}, Case{"box.lan", "box.lan:5555"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(with_default_port(c.in), c.out);
    }
}

TEST(LanAddress, HasUsableAddress) {
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"192.168.1.5", true},
        {" 192.168.1.5 ", true},
        {"fe80::1", true},
        {"10.0.0.1", true},
        {"127.0.0.1", false},
        {"127.8.9.10", false},
        {"0.0.0.0", false},
        {"::1", false},
        {"::", false},
        {"tv.local", false},
        {"192.168.1.5:5555", false},
        {"[fe80::1]", false},
        {"fe80::1%eth0", false},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ((LanApiDevice{"x", c.address}.has_usable_address()), c.usable);
    }
}

TEST(FetchLanDevices, StatusTextsAndSuccess) {
    struct Case {
        int status;
        const char* reason;
        const char* body;
        const char* message;
    };
    // A 200 body is parsed. 4xx and 5xx statuses are reported by their code. A 302, which the HTTP
    // client returns as a success, is still rejected, with a text of its own.
    const Case cases[] = {
        {200, "OK", R"({"data":[{"ip":"10.1.1.2","title":"A"}]})", nullptr},
        {404, "Not Found", "", "接口返回 HTTP 状态码 404"},
        {500, "Internal Server Error", "", "接口返回 HTTP 状态码 500"},
        {302, "Found", "", "接口返回 HTTP 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        HttpTestServer server(
            [&](const HttpTestRequest&) { return HttpTestServer::response(c.status, c.reason, c.body); });
        auto result = fetch_lan_devices(server.url("/index/ip"));
        if (c.message == nullptr) {
            ASSERT_TRUE(result.ok()) << result.error().fmt();
            EXPECT_EQ(*result, (Devices{{"A", "10.1.1.2"}}));
            // The URL's path reaches the server as the request target unchanged.
            EXPECT_EQ(server.requests().at(0).target, "/index/ip");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().detail(), c.message);
        }
    }
}

TEST(FetchLanDevices, RequestFailureAndOversizedBody) {
    // An oversized body and a refused connection on port 1 both fail in the client, so both get
    // the request-failure prefix instead of a status text.
    HttpTestServer big([](const HttpTestRequest&) {
        return HttpTestServer::response(200, "OK", std::string(tarvintel_core::http::kMaxBodyBytes + 1, ' '));
    });
    for (const std::string& url : {big.url("/"), std::string("http://127.0.0.1:1/")}) {
        SCOPED_TRACE(url);
        auto result = fetch_lan_devices(url);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().detail().starts_with("请求接口失败: ")) << result.error().detail();
    }
}

}  // namespace
