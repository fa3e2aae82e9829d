/*
 * Formats an adb command's captured stdout and stderr as one labelled text, with each stream
 * stripped of trailing white space by trimmed_end.
 */
#include "pages/apps/command_output.h"

namespace tarvintel_ui::pages::apps {

QString trimmed_end(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

QString command_output_text(const tarvintel_core::AdbOutput& output) {
    return QStringLiteral("stdout:\n%1\n\nstderr:\n%2")
        .arg(trimmed_end(QString::fromStdString(output.out)), trimmed_end(QString::fromStdString(output.err)));
}

}  // namespace tarvintel_ui::pages::apps
