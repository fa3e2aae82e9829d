#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/http_client.h"

namespace tarvintel_core {

// What the update document says about the current desktop release.
struct UpdateInfo {
    uint32_t version_code = 0;
    std::string release_note;
    std::string download_url;

    bool operator==(const UpdateInfo&) const = default;
};

// The update document's address, fixed when the program is built.
std::string default_update_url();

// Fetches and reads the update document. Every failure is a parse error
// whose text says what went wrong.
Result<UpdateInfo> check_update(const std::string& url);

// The building blocks of check_update.
CoreError map_update_http_error(const http::HttpError& error);

// The three strings of the document's `data` object.
struct UpdateFields {
    std::string version_code;
    std::string release_note;
    std::string download_url;
};

// One read of the first JSON value of the text: nullopt when the text is not
// a readable document; an empty inner optional when `data` is missing or null.
std::optional<std::optional<UpdateFields>> parse_update_json(std::string_view text);

// The strict read, then the read of the cleaned text; then the field checks.
std::optional<UpdateInfo> parse_update_lenient(std::string_view text);

// Replaces every control character inside JSON strings by a space.
std::string clean_json_strings(std::string_view text);

// An optional "+", then decimal digits, at most 4294967295.
std::optional<uint32_t> parse_version_code(std::string_view text);

}  // namespace tarvintel_core
