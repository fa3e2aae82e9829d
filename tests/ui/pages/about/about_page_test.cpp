/*
 * Tests AboutPage's update check with an injected check function instead of the real one. The
 * check must run only on the first show. Each result maps to a status label text and, for a newer
 * version, to a dialog; a failed check also adds a warning to today's log. The fixture's
 * destructor clears the injected check so it does not leak into later tests.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>

#include <string>

#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "pages/about/about_page.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::pages::about;
using tarvintel_core::CoreError;
using tarvintel_core::Result;
using tarvintel_core::UpdateInfo;

namespace {

class AboutPageTest : public ::testing::Test {
protected:
    ~AboutPageTest() override { AboutPage::set_update_check({}); }

    QString status(AboutPage& page) const {
        return tarvintel_test::require<QLabel>(&page, QStringLiteral("about-status"))->text();
    }

    tarvintel_test::PrivateHome home_;
    DialogHostWindow window_;
};

// A hidden page must not start the check even after 50 ms; showing it shows the checking text
// until the injected result arrives, and hiding and showing again must not start a second check.
TEST_F(AboutPageTest, TheCheckStartsOnTheFirstShowOnly) {
    int checks = 0;
    AboutPage::set_update_check([&] {
        ++checks;
        return Result<UpdateInfo>(UpdateInfo{100, "", ""});
    });
    auto* page = new AboutPage(&window_);
    page->hide();
    QTest::qWait(50);
    EXPECT_FALSE(page->update_check_started());
    EXPECT_EQ(checks, 0);

    page->show();
    EXPECT_EQ(status(*page), QStringLiteral("检查更新中…"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status(*page) == QStringLiteral("已是最新版本"); }, 3000));
    page->hide();
    page->show();
    QTest::qWait(50);
    EXPECT_EQ(checks, 1);
}

TEST_F(AboutPageTest, OutcomesOfTheCheck) {
    // Each case builds a fresh page and applies its result directly through apply_update_result,
    // without running a check; only the version 101 case opens a dialog, applying that result
    // again must not open a second one, and closing it leaves none.
    const struct {
        const char* name;
        Result<UpdateInfo> result;
        QString status;
        bool dialog;
    } cases[] = {
        {"same version", UpdateInfo{100, "", ""}, QStringLiteral("已是最新版本"), false},
        {"newer", UpdateInfo{101, "notes", " "}, QStringLiteral("发现新版本（101）"), true},
        {"failure", CoreError::parse("接口返回 HTTP 500"), QStringLiteral("检查更新失败"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AboutPage page(&window_);
        page.apply_update_result(c.result);
        EXPECT_EQ(status(page), c.status);
        QDialog* dialog = dialogs::top_dialog(&window_);
        EXPECT_EQ(dialog != nullptr, c.dialog);
        if (dialog != nullptr) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("发现新版本"));
            page.apply_update_result(c.result);  // the dialog opens once per run
            dialogs::close_top_dialog(&window_);
            flush_deletions();
            EXPECT_EQ(dialogs::top_dialog(&window_), nullptr);
        }
    }
    // The failure case must leave a warning in today's log carrying the parse error text.
    const std::string log = tarvintel_test::read_file(tarvintel_core::today_log_path());
    EXPECT_NE(log.find("[WARN] 版本更新检查失败：解析失败: 接口返回 HTTP 500"), std::string::npos);
}

}  // namespace
