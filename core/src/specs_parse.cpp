// Reads the library document from parser events, building the nodes in
// place: the document is tens of megabytes and no tree of it is ever held.
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "specs.h"
#include "specs_split.h"

namespace tarvintel_core::specs {
namespace {

using json = nlohmann::json;

// Which member of the open node or option the next value belongs to; keys not listed are Other and
// their values are ignored.
enum class Member { Other, Name, Description, Subcommands, Options };

Member member_of(const std::string& key) {
    if (key == "name") return Member::Name;
    if (key == "description") return Member::Description;
    if (key == "subcommands") return Member::Subcommands;
    if (key == "options") return Member::Options;
    return Member::Other;
}

// Only a key starting with an ASCII letter names a command: "git" does, while "1x", "_x" and the
// empty key do not and their values are skipped.
bool is_command_key(const std::string& key) {
    if (key.empty()) return false;
    const char c = key.front();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Parser event handler that keeps a stack of frames, one for each open container, each recording
// where its values go. Object values of command keys become nodes in library_, arrays under
// subcommands and options append child nodes and options, and everything else is skipped by
// counting depth.
class LibraryBuilder : public nlohmann::json_sax<json> {
public:
    explicit LibraryBuilder(SpecLibrary& library) : library_(library) {}
    // Reads only the value of the library member `key`.
    LibraryBuilder(SpecLibrary& library, std::string key) : library_(library), key_(std::move(key)) {
        stack_.push_back({Kind::Library});
    }

    bool not_an_object() const { return not_an_object_; }
    const std::string& error() const { return error_; }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

    bool string(string_t& value) override {
        // An empty stack means the document itself is a bare string.
        if (stack_.empty()) return top_level_scalar();
        Frame& f = stack_.back();
        switch (f.kind) {
        // A string as a command's value removes any earlier command of that key.
        case Kind::Library: drop_command(); break;
        case Kind::Node:
            if (f.member == Member::Name) f.node->name.assign(value);
            else if (f.member == Member::Description) f.node->description.assign(value);
            break;
        case Kind::Option:
            // A single string gives the option exactly one name; an array of names is collected by
            // the OptionNames frame instead.
            if (f.member == Member::Name) f.option->names.assign(1, value);
            else if (f.member == Member::Description) f.option->description.assign(value);
            break;
        case Kind::NodeNames:
            // Only the first string of a node's name array becomes its name: ["ls", "dir"] names
            // it "ls".
            if (!f.taken) f.node->name.assign(value);
            f.taken = true;
            break;
        case Kind::OptionNames: f.option->names.push_back(value); break;
        case Kind::Subcommands:
        case Kind::Options:
        case Kind::Skip: break;
        }
        return true;
    }

    bool start_object(std::size_t) override {
        if (stack_.empty()) {
            stack_.push_back({Kind::Library});
            return true;
        }
        Frame& f = stack_.back();
        switch (f.kind) {
        case Kind::Library:
            if (is_command_key(key_)) {
                // insert_or_assign makes a repeated command key start over with an empty node
                // instead of merging into the earlier one.
                SpecNode* node = &library_.insert_or_assign(key_, SpecNode{}).first->second;
                stack_.push_back({Kind::Node, Member::Other, node});
                return true;
            }
            break;
        case Kind::Subcommands: {
            // The pointer stays usable because this vector is appended to again only after this
            // node's frame has been popped.
            SpecNode* node = &f.node->subcommands.emplace_back();
            stack_.push_back({Kind::Node, Member::Other, node});
            return true;
        }
        case Kind::Options: {
            SpecOption* option = &f.node->options.emplace_back();
            stack_.push_back({Kind::Option, Member::Other, nullptr, option});
            return true;
        }
        default: break;
        }
        // Objects anywhere else, such as under an Other member or a non-command key, are skipped
        // whole.
        push_skip();
        return true;
    }

    bool key(string_t& value) override {
        // A key event only comes inside an object, so the stack is never empty here.
        Frame& f = stack_.back();
        switch (f.kind) {
        case Kind::Library: key_.assign(value); break;
        case Kind::Node:
            f.member = member_of(value);
            // Clearing the member as its key arrives makes a repeated member replace the earlier
            // one: two "options" arrays leave only the second.
            reset_node_member(*f.node, f.member);
            break;
        case Kind::Option:
            f.member = member_of(value);
            if (f.member == Member::Name) f.option->names.clear();
            if (f.member == Member::Description) f.option->description.clear();
            break;
        default: break;
        }
        return true;
    }

    bool end_object() override { return end_container(); }

    bool start_array(std::size_t) override {
        if (stack_.empty()) {
            // A top-level array is flagged and then skipped, so the parse itself still succeeds
            // and the caller reports the error.
            not_an_object_ = true;
            push_skip();
            return true;
        }
        Frame& f = stack_.back();
        if (f.kind == Kind::Node && f.member == Member::Subcommands) {
            stack_.push_back({Kind::Subcommands, Member::Other, f.node});
        } else if (f.kind == Kind::Node && f.member == Member::Options) {
            stack_.push_back({Kind::Options, Member::Other, f.node});
        } else if (f.kind == Kind::Node && f.member == Member::Name) {
            stack_.push_back({Kind::NodeNames, Member::Other, f.node});
        } else if (f.kind == Kind::Option && f.member == Member::Name) {
            stack_.push_back({Kind::OptionNames, Member::Other, nullptr, f.option});
        } else {
            // An array as a command's value removes any earlier command of that key, as a string
            // does.
            if (f.kind == Kind::Library) drop_command();
            push_skip();
        }
        return true;
    }

    bool end_array() override { return end_container(); }

    // Returning false stops sax_parse; the message is kept for parse_sequentially to report.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = ex.what();
        return false;
    }

private:
    enum class Kind { Library, Node, Subcommands, Options, Option, NodeNames, OptionNames, Skip };

    struct Frame {
        Kind kind;
        Member member = Member::Other;
        SpecNode* node = nullptr;
        SpecOption* option = nullptr;
        int depth = 0;       // Skip: open containers
        bool taken = false;  // NodeNames: the first string was seen
    };

    static void reset_node_member(SpecNode& node, Member member) {
        switch (member) {
        case Member::Name: node.name.clear(); break;
        case Member::Description: node.description.clear(); break;
        case Member::Subcommands: node.subcommands.clear(); break;
        case Member::Options: node.options.clear(); break;
        case Member::Other: break;
        }
    }

    // Numbers, booleans and nulls inside nodes are ignored; as a command's value they remove that
    // command.
    bool scalar() {
        if (stack_.empty()) return top_level_scalar();
        if (stack_.back().kind == Kind::Library) drop_command();
        return true;
    }

    bool top_level_scalar() {
        not_an_object_ = true;
        return true;
    }

    // A later member of the same name that is no object replaces the earlier.
    void drop_command() {
        if (is_command_key(key_)) library_.erase(key_);
    }

    void push_skip() {
        if (!stack_.empty() && stack_.back().kind == Kind::Skip) {
            // Containers nested inside a skipped one only raise its depth, so skipping never grows
            // the stack by more than one frame.
            ++stack_.back().depth;
        } else {
            stack_.push_back({Kind::Skip, Member::Other, nullptr, nullptr, 1});
        }
    }

    bool end_container() {
        Frame& f = stack_.back();
        if (f.kind == Kind::Skip) {
            if (--f.depth == 0) stack_.pop_back();
            return true;
        }
        if (f.kind == Kind::Node) {
            // Spare capacity is released once a node is complete, since the library is built once
            // and kept.
            f.node->subcommands.shrink_to_fit();
            f.node->options.shrink_to_fit();
        }
        const Kind kind = f.kind;
        stack_.pop_back();
        if (kind == Kind::Option) {
            // After the pop, the top frame is the Options frame whose node owns this option; an
            // option left without names, say with no "name" member, is removed.
            SpecNode* owner = stack_.back().node;
            if (owner->options.back().names.empty()) owner->options.pop_back();
        }
        return true;
    }

    SpecLibrary& library_;
    std::vector<Frame> stack_;
    std::string key_;
    std::string error_;
    bool not_an_object_ = false;
};

Result<SpecLibrary> parse_sequentially(std::string_view json_text) {
    SpecLibrary library;
    LibraryBuilder builder(library);
    const bool parsed = json::sax_parse(json_text.begin(), json_text.end(), &builder);
    if (!parsed) return CoreError::parse(builder.error());
    // Any top-level value other than an object is rejected with a parse error.
    if (builder.not_an_object()) return CoreError::parse("顶层不是 JSON 对象");
    return library;
}

// What one member of the document gave: its node, or none.
struct MemberResult {
    std::string key;
    std::optional<SpecNode> node;
    bool failed = false;
};

void parse_members(const std::vector<LibraryMember>& members, size_t begin, size_t end,
                   std::vector<MemberResult>& results) {
    // Each thread writes only the results in its own range, so no lock guards the shared vector.
    for (size_t i = begin; i < end; ++i) {
        MemberResult& result = results[i];
        auto key = decode_member_key(members[i].raw_key);
        if (!key) {
            result.failed = true;
            // A failure ends this run early; one failed result is enough, since the merge then
            // gives up and the sequential reader reports the error.
            return;
        }
        result.key = std::move(*key);
        SpecLibrary one;
        // Parses only this member's value, as the value of result.key, into a library of its own.
        LibraryBuilder builder(one, result.key);
        if (!json::sax_parse(members[i].value.begin(), members[i].value.end(), &builder)) {
            result.failed = true;
            return;
        }
        // No node is left when the value was not an object or the key is not a command; the merge
        // then erases any earlier node of that key.
        if (auto it = one.find(result.key); it != one.end()) result.node = std::move(it->second);
    }
}

// Splits the members into contiguous runs of about equal size.
std::vector<size_t> run_bounds(const std::vector<LibraryMember>& members, size_t runs) {
    // Cuts after the member where the running size first reaches the next share of the total.
    // Sizes 10, 10, 10, 10 with 2 runs give a total of 40; after member two, 20 * 2 >= 40 * 1 adds
    // bound 2, and closing the end gives [0, 2, 4].
    size_t total = 0;
    for (const auto& m : members) total += m.value.size();
    std::vector<size_t> bounds{0};
    size_t done = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        done += members[i].value.size();
        if (bounds.size() < runs && done * runs >= total * bounds.size()) bounds.push_back(i + 1);
    }
    // Closes the last run unless the loop already ended a run at the last member.
    if (bounds.back() != members.size()) bounds.push_back(members.size());
    return bounds;
}

// Large documents are read member by member on several threads. Any fault
// sends the document to the sequential reader, which reports it.
std::optional<SpecLibrary> parse_in_parallel(std::string_view json_text) {
    constexpr size_t kParallelFrom = 1 << 20;
    // hardware_concurrency() may return 0, which leaves fewer than two threads and so the
    // sequential reader.
    const size_t threads = std::min<size_t>(std::thread::hardware_concurrency(), 8);
    if (json_text.size() < kParallelFrom || threads < 2) return std::nullopt;
    auto members = split_library_members(json_text);
    if (!members) return std::nullopt;

    std::vector<MemberResult> results(members->size());
    const std::vector<size_t> bounds = run_bounds(*members, threads);
    std::vector<std::thread> workers;
    // Runs 1 onward go to worker threads while run 0 is parsed on the calling thread.
    for (size_t r = 1; r + 1 < bounds.size(); ++r) {
        workers.emplace_back(parse_members, std::cref(*members), bounds[r], bounds[r + 1], std::ref(results));
    }
    parse_members(*members, bounds[0], bounds[1], results);
    for (auto& worker : workers) worker.join();

    SpecLibrary library;
    library.reserve(results.size());
    // Merging in document order keeps the sequential rule that a later member of the same key
    // replaces or erases the earlier one.
    for (auto& result : results) {
        if (result.failed) return std::nullopt;
        if (!is_command_key(result.key)) continue;
        if (result.node) library.insert_or_assign(std::move(result.key), std::move(*result.node));
        else library.erase(result.key);
    }
    return library;
}

}  // namespace

Result<SpecLibrary> parse_library(std::string_view json_text) {
    // Any parallel failure falls back to the sequential reader, which produces the error message.
    if (auto library = parse_in_parallel(json_text)) return std::move(*library);
    return parse_sequentially(json_text);
}

}  // namespace tarvintel_core::specs
