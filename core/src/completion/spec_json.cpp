/*
 * Reads command descriptions held as nlohmann JSON trees into SpecNode and SpecOption values.
 * parse_node recurses into each object under "subcommands" and passes each "options" element to
 * parse_option, which keeps only options that carry a string name. The helpers treat a missing key
 * and a value of the wrong type alike, as empty, so malformed input gives empty fields rather than
 * an error.
 */
#include "completion/spec_json.h"

namespace tarvintel_core::specs {
namespace {

using nlohmann::json;

const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string string_or_empty(const json* value) {
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// A string is taken as it is; for an array the first string element wins, so ["commit", "ci"]
// gives "commit"; a number, an object or an array with no string gives an empty name.
std::string node_name(const json* value) {
    if (value == nullptr) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_array()) {
        for (const auto& item : *value) {
            if (item.is_string()) return item.get<std::string>();
        }
    }
    return {};
}

}  // namespace

SpecNode parse_node(const json& node) {
    SpecNode result;
    if (!node.is_object()) return result;
    result.name = node_name(member(node, "name"));
    result.description = string_or_empty(member(node, "description"));
    if (const json* subs = member(node, "subcommands"); subs != nullptr && subs->is_array()) {
        for (const auto& sub : *subs) {
            // Non-object entries are skipped, not added as empty nodes, so every child in
            // subcommands came from an object.
            if (sub.is_object()) result.subcommands.push_back(parse_node(sub));
        }
    }
    if (const json* options = member(node, "options"); options != nullptr && options->is_array()) {
        for (const auto& item : *options) {
            if (auto option = parse_option(item)) result.options.push_back(std::move(*option));
        }
    }
    return result;
}

std::optional<SpecOption> parse_option(const json& option) {
    if (!option.is_object()) return std::nullopt;
    SpecOption result;
    if (const json* name = member(option, "name"); name != nullptr) {
        if (name->is_string()) {
            result.names.push_back(name->get<std::string>());
        } else if (name->is_array()) {
            for (const auto& item : *name) {
                if (item.is_string()) result.names.push_back(item.get<std::string>());
            }
        }
    }
    // An array holding no strings, e.g. [1, 2], leaves names empty and the option is dropped here.
    if (result.names.empty()) return std::nullopt;
    result.description = string_or_empty(member(option, "description"));
    return result;
}

}  // namespace tarvintel_core::specs
