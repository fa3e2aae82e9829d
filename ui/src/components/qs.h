#pragma once

#include <QString>

#include <string>

namespace tarvintel_ui::components {

// Text from the core (UTF-8 in a std::string) as a QString.
inline QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace tarvintel_ui::components
