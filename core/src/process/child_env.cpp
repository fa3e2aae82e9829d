/*
 * Builds a child's environment as a copy of environ with each overridden NAME= entry dropped and
 * NAME=value appended at the end, keeping the strings and a null-terminated pointer array side by
 * side; make_argv points into strings the caller must keep alive.
 */
#include "process/child_env.h"

extern char** environ;

namespace tarvintel_core {

ChildEnvironment::ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : overrides) {
            if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        }
        if (!replaced) entries_.push_back(entry);
    }
    for (const auto& [name, value] : overrides) entries_.push_back(name + "=" + value);
    // The pointers are taken only once entries_ is complete, since a later push_back could move
    // the strings and leave them dangling.
    for (auto& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

std::vector<char*> make_argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace tarvintel_core
