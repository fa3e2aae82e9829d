#pragma once

#include <string>

#include "store/app_log.h"

namespace tarvintel_ui::pages::devices {

// What one finished action of the page reports: a log line and the page's
// status text.
struct PageNotice {
    tarvintel_core::LogLevel level = tarvintel_core::LogLevel::Info;
    std::string log_line;
    std::string status;

    bool operator==(const PageNotice&) const = default;
};

}  // namespace tarvintel_ui::pages::devices
