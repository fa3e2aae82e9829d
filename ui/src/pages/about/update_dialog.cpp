/*
 * Turns an UpdateInfo into the "发现新版本" prompt. update_link chooses the address, update_message
 * builds the text, and open_update_dialog passes both to the shared message dialog, whose confirm
 * action goes through open_web_address. show_update_dialog is the chain of all three.
 */
#include "pages/about/update_dialog.h"

#include "components/safe_open.h"
#include "dialogs/common/message_dialog.h"

namespace tarvintel_ui::pages::about {

QDialog* open_update_dialog(QWidget* from, const QString& link, const QString& message) {
    // Title, body, confirm text, cancel text and the style of the confirm button, in that order.
    const dialogs::MessageDialogContent content{QStringLiteral("发现新版本"), message, QStringLiteral("前往官网"),
                                                QStringLiteral("稍后"), dialogs::ButtonStyle::Primary};
    // The link comes from the update document: only a web address is opened.
    return dialogs::open_message_dialog(from, content, [link] { components::open_web_address(link); });
}

QString update_link(const tarvintel_core::UpdateInfo& info) {
    // Whitespace is trimmed first, so a download_url of "   " counts as empty and falls back to
    // the homepage.
    const QString download = QString::fromStdString(info.download_url).trimmed();
    return download.isEmpty() ? QString::fromLatin1(kHomepageUrl) : download;
}

QString update_message(const tarvintel_core::UpdateInfo& info) {
    QString message = QStringLiteral("发现新版本（版本号 %1）。").arg(info.version_code);
    const QString notes = QString::fromStdString(info.release_note).trimmed();
    // The notes are trimmed. Only non-empty notes get their own paragraph between the version line
    // and the closing sentence.
    if (!notes.isEmpty()) message += QStringLiteral("\n\n") + notes;
    message += QStringLiteral("\n\n本次更新不强制，可前往官网获取最新版本。");
    return message;
}

QDialog* show_update_dialog(QWidget* from, const tarvintel_core::UpdateInfo& info) {
    return open_update_dialog(from, update_link(info), update_message(info));
}

}  // namespace tarvintel_ui::pages::about
