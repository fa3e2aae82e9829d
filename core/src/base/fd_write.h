#pragma once

#include <string_view>

namespace tarvintel_core {

// Writes every byte to `fd`, retrying interrupted and short writes. On false
// errno tells why.
bool write_all(int fd, std::string_view bytes);

// From the first call on, a write to a pipe whose reader has gone fails with
// EPIPE instead of ending the process.
void ignore_sigpipe_once();

}  // namespace tarvintel_core
