/*
 * Cuts a top-level JSON object into its raw members without parsing their values, so each member
 * can be parsed apart. Only strings, braces, brackets and separators are tracked; a value that is
 * neither a string nor a container runs unchecked up to the next delimiter or space.
 * decode_member_key then turns a raw key, still holding its escapes, into its text.
 */
#include "specs_split.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tarvintel_core::specs {
namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    size_t pos() const { return pos_; }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }

    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t')) ++pos_;
    }

    bool take(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    // At an opening quote: moves past the closing one.
    bool skip_string() {
        ++pos_;
        for (;;) {
            const size_t quote = text_.find('"', pos_);
            if (quote == std::string_view::npos) return false;
            size_t backslashes = 0;
            while (quote - backslashes > pos_ && text_[quote - backslashes - 1] == '\\') ++backslashes;
            if (backslashes % 2 == 0) {
                pos_ = quote + 1;
                return true;
            }
            pos_ = quote + 1;
        }
    }

    bool skip_value() {
        const char c = peek();
        if (c == '"') return skip_string();
        if (c == '{' || c == '[') return skip_container();
        // Literals are not checked here; the member's own parse rejects a bad one.
        while (!at_end() && peek() != ',' && peek() != '}' && peek() != ']' && peek() != ' ' && peek() != '\n' &&
               peek() != '\r' && peek() != '\t') {
            ++pos_;
        }
        return true;
    }

private:
    bool skip_container() {
        // Braces and brackets share one depth, and the scan returns just after the one that closes
        // the opening container.
        int depth = 0;
        while (!at_end()) {
            const char c = text_[pos_];
            if (c == '"') {
                if (!skip_string()) return false;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            ++pos_;
            if (depth == 0) return true;
        }
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<LibraryMember>> split_library_members(std::string_view text) {
    Scanner scan(text);
    std::vector<LibraryMember> members;
    scan.skip_space();
    if (!scan.take('{')) return std::nullopt;
    scan.skip_space();
    if (!scan.take('}')) {
        for (;;) {
            if (scan.peek() != '"') return std::nullopt;
            const size_t key_start = scan.pos() + 1;
            if (!scan.skip_string()) return std::nullopt;
            // The key leaves out both quotes but keeps its escapes undecoded.
            const std::string_view key = text.substr(key_start, scan.pos() - 1 - key_start);
            scan.skip_space();
            if (!scan.take(':')) return std::nullopt;
            scan.skip_space();
            const size_t value_start = scan.pos();
            // An empty value, as in `"a": ,`, makes the whole split fail.
            if (!scan.skip_value() || scan.pos() == value_start) return std::nullopt;
            members.push_back({key, text.substr(value_start, scan.pos() - value_start)});
            scan.skip_space();
            if (scan.take('}')) break;
            if (!scan.take(',')) return std::nullopt;
            scan.skip_space();
        }
    }
    scan.skip_space();
    // Anything but whitespace after the closing brace rejects the whole text.
    if (!scan.at_end()) return std::nullopt;
    return members;
}

std::optional<std::string> decode_member_key(std::string_view raw_key) {
    // Keys of printable ASCII without a backslash are already their own text; any other key is
    // decoded by the JSON parser without exceptions, and a parse failure gives none.
    const bool plain = std::all_of(raw_key.begin(), raw_key.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x80 && c != '\\';
    });
    if (plain) return std::string(raw_key);
    const auto decoded = nlohmann::json::parse("\"" + std::string(raw_key) + "\"", nullptr, false);
    if (!decoded.is_string()) return std::nullopt;
    return decoded.get<std::string>();
}

}  // namespace tarvintel_core::specs
