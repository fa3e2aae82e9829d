#pragma once

#include <string>
#include <string_view>

#include "completion/library.h"
#include "completion/tree.h"

// The library in a compact binary form, written at build time from the JSON
// document and linked into the program as it is, so that loading it is a
// check and an index of its commands, not a parse.
//
// Layout (every count and length an unsigned LEB128 number, every text its
// length followed by its UTF-8 bytes):
//   image   = magic, command count, { command name, node } in name order
//   node    = name, description, subcommand count, { node },
//             option count, { option }
//   option  = name count (at least 1), { name }, description
namespace tarvintel_core::specs {

inline constexpr std::string_view kImageMagic = "TVSPEC1\n";

// A JSON document cannot nest nodes deeper than this (each level takes an
// object and an array, and the JSON reader stops at 512 containers).
inline constexpr size_t kImageMaxNodeDepth = 256;

// The fewest image bytes a record of each kind takes, so that a count that
// cannot fit in what is left is known for damage before anything is reserved.
inline constexpr size_t kImageSmallestNode = 4;     // empty name and description, no children
inline constexpr size_t kImageSmallestOption = 3;   // one empty name, empty description
inline constexpr size_t kImageSmallestCommand = 5;  // empty command name, smallest node

// The library as image bytes.
std::string encode_image(const SpecTree& library);

// Reads the records of an image. Every read is checked against the end of
// the image; a failed read leaves the cursor's value unspecified.
class ImageCursor {
public:
    explicit ImageCursor(std::string_view image) : at_(image.data()), end_(image.data() + image.size()) {}

    bool at_end() const { return at_ == end_; }
    size_t offset_from(const char* begin) const { return static_cast<size_t>(at_ - begin); }

    bool magic();
    // A count of records, each at least `smallest` bytes long, that must fit
    // in the rest of the image.
    bool count(size_t& n, size_t smallest);
    bool text(std::string_view& out);

    // Checks the node here and moves past it.
    bool skip_node(size_t depth = 1);
    // Copies out the node here and moves past it.
    bool read_node(SpecNode& node);

private:
    bool skip_option();
    bool read_option(SpecOption& option);

    const char* at_;
    const char* end_;
};

}  // namespace tarvintel_core::specs
