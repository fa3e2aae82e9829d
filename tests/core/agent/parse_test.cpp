/*
 * Tests the parsers that turn an agent's JSON body into health, an app list, app details or
 * permission output. They share an envelope rule: only ok equal to the boolean false is a failure,
 * and a body that is not a single JSON value is a Parse error. Members that are absent or of the
 * wrong type fall back to empty or default values instead of failing. The icon decoder and base64
 * accept only well-formed input.
 */
#include "agent/parse.h"

#include <gtest/gtest.h>

#include "base/base64.h"

namespace {

using namespace tarvintel_core;
using namespace tarvintel_core::agent;

// ok must be the JSON boolean false to fail; a string "false", a missing ok and an array all pass.
// A missing or non-string error gives a fixed fallback text, while an empty string error stays
// empty.
TEST(AgentEnvelope, OkFalseFailsWithTheErrorTextAndAnythingElsePasses) {
    struct Case {
        const char* body;
        bool accepted;
        const char* error;
    };
    const Case cases[] = {
        {R"({"ok":true})", true, ""},
        {R"({})", true, ""},
        {R"({"ok":"false"})", true, ""},
        {R"([1,2])", true, ""},
        {R"({"ok":false})", false, "未知错误"},
        {R"({"ok":false,"error":7})", false, "未知错误"},
        {R"({"ok":false,"error":""})", false, ""},
        {R"({"ok":false,"error":"未授权"})", false, "未授权"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto health = parse_health(c.body);
        ASSERT_EQ(health.ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(health.error().kind(), CoreError::Kind::AgentUnavailable);
            EXPECT_EQ(health.error().detail(), c.error);
        }
    }
}

// Trailing text, a truncated object, an invalid UTF-8 byte inside a string and a number beyond a
// double's range all fail with the same message prefix. Whitespace around one value is accepted.
TEST(AgentEnvelope, AnswersThatAreNotOneJsonValueAreParseErrors) {
    for (const char* body : {"", "nope", R"({"ok":true} x)", R"({"ok":true)", "{\"ok\":true,\"s\":\"\xff\"}",
                             R"({"ok":true,"apps":[{"versionCode":1e400}]})"}) {
        SCOPED_TRACE(body);
        const auto apps = parse_apps(body);
        ASSERT_FALSE(apps.ok());
        EXPECT_EQ(apps.error().kind(), CoreError::Kind::Parse);
        EXPECT_EQ(apps.error().detail().rfind("助手响应不是合法 JSON: ", 0), 0u) << apps.error().detail();
    }
    EXPECT_TRUE(parse_apps(" \n{\"ok\":true}\n ").ok());
}

// Absent api and device members leave AgentHealth at its default.
TEST(AgentHealthAnswer, ReadsDeviceMembersAndToleratesTheirAbsence) {
    const auto bare = parse_health(R"({"ok":true})");
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(*bare, AgentHealth{});
    const auto full = parse_health(R"({"ok":true,"api":1,"device":{"model":"Box","release":"9","sdk":28}})");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(*full, (AgentHealth{1, "Box", "9", 28u}));
}

// A member of the wrong type, an empty label, a null, and a fractional or negative versionCode all
// become empty. A non-object item becomes a default entry rather than being skipped, so the list
// keeps all five.
TEST(AgentAppsAnswer, ReadsEveryItemByTheSharedRules) {
    const auto apps = parse_apps(R"({"ok":true,"apps":[
        {"package":"com.a","label":"甲","versionName":"1.0","versionCode":12,"isSystem":true,"icon":"QQ=="},
        {},
        {"package":5,"label":"","versionName":null,"versionCode":12.5,"isSystem":"true","icon":3},
        {"package":"com.b","versionCode":-1},
        7]})");
    ASSERT_TRUE(apps.ok());
    ASSERT_EQ(apps->size(), 5u);
    EXPECT_EQ((*apps)[0], (AgentApp{"com.a", "甲", "1.0", 12u, true, "QQ=="}));
    EXPECT_EQ((*apps)[1], AgentApp{});
    EXPECT_EQ((*apps)[2], AgentApp{});
    EXPECT_EQ((*apps)[3], (AgentApp{"com.b", {}, {}, {}, false, {}}));
    EXPECT_EQ((*apps)[4], AgentApp{});

    // A missing apps member, or one that is an object instead of an array, yields an empty list,
    // not an error.
    for (const char* body : {R"({"ok":true})", R"({"ok":true,"apps":{}})"}) {
        const auto none = parse_apps(body);
        ASSERT_TRUE(none.ok());
        EXPECT_TRUE(none->empty());
    }
}

// An empty versionName reads as absent, and a uid of -1 is dropped as absent.
TEST(AgentDetailsAnswer, ReadsPermissionsAndDropsAnAbsentUid) {
    const auto details = parse_app_details(R"({"ok":true,"package":"com.a","versionName":"","versionCode":7,
        "uid":-1,"permissions":[{"name":"android.permission.CAMERA","granted":true,"runtime":true},{}]})");
    ASSERT_TRUE(details.ok());
    EXPECT_EQ(details->package, "com.a");
    EXPECT_EQ(details->version_name, std::nullopt);
    EXPECT_EQ(details->version_code, 7u);
    EXPECT_EQ(details->uid, std::nullopt);
    ASSERT_EQ(details->permissions.size(), 2u);
    EXPECT_EQ(details->permissions[0], (apps::PermissionState{"android.permission.CAMERA", true, true}));
    EXPECT_EQ(details->permissions[1], apps::PermissionState{});

    // A 32-bit field keeps the low 32 bits.
    const auto wide = parse_app_details(R"({"uid":4294967301,"permissions":"x"})");
    ASSERT_TRUE(wide.ok());
    // 4294967301 is 2^32 + 5, so keeping the low 32 bits gives 5. A permissions value that is not
    // an array gives no permissions.
    EXPECT_EQ(wide->uid, 5u);
    EXPECT_TRUE(wide->permissions.empty());
}

// Non-ASCII text is written as is, and the quote is escaped. A non-string output member falls back
// to empty.
TEST(AgentPermissionChange, WritesTheBodyCompactlyAndReadsTheOutput) {
    EXPECT_EQ(permission_request("com.a", "android.permission.CAMERA", false),
              R"({"pkg":"com.a","perm":"android.permission.CAMERA","grant":false})");
    EXPECT_EQ(permission_request("中\"文", "p", true), R"({"pkg":"中\"文","perm":"p","grant":true})");
    EXPECT_EQ(parse_permission_output(R"({"ok":true,"output":"done"})").value(), "done");
    EXPECT_EQ(parse_permission_output(R"({"ok":true,"output":1})").value(), "");
    // On failure the agent's error text passes through unchanged, trailing space included.
    EXPECT_EQ(parse_permission_output(R"({"ok":false,"error":"pm 退出码 -1: "})").error().detail(), "pm 退出码 -1: ");
}

// Surrounding whitespace and a data URL prefix are stripped, and whitespace inside, including an
// ideographic space, is ignored. Blank text, a bare prefix, missing padding, a last character with
// leftover bits set, an invalid character and padding in the middle all give nullopt.
TEST(AgentIcon, DecodesPlainDataUrlAndBrokenBase64) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"UE5HIQ==", "PNG!"},
        {"  data:image/png;base64,UE5HIQ==\n", "PNG!"},
        {"UE5H\nIQ=\r\n=", "PNG!"},
        {"UE5H\u3000IQ==", "PNG!"},
        {" \n\t", std::nullopt},
        {"", std::nullopt},
        {"data:image/png;base64,", std::nullopt},
        {"UE5HIQ", std::nullopt},
        {"UE5HIR==", std::nullopt},
        {"UE5H*Q==", std::nullopt},
        {"UE==IQ==", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decode_icon(c.text), c.bytes);
    }
}

// Padding must be canonical: at most two '=' signs, only at the end, with the unused bits zero.
// "QUJ=" fails because its last character leaves a low bit set.
TEST(Base64, DecodesEveryPaddingLength) {
    EXPECT_EQ(base64::decode(""), "");
    EXPECT_EQ(base64::decode("QQ=="), "A");
    EXPECT_EQ(base64::decode("QUI="), "AB");
    EXPECT_EQ(base64::decode("QUJD"), "ABC");
    EXPECT_EQ(base64::decode("+/8="), "\xfb\xff");
    EXPECT_EQ(base64::decode("QUJ="), std::nullopt);
    EXPECT_EQ(base64::decode("Q==="), std::nullopt);
    EXPECT_EQ(base64::decode("QQ==QUJD"), std::nullopt);
}

}  // namespace
