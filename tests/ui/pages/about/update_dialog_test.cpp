/*
 * Tests the update dialog and the local-path opener by swapping the process-wide opener for a
 * recorder, so a click records a program and its arguments instead of launching anything. Each
 * dialog test builds a host window, installs a RecordingOpener, opens the dialog, clicks a button,
 * then flushes deferred deletions so a QPointer can show that the dialog was destroyed. The
 * recorder restores the previous opener when it goes out of scope, so it has to outlive every
 * click it is meant to see.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "components/open_in_explorer.h"
#include "components/safe_open.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "pages/about/update_dialog.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using namespace tarvintel_ui::pages::about;
using tarvintel_core::UpdateInfo;

namespace {

// Records what would have been started instead of starting it.
class RecordingOpener {
public:
    RecordingOpener() {
        // set_opener returns the opener it replaced, which is kept so the destructor can put it
        // back; the lambda captures this, so calls land in this instance's list.
        previous_ = components::set_opener([this](const QString& program, const QStringList& arguments) {
            // Each call is stored as one list, with the program first and then its arguments,
            // which is the shape the tests compare against.
            calls_.push_back(QStringList{program} + arguments);
        });
    }
    ~RecordingOpener() { components::set_opener(previous_); }
    const std::vector<QStringList>& calls() const { return calls_; }

private:
    components::Opener previous_;
    std::vector<QStringList> calls_;
};

}  // namespace

TEST(UpdateDialog, OpensAnHttpsLinkThroughTheOpenerAndCloses) {
    DialogHostWindow window;
    RecordingOpener opener;
    // The notes and the link both carry leading and trailing whitespace. The expected message and
    // the opened address show that both are trimmed, while the newline inside the notes is kept.
    const UpdateInfo info{101, "  修复若干问题\n提升稳定性 ", " https://example.com/download?v=101 "};
    QPointer<QDialog> dialog = show_update_dialog(&window, info);

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("发现新版本"));
    EXPECT_EQ(
        tarvintel_test::require<QLabel>(dialog, QStringLiteral("dialog-message"))->text(),
        QStringLiteral(
            "发现新版本（版本号 101）。\n\n修复若干问题\n提升稳定性\n\n本次更新不强制，可前往官网获取最新版本。"));
    QPushButton* ok = button(dialog, "dialog-ok");
    EXPECT_EQ(ok->text(), QStringLiteral("前往官网"));
    EXPECT_EQ(ok->property("variant").toString(), QStringLiteral("primary"));
    EXPECT_EQ(button(dialog, "dialog-cancel")->text(), QStringLiteral("稍后"));

    ok->click();
    // The dialog closes through deferred deletion, so pending deletes must run before the QPointer
    // can read null.
    flush_deletions();
    EXPECT_EQ(
        opener.calls(),
        (std::vector<QStringList>{{QStringLiteral("xdg-open"), QStringLiteral("https://example.com/download?v=101")}}));
    EXPECT_TRUE(dialog.isNull());
}

TEST(UpdateDialog, RefusesLinksThatAreNotWebAddressesButStillCloses) {
    DialogHostWindow window;
    RecordingOpener opener;
    // Each entry is refused for a different reason: a non-web scheme, a local or home path, a bare
    // option, an http or https address with no host, a missing scheme, or a space in the host.
    const char* const refused[] = {
        "file:///etc/passwd", "/tmp/setup.sh", "~/setup.sh", "javascript:alert(1)",  "ftp://example.com/a",
        "https://",           "http:///path",  "--help",     "example.com/download", "https://exa mple.com/",
    };
    for (const char* link : refused) {
        SCOPED_TRACE(link);
        QPointer<QDialog> dialog = open_update_dialog(&window, QString::fromUtf8(link), QStringLiteral("发现新版本"));
        button(dialog, "dialog-ok")->click();
        flush_deletions();
        EXPECT_TRUE(dialog.isNull());
    }
    // Checked once after the loop: none of the ten links reached the opener, yet every dialog
    // still closed.
    EXPECT_TRUE(opener.calls().empty());
}

TEST(UpdateDialog, LaterOpensNothing) {
    DialogHostWindow window;
    RecordingOpener opener;
    // The title is empty; only the cancel path is exercised here.
    QPointer<QDialog> dialog = open_update_dialog(&window, QStringLiteral("https://example.com/"), QString());
    button(dialog, "dialog-cancel")->click();
    flush_deletions();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(opener.calls().empty());
}

TEST(UpdateDialog, BlankDownloadAddressAndNotesFallBack) {
    const UpdateInfo info{205, " \n\t", "   "};
    // A whitespace-only download address falls back to kHomepageUrl instead of producing an empty
    // link.
    EXPECT_EQ(update_link(info), QString::fromLatin1(kHomepageUrl));
    // Whitespace-only notes drop the notes paragraph entirely, leaving only the version line and
    // the closing line.
    EXPECT_EQ(update_message(info),
              QStringLiteral("发现新版本（版本号 205）。\n\n本次更新不强制，可前往官网获取最新版本。"));
}

TEST(SafeOpen, LocalPathsGoAsFileUrlsAndNothingElse) {
    RecordingOpener opener;
    // The absolute path is normalised: the .. removes the segment before it and the space is
    // percent-encoded, which gives the single file URL in the expected calls.
    EXPECT_TRUE(components::open_local_path(QStringLiteral("/home/u/Pictures/Tarvintel/../shots a")));
    // A relative path, a URL, a Qt resource path and an empty string are all refused and record
    // nothing, so only the first call appears below.
    EXPECT_FALSE(components::open_local_path(QStringLiteral("relative/dir")));
    EXPECT_FALSE(components::open_local_path(QStringLiteral("https://example.com/")));
    EXPECT_FALSE(components::open_local_path(QStringLiteral(":/icons")));
    EXPECT_FALSE(components::open_local_path(QString()));
    EXPECT_EQ(
        opener.calls(),
        (std::vector<QStringList>{{QStringLiteral("xdg-open"), QStringLiteral("file:///home/u/Pictures/shots%20a")}}));
}
