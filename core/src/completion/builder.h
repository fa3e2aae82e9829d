/*
 * Turns reader events for a JSON spec document into SpecTree entries, using a stack with one frame
 * per open container it cares about. The top object is the library, each member whose key begins
 * with an ASCII letter becomes a command node, and a node's subcommands and options arrays produce
 * child nodes and options. Each event looks only at the top frame and its current member.
 * start_object and start_array return false for containers the builder does not want, and a
 * top-level value that is not an object sets not_an_object.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "completion/tree.h"

// Builds library nodes in place from the events of the JSON event reader:
// the document is megabytes long and no tree of it is ever held.
namespace tarvintel_core::specs {

// Only members whose key starts with an ASCII letter are commands; other members of the library
// object are ignored.
inline bool is_command_key(std::string_view key) {
    if (key.empty()) return false;
    const char c = key.front();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

enum class BuilderMember { Other, Name, Description, Subcommands, Options };

inline BuilderMember member_of(std::string_view key) {
    if (key == "name") return BuilderMember::Name;
    if (key == "description") return BuilderMember::Description;
    if (key == "subcommands") return BuilderMember::Subcommands;
    if (key == "options") return BuilderMember::Options;
    return BuilderMember::Other;
}

class LibraryBuilder {
public:
    explicit LibraryBuilder(SpecTree& library) : library_(library) {}

    bool not_an_object() const { return not_an_object_; }

    void null() { scalar(); }
    void boolean(bool) { scalar(); }
    void number(std::string_view) { scalar(); }

    void string(std::string_view value) {
        if (stack_.empty()) return top_level_scalar();
        Frame& f = stack_.back();
        switch (f.kind) {
        case Kind::Library: drop_command(); break;
        case Kind::Node:
            if (f.member == BuilderMember::Name) f.node->name.assign(value);
            else if (f.member == BuilderMember::Description) f.node->description.assign(value);
            break;
        case Kind::Option:
            if (f.member == BuilderMember::Name) f.option->names.assign(1, std::string(value));
            else if (f.member == BuilderMember::Description) f.option->description.assign(value);
            break;
        // When a node's name is an array, the first string becomes the name and later ones are
        // ignored, whereas option names keep every string.
        case Kind::NodeNames:
            if (!f.taken) f.node->name.assign(value);
            f.taken = true;
            break;
        case Kind::OptionNames: f.option->names.emplace_back(value); break;
        case Kind::Subcommands:
        case Kind::Options: break;
        }
    }

    // Containers the library does not read are skipped by the reader.
    bool start_object() {
        if (stack_.empty()) {
            stack_.push_back({Kind::Library});
            return true;
        }
        Frame& f = stack_.back();
        switch (f.kind) {
        case Kind::Library:
            if (is_command_key(key_)) {
                // insert_or_assign starts the command afresh, so a repeated command key discards
                // what the earlier member built.
                SpecNode* node = &library_.insert_or_assign(key_, SpecNode{}).first->second;
                stack_.push_back({Kind::Node, BuilderMember::Other, node});
                return true;
            }
            return false;
        case Kind::Subcommands: {
            // Each array element becomes the newest child, and only that last element is written
            // through the pushed pointer; its frame is popped before the next emplace_back can
            // move it.
            SpecNode* node = &f.node->subcommands.emplace_back();
            stack_.push_back({Kind::Node, BuilderMember::Other, node});
            return true;
        }
        case Kind::Options: {
            SpecOption* option = &f.node->options.emplace_back();
            stack_.push_back({Kind::Option, BuilderMember::Other, nullptr, option});
            return true;
        }
        default: return false;
        }
    }

    void key(std::string_view value) {
        Frame& f = stack_.back();
        switch (f.kind) {
        case Kind::Library: key_.assign(value); break;
        case Kind::Node:
            f.member = member_of(value);
            // Clearing the member when its key arrives makes a repeated key replace the earlier
            // value rather than add to it. An unknown key sets Other, so its containers are
            // skipped and its scalars ignored.
            reset_node_member(*f.node, f.member);
            break;
        case Kind::Option:
            f.member = member_of(value);
            if (f.member == BuilderMember::Name) f.option->names.clear();
            if (f.member == BuilderMember::Description) f.option->description.clear();
            break;
        default: break;
        }
    }

    void end_object() { end_container(); }

    bool start_array() {
        if (stack_.empty()) {
            not_an_object_ = true;
            return false;
        }
        Frame& f = stack_.back();
        // Arrays are entered only for a node's subcommands, options or name, and for an option's
        // name; any other array is skipped.
        if (f.kind == Kind::Node && f.member == BuilderMember::Subcommands) {
            stack_.push_back({Kind::Subcommands, BuilderMember::Other, f.node});
        } else if (f.kind == Kind::Node && f.member == BuilderMember::Options) {
            stack_.push_back({Kind::Options, BuilderMember::Other, f.node});
        } else if (f.kind == Kind::Node && f.member == BuilderMember::Name) {
            stack_.push_back({Kind::NodeNames, BuilderMember::Other, f.node});
        } else if (f.kind == Kind::Option && f.member == BuilderMember::Name) {
            stack_.push_back({Kind::OptionNames, BuilderMember::Other, nullptr, f.option});
        } else {
            // In the library object an array member is no command, so any command stored under
            // that key is dropped.
            if (f.kind == Kind::Library) drop_command();
            return false;
        }
        return true;
    }

    void end_array() { end_container(); }

private:
    enum class Kind { Library, Node, Subcommands, Options, Option, NodeNames, OptionNames };

    struct Frame {
        Kind kind;
        BuilderMember member = BuilderMember::Other;
        SpecNode* node = nullptr;
        SpecOption* option = nullptr;
        bool taken = false;  // NodeNames: the first string was seen
    };

    static void reset_node_member(SpecNode& node, BuilderMember member) {
        switch (member) {
        case BuilderMember::Name: node.name.clear(); break;
        case BuilderMember::Description: node.description.clear(); break;
        case BuilderMember::Subcommands: node.subcommands.clear(); break;
        case BuilderMember::Options: node.options.clear(); break;
        case BuilderMember::Other: break;
        }
    }

    void scalar() {
        if (stack_.empty()) return top_level_scalar();
        if (stack_.back().kind == Kind::Library) drop_command();
    }

    void top_level_scalar() { not_an_object_ = true; }

    // A later member of the same name that is no object replaces the earlier.
    void drop_command() {
        if (is_command_key(key_)) library_.erase(key_);
    }

    void end_container() {
        Frame& f = stack_.back();
        if (f.kind == Kind::Node) {
            // Once a node's children are complete, shrink_to_fit trims the spare capacity that
            // growth by emplace_back left behind.
            f.node->subcommands.shrink_to_fit();
            f.node->options.shrink_to_fit();
        }
        const Kind kind = f.kind;
        stack_.pop_back();
        // An option that ended with no names is removed from its owner; the frame now on top is
        // the Options frame, whose node owns it.
        if (kind == Kind::Option) {
            SpecNode* owner = stack_.back().node;
            if (owner->options.back().names.empty()) owner->options.pop_back();
        }
    }

    SpecTree& library_;
    std::vector<Frame> stack_;
    // The latest key in the library object, kept until its value arrives so that the value's
    // events know which command they belong to.
    std::string key_;
    bool not_an_object_ = false;
};

}  // namespace tarvintel_core::specs
