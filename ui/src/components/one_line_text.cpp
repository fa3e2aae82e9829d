/*
 * Makes outside text safe for a one-line label by replacing every character that would break or
 * hide the line with U+FFFD.
 */
#include "components/one_line_text.h"

namespace tarvintel_ui::components {
namespace {

// Other_Control holds the C0 and C1 controls, such as tab and newline. The two separator
// categories hold U+2028 and U+2029.
bool breaks_or_hides(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

}  // namespace

QString one_line_text(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (breaks_or_hides(c)) c = QChar::ReplacementCharacter;
    }
    return line;
}

QString one_line_text(const std::string& utf8) { return one_line_text(QString::fromStdString(utf8)); }

}  // namespace tarvintel_ui::components
