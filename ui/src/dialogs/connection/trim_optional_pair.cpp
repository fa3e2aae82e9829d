/*
 * Turns two optional form fields into a pair, passing each side separately through
 * trimmed_or_none.
 */
#include "dialogs/connection/trim_optional_pair.h"

namespace tarvintel_ui::dialogs {
namespace {

std::optional<std::string> trimmed_or_none(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that is only white space, such as "  ", gives none, just as empty text does.
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

}  // namespace

std::pair<std::optional<std::string>, std::optional<std::string>> trim_optional_pair(const QString& a,
                                                                                     const QString& b) {
    return {trimmed_or_none(a), trimmed_or_none(b)};
}

}  // namespace tarvintel_ui::dialogs
