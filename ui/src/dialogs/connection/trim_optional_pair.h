#pragma once

#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace tarvintel_ui::dialogs {

// Two optional form fields: each trimmed of white space at both ends, an
// empty result none, anything else the trimmed text (UTF-8).
std::pair<std::optional<std::string>, std::optional<std::string>> trim_optional_pair(const QString& a,
                                                                                     const QString& b);

}  // namespace tarvintel_ui::dialogs
