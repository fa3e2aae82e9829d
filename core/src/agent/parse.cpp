/*
 * Turns the device agent's JSON answer bodies into the records of agent/records.h, and builds the
 * permission request body and decodes icons. Each public parser runs inside read_guarded and calls
 * read_answer, which parses the body and then applies the ok/error envelope test. Fields are then
 * pulled with lenient accessors: a missing or wrongly typed member yields an empty string, none,
 * false or an empty list rather than an error. So a read fails only on malformed JSON, an ok of
 * false or a thrown exception.
 */
#include "agent/parse.h"

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/exception_text.h"
#include "base/unicode.h"

namespace tarvintel_core::agent {
namespace {

using nlohmann::json;

// Catches everything, so any failure of nlohmann's parser, including trailing text after the
// value, becomes a Parse error carrying the exception's text.
Result<json> parse_json(std::string_view body) {
    try {
        return json::parse(body);
    } catch (...) {  // a number out of range (1e400) as well as a syntax error
        return CoreError::parse("助手响应不是合法 JSON: " + current_exception_text());
    }
}

// Runs one answer's reader so that nothing it throws leaves it.
template <class Read>
auto read_guarded(Read read) -> decltype(read()) {
    // Keeps the reader's own Result type, so a thrown exception comes back as a Parse error of
    // that type instead of escaping the public parser.
    try {
        return read();
    } catch (...) {
        return CoreError::parse("读取助手响应失败: " + current_exception_text());
    }
}

// The envelope test: an answer without a boolean "ok", or with ok true, passes.
Result<void> check_response(const json& answer) {
    // A non-object answer such as [1] passes; the accessors then find no members, so parse_health
    // yields api 0 and no device fields.
    if (!answer.is_object()) return {};
    const auto ok = answer.find("ok");
    // Only a real boolean false fails: a string "false" or a number 0 counts as no verdict.
    if (ok == answer.end() || !ok->is_boolean() || ok->get<bool>()) return {};
    const auto error = answer.find("error");
    if (error != answer.end() && error->is_string()) return CoreError::agent_unavailable(error->get<std::string>());
    // A missing or non-string error member gives this fixed message instead.
    return CoreError::agent_unavailable("未知错误");
}

Result<json> read_answer(std::string_view body) {
    auto answer = parse_json(body);
    if (!answer) return answer.error();
    if (auto checked = check_response(*answer); !checked) return checked.error();
    return answer;
}

// Returns a pointer into `object`, valid only while it lives; null both for a missing key and for
// a non-object.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A missing or non-string member gives an empty string; nothing here makes the key mandatory.
std::string required_text(const json& object, const char* key) {
    const json* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// An empty string counts as absent: {"label":""} gives none.
std::optional<std::string> optional_text(const json& object, const char* key) {
    std::string text = required_text(object, key);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<uint64_t> optional_u64(const json& object, const char* key) {
    const json* value = member(object, key);
    // A negative or fractional number, such as -1 or 3.0, is not stored as unsigned by nlohmann
    // and so gives none.
    if (!value || !value->is_number_unsigned()) return std::nullopt;
    return value->get<uint64_t>();
}

std::optional<uint32_t> optional_u32(const json& object, const char* key) {
    const auto wide = optional_u64(object, key);
    if (!wide) return std::nullopt;
    // Values above 2^32-1 keep only their low 32 bits: 4294967297 becomes 1.
    return static_cast<uint32_t>(*wide);
}

bool flag(const json& object, const char* key) {
    const json* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// The elements of an array member; none when it is missing or no array.
std::vector<json> elements(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value || !value->is_array()) return {};
    return value->get<std::vector<json>>();
}

AgentApp parse_app(const json& item) {
    AgentApp app;
    app.package = required_text(item, "package");
    app.label = optional_text(item, "label");
    app.version_name = optional_text(item, "versionName");
    app.version_code = optional_u64(item, "versionCode");
    app.is_system = flag(item, "isSystem");
    app.icon = optional_text(item, "icon");
    return app;
}

std::vector<apps::PermissionState> parse_permissions(const json& details) {
    std::vector<apps::PermissionState> permissions;
    for (const json& item : elements(details, "permissions")) {
        // An item that is not an object still adds an entry, with an empty name and both flags
        // false.
        permissions.push_back({required_text(item, "name"), flag(item, "granted"), flag(item, "runtime")});
    }
    return permissions;
}

}  // namespace

Result<AgentHealth> parse_health(std::string_view body) {
    return read_guarded([body]() -> Result<AgentHealth> {
        auto answer = read_answer(body);
        if (!answer) return answer.error();
        AgentHealth health;
        // An answer without a usable api reads as 0 instead of failing.
        health.api = optional_u32(*answer, "api").value_or(0);
        // A device that is not an object passes this test, but the accessors then find nothing in
        // it.
        if (const json* device = member(*answer, "device")) {
            health.model = optional_text(*device, "model");
            health.release = optional_text(*device, "release");
            health.sdk = optional_u32(*device, "sdk");
        }
        return health;
    });
}

Result<std::vector<AgentApp>> parse_apps(std::string_view body) {
    return read_guarded([body]() -> Result<std::vector<AgentApp>> {
        auto answer = read_answer(body);
        if (!answer) return answer.error();
        std::vector<AgentApp> apps;
        for (const json& item : elements(*answer, "apps")) apps.push_back(parse_app(item));
        return apps;
    });
}

Result<AgentAppDetails> parse_app_details(std::string_view body) {
    return read_guarded([body]() -> Result<AgentAppDetails> {
        auto answer = read_answer(body);
        if (!answer) return answer.error();
        AgentAppDetails details;
        details.package = required_text(*answer, "package");
        details.version_name = optional_text(*answer, "versionName");
        details.version_code = optional_u64(*answer, "versionCode");
        details.uid = optional_u32(*answer, "uid");
        details.permissions = parse_permissions(*answer);
        return details;
    });
}

Result<std::string> parse_permission_output(std::string_view body) {
    return read_guarded([body]() -> Result<std::string> {
        auto answer = read_answer(body);
        if (!answer) return answer.error();
        return required_text(*answer, "output");
    });
}

std::string permission_request(const std::string& package, const std::string& permission, bool grant) {
    nlohmann::ordered_json request;
    request["pkg"] = package;
    request["perm"] = permission;
    request["grant"] = grant;
    // Compact output with keys in insertion order (pkg, perm, grant) and non-ASCII left unescaped;
    // invalid UTF-8 is replaced by U+FFFD so that dump does not throw.
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> decode_icon(std::string_view icon_text) {
    std::string_view text = unicode::trim(icon_text);
    constexpr std::string_view kMarker = "base64,";
    // Drops everything up to and including the first "base64,", so a data URL and plain Base64
    // both reach the decoder bare.
    if (const size_t at = text.find(kMarker); at != std::string_view::npos) text.remove_prefix(at + kMarker.size());
    std::string compact;
    for (const std::string_view word : unicode::split_white_space(text)) compact += word;
    if (compact.empty()) return std::nullopt;
    // Inner whitespace such as wrapped lines is removed first: " data:image/png;base64,TQ==\n"
    // becomes "TQ==" and decodes to "M"; anything base64::decode rejects gives none.
    return base64::decode(compact);
}

}  // namespace tarvintel_core::agent
