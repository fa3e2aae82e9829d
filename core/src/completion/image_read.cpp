/*
 * Reads library image records through a cursor that never moves past the end of the image. Counts
 * and text lengths are LEB128 numbers, and each count is accepted only if that many records of the
 * smallest size still fit. skip_node only checks a node tree and refuses depth beyond
 * kImageMaxNodeDepth, while read_node copies the tree into SpecNode and SpecOption objects.
 */
#include "completion/image.h"

namespace tarvintel_core::specs {
namespace {

constexpr size_t kLongestCount = 10;  // LEB128 bytes of a 64-bit number

}  // namespace

bool ImageCursor::magic() {
    if (static_cast<size_t>(end_ - at_) < kImageMagic.size()) return false;
    if (std::string_view(at_, kImageMagic.size()) != kImageMagic) return false;
    at_ += kImageMagic.size();
    return true;
}

bool ImageCursor::count(size_t& n, size_t smallest) {
    n = 0;
    for (size_t i = 0; i < kLongestCount && at_ != end_; ++i) {
        const auto byte = static_cast<unsigned char>(*at_++);
        // Seven bits per byte, low group first; for example, 0x96 0x01 gives 0x16 | 1 << 7 = 150.
        // More than ten bytes, or reaching the end of the image, fails.
        n |= static_cast<size_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) return n <= static_cast<size_t>(end_ - at_) / smallest;
    }
    return false;
}

bool ImageCursor::text(std::string_view& out) {
    size_t length = 0;
    // With a smallest size of one, the length can never exceed the bytes left, so the view stays
    // inside the image.
    if (!count(length, 1)) return false;
    out = std::string_view(at_, length);
    at_ += length;
    return true;
}

bool ImageCursor::skip_node(size_t depth) {
    std::string_view name;
    std::string_view description;
    if (depth > kImageMaxNodeDepth || !text(name) || !text(description)) return false;
    size_t subcommands = 0;
    if (!count(subcommands, kImageSmallestNode)) return false;
    for (size_t i = 0; i < subcommands; ++i) {
        if (!skip_node(depth + 1)) return false;
    }
    size_t options = 0;
    if (!count(options, kImageSmallestOption)) return false;
    for (size_t i = 0; i < options; ++i) {
        if (!skip_option()) return false;
    }
    return true;
}

bool ImageCursor::skip_option() {
    size_t names = 0;
    // An option with no names is rejected here, as the layout requires at least one.
    if (!count(names, 1) || names == 0) return false;
    std::string_view text_here;
    for (size_t i = 0; i < names; ++i) {
        if (!text(text_here)) return false;
    }
    return text(text_here);
}

bool ImageCursor::read_node(SpecNode& node) {
    std::string_view name;
    std::string_view description;
    if (!text(name) || !text(description)) return false;
    node.name.assign(name);
    node.description.assign(description);
    size_t subcommands = 0;
    if (!count(subcommands, kImageSmallestNode)) return false;
    // This resize is bounded by the count check, which has already proved that this many smallest
    // nodes fit in the remaining bytes.
    node.subcommands.resize(subcommands);
    for (SpecNode& sub : node.subcommands) {
        if (!read_node(sub)) return false;
    }
    size_t options = 0;
    if (!count(options, kImageSmallestOption)) return false;
    node.options.resize(options);
    for (SpecOption& option : node.options) {
        if (!read_option(option)) return false;
    }
    return true;
}

bool ImageCursor::read_option(SpecOption& option) {
    size_t names = 0;
    if (!count(names, 1)) return false;
    option.names.resize(names);
    std::string_view text_here;
    for (std::string& name : option.names) {
        if (!text(text_here)) return false;
        name.assign(text_here);
    }
    if (!text(text_here)) return false;
    option.description.assign(text_here);
    return true;
}

}  // namespace tarvintel_core::specs
