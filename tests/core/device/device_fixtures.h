#pragma once

#include <string>

#include "test_env.h"

// Captured-style device outputs under tests/fixtures/device.
inline std::string device_fixture(const std::string& name) {
    return tarvintel_test::read_file(std::string(TARVINTEL_DEVICE_FIXTURES) + "/" + name);
}
