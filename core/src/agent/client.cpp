/*
 * Talks HTTP/JSON to the device agent through the session's base URL, attaching the session token
 * as a header on every request. get and post_json turn any failure of the HTTP call into
 * agent_unavailable and otherwise hand the body on; parse_body stops on that error or passes the
 * body to the matching parser from agent/parse.h. A package name is percent-encoded before it goes
 * into a query. The agent's port comes from hashing the device serial.
 */
#include "agent/client.h"

#include "net/http_client.h"

namespace tarvintel_core::agent {
namespace {

http::Headers auth_headers(const AgentSession& session) { return {{kTokenHeader, session.token}}; }

Result<std::string> body_of(http::HttpResult result) {
    // Only the HTTP call's own error becomes agent_unavailable, keeping its message; a returned
    // body is passed on as received.
    if (!result) return CoreError::agent_unavailable(result.error().message);
    return std::move(result).value().body;
}

Result<std::string> get(const AgentSession& session, const std::string& route) {
    return body_of(http::http_get(session.base_url + route, auth_headers(session)));
}

Result<std::string> post_json(const AgentSession& session, const std::string& route, const std::string& json_text) {
    return body_of(http::http_post_json(session.base_url + route, json_text, auth_headers(session)));
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Percent-encodes every byte outside the unreserved set, so that a name
// holding "&", "#", "?" or a space stays one query value.
std::string query_value(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Unreserved bytes stay as they are; every other byte, UTF-8 bytes included, becomes %XY
        // in upper-case hex, so "a b&c" becomes "a%20b%26c".
        if (is_unreserved(c)) {
            out.push_back(ch);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

template <class T, class Parse>
Result<T> parse_body(Result<std::string> body, Parse parse) {
    if (!body) return body.error();
    return parse(*body);
}

}  // namespace

uint16_t port_for_serial(std::string_view serial) {
    // FNV-1a over the serial's bytes; the remainder modulo kPortCount is 0 to 100, so ports run
    // from 27183 to 27283, and two serials may share a port.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : serial) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<uint16_t>(kFirstPort + hash % kPortCount);
}

std::string base_url(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

Result<AgentHealth> health(const AgentSession& session) {
    return parse_body<AgentHealth>(get(session, "/health"), parse_health);
}

Result<std::vector<AgentApp>> list_apps(const AgentSession& session) {
    return parse_body<std::vector<AgentApp>>(get(session, "/api/apps"), parse_apps);
}

Result<AgentAppDetails> app_details(const AgentSession& session, const std::string& package) {
    // The package is percent-encoded so that it stays the single value of pkg.
    return parse_body<AgentAppDetails>(get(session, "/api/apps/details?pkg=" + query_value(package)),
                                       parse_app_details);
}

Result<std::string> set_permission(const AgentSession& session, const std::string& package,
                                   const std::string& permission, bool grant) {
    // The JSON body comes from permission_request; the reply text is read by
    // parse_permission_output.
    return parse_body<std::string>(
        post_json(session, "/api/apps/permissions", permission_request(package, permission, grant)),
        parse_permission_output);
}

}  // namespace tarvintel_core::agent
