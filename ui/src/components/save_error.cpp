/*
 * Builds one message, "保存<what>失败：<error>", and both logs it at error level and toasts it in the
 * window of `from`. The Result overload formats the error and forwards only when the save failed.
 */
#include "components/save_error.h"

#include "components/toast_host.h"
#include "store/app_log.h"

namespace tarvintel_ui::components {

void report_save_error(const QWidget* from, const QString& what, const tarvintel_core::Result<void>& saved) {
    if (!saved.ok()) report_save_error(from, what, QString::fromStdString(saved.error().fmt()));
}

void report_save_error(const QWidget* from, const QString& what, const QString& error) {
    const QString text = QStringLiteral("保存%1失败：%2").arg(what, error);
    tarvintel_core::app_log(tarvintel_core::LogLevel::Error, text.toStdString());
    toast(from, ToastKind::Error, text);
}

}  // namespace tarvintel_ui::components
