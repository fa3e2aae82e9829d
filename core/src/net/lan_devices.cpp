/*
 * Reads a LAN device list from an HTTP endpoint and turns it into LanApiDevice entries.
 * fetch_lan_devices gets the body with http_get, maps transport and status failures to parse
 * errors, and passes the body text to parse_lan_devices. That function parses the JSON and hands
 * the document to read_document, which accepts an array or an object's data array, and read_items,
 * which picks an address and a label from each item. Every failure along this path is reported as
 * CoreError::parse.
 */
#include "net/lan_devices.h"

#include <arpa/inet.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/exception_text.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core {
namespace {

using json = nlohmann::json;

constexpr int kDefaultAdbPort = 5555;

// Replaces the first "{}" in template_text with value; every template passed here holds one.
std::string fill(std::string_view template_text, const std::string& value) {
    std::string out(template_text);
    out.replace(out.find("{}"), 2, value);
    return out;
}

// The first of the members whose value is a string not empty after trimming.
std::optional<std::string> first_text_member(const json& item, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const auto member = item.find(name);
        if (member == item.end() || !member->is_string()) continue;
        // A whitespace-only value counts as missing, so the next name in the list is tried.
        const std::string_view trimmed = unicode::trim(member->get_ref<const std::string&>());
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::nullopt;
}

std::vector<LanApiDevice> read_items(const json& items) {
    std::vector<LanApiDevice> devices;
    for (const json& item : items) {
        // Entries that are not objects, such as strings or numbers, are skipped rather than
        // failing the whole list.
        if (!item.is_object()) continue;
        auto address = first_text_member(item, {"drive_ip", "ip", "addr"});
        if (!address) continue;
        auto label = first_text_member(item, {"title", "name"});
        devices.push_back({label ? std::move(*label) : *address, std::move(*address)});
    }
    return devices;
}

Result<std::vector<LanApiDevice>> read_document(const json& document) {
    if (document.is_array()) return read_items(document);
    if (document.is_object()) {
        const auto data = document.find("data");
        // An object without data, or whose data is not an array, is an error rather than an empty
        // list.
        if (data == document.end() || !data->is_array()) {
            return CoreError::parse("接口返回 JSON 既不是数组，也不含 data 数组");
        }
        return read_items(*data);
    }
    return CoreError::parse("接口返回 JSON 顶层既不是数组也不是对象");
}

bool is_unusable_ipv4(const in_addr& address) {
    const uint32_t host_order = ntohl(address.s_addr);
    return host_order == 0 || (host_order >> 24) == 127;
}

bool is_unusable_ipv6(const in6_addr& address) {
    return IN6_IS_ADDR_UNSPECIFIED(&address) || IN6_IS_ADDR_LOOPBACK(&address);
}

}  // namespace

bool LanApiDevice::has_usable_address() const {
    const std::string trimmed(unicode::trim(address));
    in_addr v4{};
    // IPv4 is tried first; text with a port, brackets or a host name parses as neither and gives
    // false.
    if (inet_pton(AF_INET, trimmed.c_str(), &v4) == 1) return !is_unusable_ipv4(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, trimmed.c_str(), &v6) == 1) return !is_unusable_ipv6(v6);
    return false;
}

std::string with_default_port(std::string_view address) {
    const std::string trimmed(unicode::trim(address));
    if (trimmed.find(':') != std::string::npos) return trimmed;
    return trimmed + ":" + std::to_string(kDefaultAdbPort);
}

CoreError map_lan_http_error(const http::HttpError& error) {
    // Status failures show only the number; every other failure shows the client's message.
    if (error.is_status()) return CoreError::parse(fill("接口返回 HTTP 状态码 {}", std::to_string(error.status)));
    return CoreError::parse(fill("请求接口失败: {}", error.message));
}

Result<std::vector<LanApiDevice>> parse_lan_devices(std::string_view text) {
    // Not only a syntax error ends here: the reader also throws for a number
    // out of range (1e400), and anything may run out of memory.
    try {
        return read_document(json::parse(text));
    } catch (...) {
        return CoreError::parse(fill("接口返回不是合法 JSON: {}", current_exception_text()));
    }
}

Result<std::vector<LanApiDevice>> fetch_lan_devices(const std::string& url) {
    http::HttpResult result = http::http_get(url);
    if (!result) return map_lan_http_error(result.error());
    const http::HttpResponse& response = result.value();
    // http_get already fails on 400 and above, so this catches 1xx and 3xx answers, such as a
    // redirect that was not followed.
    if (response.status < 200 || response.status > 299) {
        return CoreError::parse(fill("接口返回 HTTP {}", std::to_string(response.status)));
    }
    return parse_lan_devices(text::lenient_utf8(response.body));
}

}  // namespace tarvintel_core
