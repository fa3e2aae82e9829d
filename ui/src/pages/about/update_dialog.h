#pragma once

#include <QString>

#include "net/update_check.h"

class QDialog;
class QWidget;

namespace tarvintel_ui::pages::about {

// The maker's homepage: the about page's "访问" and the update link when the
// update document names no download address. Fixed at build time
// (TARVINTEL_HOMEPAGE_URL); the default is a placeholder.
inline constexpr const char* kHomepageUrl = TARVINTEL_HOMEPAGE_URL;

// "发现新版本" with `message` as plain text and the buttons "稍后" and
// "前往官网" (primary). "前往官网" opens `link` when it is an http or https
// address (anything else is not opened, and nothing is reported) and closes
// the dialog; "稍后" and Escape only close it.
QDialog* open_update_dialog(QWidget* from, const QString& link, const QString& message);

// The trimmed download address, or the homepage when that is empty.
QString update_link(const tarvintel_core::UpdateInfo& info);
// "发现新版本（版本号 N）。", the trimmed release notes as a paragraph of
// their own when there are any, and the closing sentence.
QString update_message(const tarvintel_core::UpdateInfo& info);

// open_update_dialog with the link and message of `info`.
QDialog* show_update_dialog(QWidget* from, const tarvintel_core::UpdateInfo& info);

}  // namespace tarvintel_ui::pages::about
