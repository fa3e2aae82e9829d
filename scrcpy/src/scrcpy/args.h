#pragma once

#include <string>
#include <vector>

#include "store/mirror_settings.h"

namespace scrcpy::process {

// The mirroring options as scrcpy options, in their fixed order. Present
// values are written as they are: nothing is trimmed, checked or quoted.
std::vector<std::string> settings_args(const tarvintel_core::MirrorSettings& settings);

// "-s", the serial, then settings_args.
std::vector<std::string> build_args(const std::string& serial, const tarvintel_core::MirrorSettings& settings);

}  // namespace scrcpy::process
