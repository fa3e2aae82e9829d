/*
 * Turns a device command's output into text for the user: both streams labelled and trimmed at the
 * end, the one stream worth showing after a failure, and a kB count as a byte size.
 */
#include "components/command_output.h"

#include <limits>

#include "base/unicode.h"
#include "device/files.h"

namespace tarvintel_ui::components {
namespace {

QString trimmed_end(const std::string& text) {
    const std::string_view kept = tarvintel_core::unicode::trim_end(text);
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
}

}  // namespace

QString command_output_text(const tarvintel_core::AdbOutput& output) {
    return QStringLiteral("stdout:\n%1\n\nstderr:\n%2").arg(trimmed_end(output.out), trimmed_end(output.err));
}

QString command_words(const tarvintel_core::AdbOutput& output) {
    const QString err = QString::fromStdString(output.err).trimmed();
    return err.isEmpty() ? QString::fromStdString(output.out).trimmed() : err;
}

QString format_kb(uint64_t kb) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Clamped before multiplying: any kb above max/1024 would wrap, so it becomes the largest
    // uint64_t instead; 2 kB gives 2048 bytes.
    const uint64_t bytes = kb > kMax / 1024 ? kMax : kb * 1024;
    return QString::fromStdString(tarvintel_core::files::format_size(bytes));
}

}  // namespace tarvintel_ui::components
