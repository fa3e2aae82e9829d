#pragma once

#include <cstdint>

namespace tarvintel_test {

// A TCP port on 127.0.0.1 that was free a moment ago (bound, then released),
// outside the range the kernel gives outgoing connections where it can.
uint16_t free_loopback_port();

}  // namespace tarvintel_test
