/*
 * Turns process rows and memory figures into the process page's display strings, writing the
 * shared dash kNone wherever a value is missing. Sizes go through format_kb, CPU values get one
 * decimal.
 */
#include "pages/processes/process_texts.h"

#include "components/command_output.h"

namespace tarvintel_ui::pages::processes {
namespace {

const QString kNone = QStringLiteral("—");

}  // namespace

QString memory_text(const std::optional<tarvintel_core::processes::MemInfo>& meminfo) {
    if (!meminfo) return QStringLiteral("内存 —");
    const uint64_t total = meminfo->mem_total;
    // Available above total would wrap the unsigned subtraction, so used is clamped to zero then.
    const uint64_t used = meminfo->mem_available > total ? 0 : total - meminfo->mem_available;
    // A zero total gives 0% instead of dividing by zero; total 4000000 and available 1000000 give
    // used 3000000 and 75.
    const float percent =
        total == 0 ? 0.0f : static_cast<float>(static_cast<double>(used) / static_cast<double>(total) * 100.0);
    // The percent is written rounded, with no decimals.
    return QStringLiteral("已用 %1 / 共 %2（%3%）")
        .arg(components::format_kb(used), components::format_kb(total),
             QString::number(static_cast<double>(percent), 'f', 0));
}

QString user_text(const tarvintel_core::processes::ProcessEntry& row) {
    return row.user ? QString::fromStdString(*row.user) : kNone;
}

QString memory_cell(const tarvintel_core::processes::ProcessEntry& row) {
    return row.rss_kb ? components::format_kb(*row.rss_kb) : kNone;
}

QString cpu_cell(const tarvintel_core::processes::ProcessEntry& row) {
    // The float is widened to double for QString::number, one decimal, no percent sign.
    return row.cpu ? QString::number(static_cast<double>(*row.cpu), 'f', 1) : kNone;
}

QString kb_detail(const std::optional<uint64_t>& kb) {
    if (!kb) return kNone;
    return QStringLiteral("%1 KB（%2）").arg(QString::number(*kb), components::format_kb(*kb));
}

QString cpu_detail(const std::optional<float>& cpu) {
    if (!cpu) return kNone;
    return QString::number(static_cast<double>(*cpu), 'f', 1) + QLatin1Char('%');
}

}  // namespace tarvintel_ui::pages::processes
