/*
 * Tests update checking. First it checks the lenient parser on JSON documents whose version sits
 * at data.windowVersionCode, and the cleaner that replaces raw control characters inside JSON
 * strings. Then it runs check_update against a local HTTP test server and checks the Parse errors
 * it reports for bad statuses, a missing version, an oversized body and an unreachable host. The
 * missing-version text gives the body's length in characters plus a head and a tail. Bodies that
 * fail a strict read succeed on a second pass after cleaning.
 */
#include "net/update_check.h"

#include <gtest/gtest.h>

#include "http_test_server.h"

namespace {

using namespace tarvintel_core;
using tarvintel_test::HttpTestRequest;
using tarvintel_test::HttpTestServer;

// The version text is inserted as is, so a string version must carry its own quotes. extra adds
// further members inside data.
std::string document(const std::string& version, const std::string& extra = "") {
    return R"({"data":{"windowVersionCode":)" + version + extra + "}}";
}

struct LenientCase {
    const char* name;
    std::string text;
    std::optional<UpdateInfo> expected;
};

TEST(ParseUpdateLenient, ReadsOrRejectsDocuments) {
    // The version is accepted only as a JSON string holding an unsigned decimal that fits in 32
    // bits, with padding and a leading '+' allowed. Notes and URL are trimmed. Raw control
    // characters inside strings become spaces, while escapes are kept. Only the first document
    // counts. Duplicate keys reject the document, and out-of-range numbers matter only when they
    // are the version.
    const LenientCase cases[] = {
        {"padded version string", document(R"(" 105 ")"), UpdateInfo{105, "", ""}},
        {"plus sign", document(R"("+7")"), UpdateInfo{7, "", ""}},
        {"largest value", document(R"("4294967295")"), UpdateInfo{4294967295u, "", ""}},
        {"all fields trimmed",
         document(R"("3","windowreleaseNote":"  notes ","windowdownloadUrl":" https://x.invalid/a.zip ")"),
         UpdateInfo{3, "notes", "https://x.invalid/a.zip"}},
        {"raw line feed in a string is cleaned",
         document(R"("3","windowreleaseNote":"a)"
                  "\n"
                  R"(b")"),
         UpdateInfo{3, "a b", ""}},
        {"escaped line feed stays a line feed", document(R"("3","windowreleaseNote":"a\nb")"),
         UpdateInfo{3, "a\nb", ""}},
        {"escaped quote does not end the string while cleaning",
         document(R"("3","windowreleaseNote":"say \"hi\")"
                  "\t"
                  R"(x")"),
         UpdateInfo{3, "say \"hi\" x", ""}},
        {"extra members ignored",
         R"({"v":1,"data":{"windowVersionName":"1.2","force":true,"windowVersionCode":"9","n":{"a":[1]}}})",
         UpdateInfo{9, "", ""}},
        {"trailing text ignored", document(R"("9")") + " trailing {garbage", UpdateInfo{9, "", ""}},
        {"second document ignored", document(R"("9")") + document(R"("10")"), UpdateInfo{9, "", ""}},
        {"leading white space", "\n\t " + document(R"("9")"), UpdateInfo{9, "", ""}},
        {"number version", document("105"), std::nullopt},
        {"null version", document("null"), std::nullopt},
        {"number release note", document(R"("1","windowreleaseNote":5)"), std::nullopt},
        {"empty version", document(R"("")"), std::nullopt},
        {"negative version", document(R"("-1")"), std::nullopt},
        {"fraction", document(R"("1.5")"), std::nullopt},
        {"overflow", document(R"("4294967296")"), std::nullopt},
        {"no data", R"({"code":0})", std::nullopt},
        {"null data", R"({"data":null})", std::nullopt},
        {"missing version", R"({"data":{}})", std::nullopt},
        {"duplicate version", R"({"data":{"windowVersionCode":"1","windowVersionCode":"2"}})", std::nullopt},
        {"duplicate data", R"({"data":{"windowVersionCode":"1"},"data":{"windowVersionCode":"2"}})", std::nullopt},
        {"array at the top", R"([{"data":{"windowVersionCode":"1"}}])", std::nullopt},
        {"number out of range in an ignored member", R"({"x":1e400,"data":{"windowVersionCode":"1","n":[-2e999]}})",
         UpdateInfo{1, "", ""}},
        {"number out of range as the version", document("-1e400"), std::nullopt},
        {"empty text", "", std::nullopt},
        {"white space only", " \n ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_update_lenient(c.text), c.expected);
    }
}

TEST(ParseUpdateLenient, ControlCharactersOutsideStringsAreKept) {
    // \x01 lies outside any string and is kept. \x02 inside the key becomes a space. \x03 follows
    // a backslash inside the value and is left as it is.
    EXPECT_EQ(clean_json_strings("{\x01\"a\x02\":\"\\\x03\"}"), "{\x01\"a \":\"\\\x03\"}");
}

class CheckUpdate : public ::testing::Test {
protected:
    // emplace replaces any earlier server, so each loop case gets a fresh server, and check() uses
    // that server's URL.
    void serve(int status, const std::string& reason, const std::string& body) {
        server_.emplace([=](const HttpTestRequest&) { return HttpTestServer::response(status, reason, body); });
    }
    Result<UpdateInfo> check() { return check_update(server_->url("/app.json")); }
    std::optional<HttpTestServer> server_;
};

TEST_F(CheckUpdate, ReturnsTheDocumentsRelease) {
    serve(200, "OK", document(R"("106","windowreleaseNote":"修复","windowdownloadUrl":"https://d.invalid/x")"));
    auto result = check();
    ASSERT_TRUE(result.ok()) << result.error().fmt();
    EXPECT_EQ(*result, (UpdateInfo{106, "修复", "https://d.invalid/x"}));
    EXPECT_EQ(server_->requests().at(0).target, "/app.json");
}

TEST_F(CheckUpdate, StatusTexts) {
    struct Case {
        int status;
        const char* reason;
        const char* message;
    };
    // 4xx and 5xx share one wording and 302 has another. 204 counts as success, so its empty body
    // falls through to parsing and reports a missing version with length 0.
    const Case cases[] = {
        {404, "Not Found", "接口返回 HTTP 状态码 404"},
        {500, "Internal Server Error", "接口返回 HTTP 状态码 500"},
        {302, "Found", "接口返回 HTTP 302"},
        {204, "No Content", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        serve(c.status, c.reason, "");
        auto result = check();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind(), CoreError::Kind::Parse);
        if (c.message) EXPECT_EQ(result.error().detail(), c.message);
        else EXPECT_TRUE(result.error().detail().starts_with("接口返回缺少有效的 windowVersionCode（共 0 字符）"));
    }
}

TEST_F(CheckUpdate, MissingVersionMessageShowsLengthHeadAndTail) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    const std::string short_body(50, 'x');
    std::string long_body;
    // 400 characters: 200 three-byte "头" followed by 200 "t". The head is the first 120
    // characters, which is 360 bytes, and the tail is the last 200 characters, all "t". The
    // 50-character body is shorter than both limits, so head and tail are each the whole body.
    for (int i = 0; i < 400; ++i) long_body += i < 200 ? "头" : "t";
    const Case cases[] = {
        {"50 characters", short_body,
         "接口返回缺少有效的 windowVersionCode（共 50 字符）；头：" + short_body + "；尾：" + short_body},
        {"counts characters, not bytes", long_body,
         "接口返回缺少有效的 windowVersionCode（共 400 字符）；头：" + long_body.substr(0, 120 * 3) + "；尾：" +
             std::string(200, 't')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(200, "OK", c.body);
        auto result = check();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().detail(), c.expected);
    }
}

TEST_F(CheckUpdate, BodyWithRawControlCharactersIsReadOnTheSecondPass) {
    // The raw "\r\n" inside the note makes the strict read fail. The cleaning pass turns each of
    // the two characters into a space, which gives "line1  line2", and the trailing " tail" is
    // ignored.
    serve(200, "OK", "{\"data\":{\"windowVersionCode\":\"12\",\"windowreleaseNote\":\"line1\r\nline2\"}} tail");
    auto result = check();
    ASSERT_TRUE(result.ok()) << result.error().fmt();
    EXPECT_EQ(result->release_note, "line1  line2");
}

TEST_F(CheckUpdate, BodyOverTenMebibytesIsARequestFailure) {
    // A body one byte over the limit fails as a request failure, not as a parse failure.
    serve(200, "OK", std::string(http::kMaxBodyBytes + 1, ' '));
    auto result = check();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().detail().starts_with("请求版本接口失败: ")) << result.error().detail();
}

TEST(CheckUpdateOffline, UnreachableHostIsARequestFailureWithTheClientText) {
    uint16_t port;
    {
        // The server is destroyed at the end of this block, so its port refuses connections.
        HttpTestServer closed([](const HttpTestRequest&) { return std::optional<std::string>(); });
        port = closed.port();
    }
    auto result = check_update("http://127.0.0.1:" + std::to_string(port) + "/app.json");
    ASSERT_FALSE(result.ok());
    const std::string prefix = "请求版本接口失败: ";
    ASSERT_TRUE(result.error().detail().starts_with(prefix));
    // The detail must carry the HTTP client's own text after the prefix, not the prefix alone.
    EXPECT_GT(result.error().detail().size(), prefix.size());
}

TEST(CheckUpdateOffline, DefaultEndpointIsHttpsAppJson) {
    const std::string url = default_update_url();
    EXPECT_TRUE(url.starts_with("https://")) << url;
    EXPECT_TRUE(url.ends_with("/app.json")) << url;
}

}  // namespace
