/*
 * Turns a SpecTree into the library image that SpecLibrary::index reads back: a magic marker, the
 * command count, then each command's name followed by its node. ImageWriter appends everything to
 * one string; it writes nodes depth first, so each node's bytes are contiguous.
 */
#include <algorithm>
#include <vector>

#include "completion/image.h"

namespace tarvintel_core::specs {
namespace {

class ImageWriter {
public:
    void magic() { out_ += kImageMagic; }

    // Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
    // gives 0xAC then 0x02, and values below 128 take one byte.
    void count(size_t n) {
        while (n >= 0x80) {
            out_ += static_cast<char>((n & 0x7F) | 0x80);
            n >>= 7;
        }
        out_ += static_cast<char>(n);
    }

    void text(std::string_view s) {
        count(s.size());
        out_ += s;
    }

    // Each string is its length as a count, then its bytes.
    void node(const SpecNode& node) {
        text(node.name);
        text(node.description);
        count(node.subcommands.size());
        for (const SpecNode& sub : node.subcommands) this->node(sub);
        count(node.options.size());
        for (const SpecOption& option : node.options) this->option(option);
    }

    void option(const SpecOption& option) {
        count(option.names.size());
        for (const std::string& name : option.names) text(name);
        text(option.description);
    }

    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace

std::string encode_image(const SpecTree& library) {
    // Name order makes the image the same on every build.
    std::vector<const SpecTree::value_type*> commands;
    commands.reserve(library.size());
    for (const auto& entry : library) commands.push_back(&entry);
    // index() rejects names that are not strictly ascending, so this order is also what lets the
    // image load.
    std::sort(commands.begin(), commands.end(), [](auto* a, auto* b) { return a->first < b->first; });

    ImageWriter writer;
    writer.magic();
    writer.count(commands.size());
    for (const auto* command : commands) {
        writer.text(command->first);
        writer.node(command->second);
    }
    return writer.take();
}

}  // namespace tarvintel_core::specs
