#pragma once

#include <QString>

#include <string>

namespace tarvintel_ui::components {

// Text from outside (a network answer, a device) for a one-line label: every
// control character and line or paragraph separator becomes U+FFFD, so the
// text stays on its line and shows where something unprintable was.
QString one_line_text(const QString& text);
QString one_line_text(const std::string& utf8);

}  // namespace tarvintel_ui::components
