#pragma once

#include <QString>

class QCoreApplication;

namespace tarvintel_ui::shell {

// The interface is Chinese; Qt's own texts (the file pickers' buttons and
// columns, standard context menus) follow it.
inline constexpr const char* kInterfaceLanguage = "zh_CN";

// Loads Qt's translations for `language` from Qt's translation folder (Debian:
// qt6-translations-l10n) into the application. False when none is installed;
// Qt's texts then stay English.
bool install_qt_translations(QCoreApplication& app, const QString& language = QString::fromLatin1(kInterfaceLanguage));

}  // namespace tarvintel_ui::shell
