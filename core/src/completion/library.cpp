/*
 * Builds a SpecLibrary over a library image and answers lookups from it. index() walks the whole
 * image once to check it, keeping each command's name and description as views into the image plus
 * the offset of its node. node() decodes a node only when first asked for and caches it in an
 * atomic slot, which the destructor frees. find() and at() binary-search the sorted names and go
 * through node().
 */
#include "completion/library.h"

#include <algorithm>
#include <stdexcept>

#include "completion/image.h"

namespace tarvintel_core::specs {

SpecLibrary::SpecLibrary() = default;
SpecLibrary::SpecLibrary(SpecLibrary&&) noexcept = default;
SpecLibrary& SpecLibrary::operator=(SpecLibrary&&) noexcept = default;

SpecLibrary::~SpecLibrary() {
    // nodes_ is null when indexing never succeeded or the library was moved from; only filled
    // slots hold a node to delete.
    for (size_t i = 0; nodes_ && i < commands_.size(); ++i) delete nodes_[i].load(std::memory_order_acquire);
}

Result<SpecLibrary> SpecLibrary::from_image(std::string_view image) {
    SpecLibrary library;
    if (!library.index(image)) return CoreError::io("completion library image damaged");
    return library;
}

bool SpecLibrary::index(std::string_view image) {
    ImageCursor cursor(image);
    size_t commands = 0;
    // A bad magic marker or unreadable count rejects the image before anything is reserved.
    if (!cursor.magic() || !cursor.count(commands, kImageSmallestCommand)) return false;
    commands_.reserve(commands);
    node_offsets_.reserve(commands);
    for (size_t i = 0; i < commands; ++i) {
        Command command;
        if (!cursor.text(command.name)) return false;
        // Names strictly ascending: each once, found by binary search.
        if (!commands_.empty() && !(commands_.back().name < command.name)) return false;
        const size_t node_at = cursor.offset_from(image.data());
        // header is a copy at the node's start; it reads the node's name and description, which
        // the writer puts first, while cursor skips the whole node.
        ImageCursor header = cursor;
        std::string_view node_name;
        if (!cursor.skip_node() || !header.text(node_name) || !header.text(command.description)) return false;
        commands_.push_back(command);
        node_offsets_.push_back(node_at);
    }
    // Bytes left after the last command make the image damaged.
    if (!cursor.at_end()) return false;
    image_ = image;
    // Every slot is set null, so node() decodes each command's node on its first request.
    nodes_ = std::make_unique<std::atomic<const SpecNode*>[]>(commands);
    for (size_t i = 0; i < commands; ++i) nodes_[i].store(nullptr, std::memory_order_relaxed);
    return true;
}

Result<SpecLibrary> SpecLibrary::from_owned_image(std::string image) {
    // The heap string keeps its address when the library is moved, so the views into it stay
    // valid.
    auto owned = std::make_unique<const std::string>(std::move(image));
    auto library = from_image(*owned);
    if (library) library->owned_ = std::move(owned);
    return library;
}

const SpecNode* SpecLibrary::find(std::string_view name) const {
    const auto it = std::lower_bound(commands_.begin(), commands_.end(), name,
                                     [](const Command& command, std::string_view n) { return command.name < n; });
    // lower_bound gives the first name not below name; anything but an exact match means no such
    // command.
    if (it == commands_.end() || it->name != name) return nullptr;
    return &node(static_cast<size_t>(it - commands_.begin()));
}

const SpecNode& SpecLibrary::at(std::string_view name) const {
    const SpecNode* found = find(name);
    if (found == nullptr) throw std::out_of_range("no command " + std::string(name) + " in the library");
    return *found;
}

bool SpecLibrary::operator==(const SpecLibrary& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i) {
        // Both name lists are sorted, so equal libraries match index by index.
        if (commands_[i].name != other.commands_[i].name || node(i) != other.node(i)) return false;
    }
    return true;
}

// Two threads asking at once may both copy the node; one copy is kept.
const SpecNode& SpecLibrary::node(size_t index) const {
    if (const SpecNode* ready = nodes_[index].load(std::memory_order_acquire)) return *ready;
    auto fresh = std::make_unique<SpecNode>();
    ImageCursor cursor(image_.substr(node_offsets_[index]));
    cursor.read_node(*fresh);  // cannot fail: the image was checked when indexed
    const SpecNode* expected = nullptr;
    // On losing, expected holds the stored node and fresh is freed on return.
    if (nodes_[index].compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel))
        return *fresh.release();
    return *expected;
}

}  // namespace tarvintel_core::specs
