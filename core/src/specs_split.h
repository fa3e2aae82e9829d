#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvintel_core::specs {

// One member of the library document's top-level object, as raw text.
struct LibraryMember {
    std::string_view raw_key;  // between the quotes, escapes not decoded
    std::string_view value;
};

// The members of a top-level JSON object, found by a quick scan that
// checks only the structure; none when the text is not such an object.
std::optional<std::vector<LibraryMember>> split_library_members(std::string_view text);

// The key text with its escapes decoded; none when they are malformed.
std::optional<std::string> decode_member_key(std::string_view raw_key);

}  // namespace tarvintel_core::specs
