#pragma once

#include <QString>

#include "runner.h"

namespace tarvintel_ui::pages::apps {

// "stdout:\n…\n\nstderr:\n…" with each stream's trailing white space removed:
// the kept output of an app operation or a permission change.
QString command_output_text(const tarvintel_core::AdbOutput& output);

// Text with its trailing white space removed.
QString trimmed_end(const QString& text);

}  // namespace tarvintel_ui::pages::apps
