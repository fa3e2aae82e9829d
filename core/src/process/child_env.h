#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarvintel_core {

// A copy of this process's environment with some variables set, ready to
// hand to execve or posix_spawn.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides);
    char* const* envp() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// argv for execve/posix_spawn: the program, the arguments, a null.
std::vector<char*> make_argv(const std::string& program, const std::vector<std::string>& args);

}  // namespace tarvintel_core
