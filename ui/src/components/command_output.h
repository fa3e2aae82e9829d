#pragma once

#include <QString>

#include <cstdint>

#include "adb/runner.h"

namespace tarvintel_ui::components {

// The kept output of a device command, as "查看输出" shows it:
// "stdout:\n…\n\nstderr:\n…", each stream without its trailing white space.
QString command_output_text(const tarvintel_core::AdbOutput& output);

// What a device command said, to show after a failure: its standard error
// trimmed, else its standard output trimmed (empty when it printed nothing).
QString command_words(const tarvintel_core::AdbOutput& output);

// A size the device reports in kB, in bytes (held at the largest value
// instead of overflowing), written by files::format_size.
QString format_kb(uint64_t kb);

}  // namespace tarvintel_ui::components
