#pragma once

#include <QString>

#include <optional>

#include "device/processes.h"

// The texts of the process page's cells, memory summary and detail rows.
namespace tarvintel_ui::pages::processes {

// "已用 {} / 共 {}（{}%）", or "内存 —" without figures.
QString memory_text(const std::optional<tarvintel_core::processes::MemInfo>& meminfo);

// The user, or "—".
QString user_text(const tarvintel_core::processes::ProcessEntry& row);
// The resident size written as a byte size, or "—".
QString memory_cell(const tarvintel_core::processes::ProcessEntry& row);
// One decimal without a percent sign, or "—".
QString cpu_cell(const tarvintel_core::processes::ProcessEntry& row);

// "{} KB（{}）" with the kB count and its byte size, or "—".
QString kb_detail(const std::optional<uint64_t>& kb);
// "{:.1}%", or "—".
QString cpu_detail(const std::optional<float>& cpu);

}  // namespace tarvintel_ui::pages::processes
