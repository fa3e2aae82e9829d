/*
 * Defines the log page as a placeholder page with a title and an icon name.
 */
#include "pages/log_page.h"


namespace tarvintel_ui::pages::log {

LogPage::LogPage(QWidget* parent) : PagePlaceholder(QStringLiteral("日志"), QStringLiteral("file-text"), parent) {}

void LogPage::reload() {}

}  // namespace tarvintel_ui::pages::log
