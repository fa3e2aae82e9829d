/*
 * Fetches an update description over HTTP and extracts its version code, release note and download
 * URL. check_update gets the body and passes it to parse_update_lenient. That function reads the
 * JSON through UpdateDocumentReader's SAX events and, if the read fails, tries once more after
 * clean_json_strings has replaced control characters inside strings. The reader accepts an object
 * envelope whose `data` member is an object or null, with the three known fields as strings, each
 * given at most once; every other member is skipped at any depth. Failures become CoreError::parse
 * values that carry the status, the transport message, or an excerpt of the body.
 */
#include "net/update_check.h"

#include <nlohmann/json.hpp>

#include <array>
#include <vector>

#include "base/json_numbers.h"
#include "base/text.h"
#include "base/unicode.h"

#ifndef TARVINTEL_UPDATE_URL
#define TARVINTEL_UPDATE_URL "https://updates.invalid/app.json"
#endif

namespace tarvintel_core {
namespace {

using json = nlohmann::json;

// Reads the envelope and its `data` strings straight from the parser's
// events, so that a member given twice and a member of the wrong type are
// caught (a DOM read keeps the last duplicate silently).
class UpdateDocumentReader : public nlohmann::json_sax<json> {
public:
    bool failed() const { return failed_; }
    bool data_present() const { return data_present_; }
    const UpdateFields& fields() const { return fields_; }

    bool null() override { return scalar(Scalar::Null); }
    bool boolean(bool) override { return scalar(Scalar::Other); }
    bool number_integer(number_integer_t) override { return scalar(Scalar::Other); }
    bool number_unsigned(number_unsigned_t) override { return scalar(Scalar::Other); }
    bool number_float(number_float_t, const string_t&) override { return scalar(Scalar::Other); }
    bool binary(binary_t&) override { return scalar(Scalar::Other); }

    // field_ was set by the current_slot call just before. A string in any slot other than a field
    // or a skipped member, such as the root or `data` itself, fails the parse.
    bool string(string_t& value) override {
        const Slot slot = current_slot();
        if (slot == Slot::Field) {
            *field_ = value;
            return true;
        }
        return slot == Slot::Ignored || fail();
    }

    // Nested objects inside skipped members get an Ignored frame so their keys never count as
    // envelope or data keys. An object where a field string is expected fails.
    bool start_object(std::size_t) override {
        switch (current_slot()) {
        case Slot::Root: frames_.push_back({Frame::Envelope, {}}); return true;
        case Slot::Data:
            data_present_ = true;
            frames_.push_back({Frame::Data, {}});
            return true;
        case Slot::Ignored: frames_.push_back({Frame::Ignored, {}}); return true;
        case Slot::Field: return fail();
        }
        return fail();
    }

    // The key is stored so that the next value's slot can be known. A repeated `data` in the
    // envelope or a repeated field name inside `data` fails through first_time.
    bool key(string_t& name) override {
        Level& level = frames_.back();
        level.key = name;
        if (level.frame == Frame::Envelope && name == "data") return first_time(seen_data_);
        if (level.frame == Frame::Data) {
            for (size_t i = 0; i < kFieldNames.size(); ++i) {
                if (name == kFieldNames[i]) return first_time(seen_fields_[i]);
            }
        }
        return true;
    }

    bool end_object() override {
        frames_.pop_back();
        return true;
    }

    // Arrays are allowed only inside skipped members. A root array, a `data` array or an array
    // field fails.
    bool start_array(std::size_t) override {
        if (current_slot() != Slot::Ignored) return fail();
        frames_.push_back({Frame::Ignored, {}});
        return true;
    }

    bool end_array() override {
        frames_.pop_back();
        return true;
    }

    // Returning false stops the parse, so sax_parse reports the document as incomplete.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return fail(); }

private:
    enum class Frame { Envelope, Data, Ignored };
    enum class Slot { Root, Data, Field, Ignored };
    enum class Scalar { Null, Other };
    struct Level {
        Frame frame;
        std::string key;
    };
    // The order here must match the targets array in current_slot and the indexes of seen_fields_.
    static constexpr std::array<std::string_view, 3> kFieldNames = {"windowVersionCode", "windowreleaseNote",
                                                                    "windowdownloadUrl"};

    // Where the value about to be read goes.
    Slot current_slot() {
        // With no frame open, the value is the document itself.
        if (frames_.empty()) return Slot::Root;
        const Level& level = frames_.back();
        if (level.frame == Frame::Envelope && level.key == "data") return Slot::Data;
        if (level.frame == Frame::Data) {
            // Besides choosing the slot, this points field_ at the member that string() will fill.
            std::string* targets[] = {&fields_.version_code, &fields_.release_note, &fields_.download_url};
            for (size_t i = 0; i < kFieldNames.size(); ++i) {
                if (level.key == kFieldNames[i]) {
                    field_ = targets[i];
                    return Slot::Field;
                }
            }
        }
        return Slot::Ignored;
    }

    bool scalar(Scalar kind) {
        const Slot slot = current_slot();
        if (slot == Slot::Ignored) return true;
        if (slot == Slot::Data && kind == Scalar::Null) return true;  // same as a missing `data`
        return fail();
    }

    bool first_time(bool& seen) {
        if (seen) return fail();
        seen = true;
        return true;
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    std::vector<Level> frames_;
    UpdateFields fields_;
    std::string* field_ = nullptr;
    bool seen_data_ = false;
    std::array<bool, 3> seen_fields_ = {false, false, false};
    bool data_present_ = false;
    bool failed_ = false;
};

// Replaces only the first "{}". The template must contain one, and every caller here passes one.
std::string fill(std::string_view template_text, const std::string& value) {
    std::string out(template_text);
    out.replace(out.find("{}"), 2, value);
    return out;
}

// Gives the body's length in characters together with its first 120 and last 200 characters, so
// the error shows what the server actually sent.
CoreError missing_version_error(std::string_view body) {
    return CoreError::parse("接口返回缺少有效的 windowVersionCode（共 " + std::to_string(unicode::char_count(body)) +
                            " 字符）；头：" + std::string(unicode::first_chars(body, 120)) + "；尾：" +
                            std::string(unicode::last_chars(body, 200)));
}

}  // namespace

std::string default_update_url() { return TARVINTEL_UPDATE_URL; }

// A status failure reports the HTTP code; any other failure reports the client's message.
CoreError map_update_http_error(const http::HttpError& error) {
    if (error.is_status()) return CoreError::parse(fill("接口返回 HTTP 状态码 {}", std::to_string(error.status)));
    return CoreError::parse(fill("请求版本接口失败: {}", error.message));
}

// Returns three outcomes. The outer nullopt means the text is unreadable or breaks the reader's
// rules. The inner nullopt means `data` is missing or null, as in {"data":null}. Otherwise it
// returns the fields, and any field left out stays an empty string, e.g.
// {"data":{"windowVersionCode":"12"}} gives version "12" and empty note and URL.
std::optional<std::optional<UpdateFields>> parse_update_json(std::string_view text) {
    // A number beyond a double's range fails the whole parse, also in a member that is ignored.
    const std::optional<std::string> capped = json_numbers::cap_huge_numbers(text);
    // text now views *capped, which stays alive until the function returns.
    if (capped) text = *capped;
    UpdateDocumentReader reader;
    bool complete = false;
    try {
        // With strict false, text after the first complete JSON value is not required to be
        // absent.
        complete = json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json,
                                   /*strict=*/false);
    } catch (...) {
        return std::nullopt;  // whatever the reader throws, the document is unreadable
    }
    if (!complete || reader.failed()) return std::nullopt;
    if (!reader.data_present()) return std::optional<UpdateFields>();
    return std::optional<UpdateFields>(reader.fields());
}

// Replaces raw bytes below 0x20 inside string literals with spaces and leaves everything outside
// strings untouched, e.g. a quoted a, newline, b becomes "a b". The character after a backslash is
// copied unchanged, so an escaped quote does not end the string.
std::string clean_json_strings(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    bool after_backslash = false;
    for (const char c : text) {
        if (!in_string) {
            if (c == '"') in_string = true;
            out += c;
        } else if (after_backslash) {
            after_backslash = false;
            out += c;
        } else if (c == '"') {
            in_string = false;
            out += c;
        } else if (c == '\\') {
            after_backslash = true;
            out += c;
        } else {
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

// Trims, then accepts one optional leading '+' followed only by digits. " +42 " gives 42, while
// "-1", "" and "4294967296" give nullopt. The check after each digit keeps value at or below
// UINT32_MAX before the next multiply, so the 64-bit arithmetic cannot overflow.
std::optional<uint32_t> parse_version_code(std::string_view text) {
    std::string_view digits = unicode::trim(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::optional<UpdateInfo> parse_update_lenient(std::string_view text) {
    auto document = parse_update_json(text);
    // The cleaned text is tried only when the raw text could not be read at all.
    if (!document) document = parse_update_json(clean_json_strings(text));
    // A missing or null `data` ends here. A missing version field leaves an empty string, which
    // parse_version_code rejects.
    if (!document || !*document) return std::nullopt;
    const UpdateFields& fields = **document;
    const auto version = parse_version_code(fields.version_code);
    if (!version) return std::nullopt;
    return UpdateInfo{*version, std::string(unicode::trim(fields.release_note)),
                      std::string(unicode::trim(fields.download_url))};
}

Result<UpdateInfo> check_update(const std::string& url) {
    http::HttpResult result = http::http_get(url);
    if (!result) return map_update_http_error(result.error());
    const http::HttpResponse& response = result.value();
    // A completed request with a status outside 2xx is also an error.
    if (response.status < 200 || response.status > 299) {
        return CoreError::parse(fill("接口返回 HTTP {}", std::to_string(response.status)));
    }
    const std::string body = text::lenient_utf8(response.body);
    auto info = parse_update_lenient(body);
    // Every parse failure, a missing `data` and an invalid version code all lead to the same
    // error, which quotes the body.
    if (!info) return missing_version_error(body);
    return *info;
}

}  // namespace tarvintel_core
