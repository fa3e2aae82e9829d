/*
 * Drives an apps page built by AppsPageFixture against the fake adb and checks how it lists
 * packages. It covers the user, system and combined tabs, search, selection, errors after a failed
 * query or a vanished device, and dropping a late answer for a device no longer selected. Each
 * test first writes the fake's answers, then calls page(), which builds the page and starts the
 * user-list query at once. It then waits with wait_calls for the fake's call count before reading
 * the table model and labels.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

#include "apps_page_support.h"

using tarvintel_test::fail;
using tarvintel_test::out;

namespace {

// The apps are given out of order, so the tests see the page sort them into com.a, com.a.b, com.b.
const char* const kUserApps =
    "package:/data/app/b/base.apk=com.b\npackage:/data/app/ab/base.apk=com.a.b\n"
    "package:/data/app/a/base.apk=com.a\n";
// In the combined tab these rows come after the user rows, as android.sys then com.chrome.
const char* const kSystemApps = "package:/system/app/S/S.apk=android.sys\npackage:/system/app/C/C.apk=com.chrome\n";

class AppsListTest : public AppsPageFixture {
protected:
    // After a failed load the error bar stands alone: no placeholder, no count.
    bool shows_failed_list() {
        // The failed marker must show and the count must hide. Visibility is checked relative to
        // the page, so the answer does not depend on the top window being on screen.
        return !error_text().isEmpty() && placeholder_title().isEmpty() &&
               find<QWidget>("apps-failed")->isVisibleTo(&page()) && !find<QWidget>("apps-count")->isVisibleTo(&page());
    }
};

}  // namespace

TEST_F(AppsListTest, ListsTheUserAppsOfTheSelectedDeviceAtOnce) {
    // The answer is a recorded package list read from a fixture file; the five packages expected
    // below come from it.
    on_list(kUserList, {{"stdout_file", std::string(TARVINTEL_DEVICE_FIXTURES) + "/pm_list_packages_f.txt"}});
    // Building the page starts the load before any answer arrives, so the loading placeholder and
    // the refresh button's loading property show at once.
    page();
    EXPECT_EQ(placeholder_title(), QStringLiteral("正在读取已安装应用"));
    EXPECT_TRUE(button("apps-refresh")->property("loading").toBool());
    wait_calls(1);

    EXPECT_EQ(fake_.calls(), Calls{list_call(kUserList)});
    EXPECT_EQ(shown_packages(),
              (std::vector<std::string>{"android.auto_generated_rro_vendor__", "com.android.chrome",
                                        "com.android.providers.settings", "com.example", "com.example.nopath"}));
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 5 个用户应用"));
    // Row 1 is com.android.chrome in sorted order; these checks read both display columns and the
    // custom roles the delegate uses, with ids numbered by shown row.
    EXPECT_EQ(cell(1, AppListModel::VersionColumn), QStringLiteral("—"));
    EXPECT_EQ(cell(1, AppListModel::TypeColumn), QStringLiteral("用户"));
    EXPECT_EQ(cell(1, 0, AppListModel::IdRole), QStringLiteral("apps-row:1"));
    EXPECT_EQ(cell(1, 0, AppListModel::InitialRole), QStringLiteral("C"));
    EXPECT_EQ(text("apps-agent-status"), idle_agent_text());
    EXPECT_EQ(error_text(), QString());
    EXPECT_EQ(placeholder_title(), QString());
    // With no operation run yet, the status bar stays hidden.
    EXPECT_FALSE(find<QWidget>("apps-status-bar")->isVisibleTo(&page()));
}

TEST_F(AppsListTest, AllMakesTwoQueriesAndListsUserAppsBeforeSystemApps) {
    on_list(kUserList, out(kUserApps));
    on_list(kSystemList, out(kSystemApps));
    page();
    wait_calls(1);
    // Index 2 is the combined tab: switching to it sends a fresh user query and then a system
    // query, three calls counting the first load.
    find<QTabBar>("apps-filter")->setCurrentIndex(2);
    EXPECT_EQ(shown_packages(),
              (std::vector<std::string>{"com.a", "com.a.b", "com.b"}));  // old rows stay while loading
    EXPECT_TRUE(button("apps-refresh")->property("loading").toBool());
    wait_calls(3);

    EXPECT_EQ(fake_.calls(), (Calls{list_call(kUserList), list_call(kUserList), list_call(kSystemList)}));
    EXPECT_EQ(shown_packages(), (std::vector<std::string>{"com.a", "com.a.b", "com.b", "android.sys", "com.chrome"}));
    // Row 3 is android.sys, the first system row.
    EXPECT_EQ(cell(3, AppListModel::TypeColumn), QStringLiteral("系统"));
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 5 个应用"));

    // Index 1 is the system tab, which needs only one query, the fourth call.
    find<QTabBar>("apps-filter")->setCurrentIndex(1);
    wait_calls(4);
    EXPECT_EQ(fake_.calls().back(), list_call(kSystemList));
    EXPECT_EQ(shown_packages(), (std::vector<std::string>{"android.sys", "com.chrome"}));
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 2 个系统应用"));
}

TEST_F(AppsListTest, AFailedQueryEmptiesTheListShowsTheErrorAndLogsIt) {
    on_list(kUserList, out(kUserApps));
    // Only the system query fails, yet the combined list empties instead of keeping the user rows.
    on_list(kSystemList, fail("Error: pm busy"));
    page();
    wait_calls(1);
    find<QTabBar>("apps-filter")->setCurrentIndex(2);
    wait_calls(3);

    // fail() reports exit code 1 unless told otherwise, which the message carries.
    const QString expected = QStringLiteral("adb 命令失败 (exit=1): Error: pm busy");
    EXPECT_EQ(error_text(), expected);
    EXPECT_EQ(shown_packages(), std::vector<std::string>{});
    EXPECT_TRUE(shows_failed_list());
    EXPECT_NE(log_text().find("[WARN] 加载应用列表失败：" + expected.toStdString()), std::string::npos);

    // The next successful load clears the error.
    find<QTabBar>("apps-filter")->setCurrentIndex(0);
    // Going back to the user tab is the fourth call, and its success hides the error bar.
    wait_calls(4);
    EXPECT_EQ(error_text(), QString());
    EXPECT_EQ(shown_packages().size(), 3u);
}

// A device that vanished says so; the page does not claim it has no apps.
TEST_F(AppsListTest, AVanishedDeviceShowsItsErrorInPlaceOfTheList) {
    // on_sequence answers the same call with each entry in turn: the first load fails as if the
    // device were gone, and the refresh after it gets the three apps.
    fake_.on_sequence(list_call(kUserList), {fail("error: device 'SER1' not found"), out(kUserApps)});
    page();
    wait_calls(1);
    EXPECT_EQ(error_text(), QStringLiteral("adb 命令失败 (exit=1): error: device 'SER1' not found"));
    EXPECT_TRUE(shows_failed_list());

    QTest::mouseClick(button("apps-refresh"), Qt::LeftButton);
    wait_calls(2);
    EXPECT_EQ(error_text(), QString());
    // The failed state hid the count; a good load shows it again.
    EXPECT_TRUE(find<QWidget>("apps-count")->isVisibleTo(&page()));
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 3 个用户应用"));
    EXPECT_EQ(shown_packages().size(), 3u);
}

TEST_F(AppsListTest, SearchFiltersTheShownRowsButNotTheCount) {
    on_list(kUserList, out(kUserApps));
    page();
    wait_calls(1);
    auto* search = find<QLineEdit>("apps-search");
    EXPECT_EQ(search->placeholderText(), QStringLiteral("搜索包名或应用名"));

    // " A.B " still matches com.a.b alone, so the search ignores the spaces and the case. The
    // matching row is renumbered as row 0.
    QTest::keyClicks(search, QStringLiteral(" A.B "));
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.a.b"});
    EXPECT_EQ(cell(0, 0, AppListModel::IdRole), QStringLiteral("apps-row:0"));
    // The count keeps all three loaded apps, not just the matching ones.
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 3 个用户应用"));

    search->clear();
    QTest::keyClicks(search, QStringLiteral("zzz"));
    EXPECT_EQ(shown_packages(), std::vector<std::string>{});
    EXPECT_EQ(placeholder_title(), QStringLiteral("无匹配应用"));
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 3 个用户应用"));

    // Text written from code is not an edit.
    search->setText(QString());
    // setText from code neither changes the placeholder nor sends a query: the fake still holds
    // only the first call.
    EXPECT_EQ(placeholder_title(), QStringLiteral("无匹配应用"));
    EXPECT_EQ(fake_.calls().size(), 1u);
}

TEST_F(AppsListTest, TheSelectionFollowsThePackageAcrossReloads) {
    on_list(kUserList, out(kUserApps));
    page();
    wait_calls(1);
    QTableView* view = table();
    // This clicks the centre of row 1, com.a.b.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(cell(1, 0, AppListModel::SelectedRole), QStringLiteral("true"));
    EXPECT_EQ(cell(0, 0, AppListModel::SelectedRole), QStringLiteral("false"));

    QTest::keyClicks(find<QLineEdit>("apps-search"), QStringLiteral("a.b"));
    // After filtering, com.a.b is row 0 and is still selected, so the selection follows the
    // package, not the row number.
    EXPECT_EQ(cell(0, 0, AppListModel::SelectedRole), QStringLiteral("true"));
}

TEST_F(AppsListTest, WithoutADeviceThePageIsEmptyAndItsDeviceButtonsAreOff) {
    state_.active_serial.reset();
    page();
    EXPECT_EQ(placeholder_title(), QStringLiteral("请先连接设备"));
    EXPECT_FALSE(button("apps-agent-enable")->isEnabled());
    EXPECT_FALSE(button("apps-agent-disable")->isEnabled());
    EXPECT_FALSE(button("apps-install")->isEnabled());
    // Refresh stays enabled without a device, but clicking it sends nothing to adb.
    EXPECT_TRUE(button("apps-refresh")->isEnabled());
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 0 个用户应用"));
    QTest::mouseClick(button("apps-refresh"), Qt::LeftButton);
    EXPECT_TRUE(fake_.calls().empty());
}

TEST_F(AppsListTest, DeselectingEmptiesListSelectionAndErrorButKeepsTheStatus) {
    on_list(kUserList, out(kUserApps));
    fake_.on({"-s", "SER1", "uninstall", "com.a"}, out("Success\n"));
    page();
    wait_calls(1);
    page().select_row("com.a");
    page().confirm_uninstall("com.a", QStringLiteral("com.a"));
    QTest::mouseClick(::button(tarvintel_ui::dialogs::top_dialog(&window_), "dialog-ok"), Qt::LeftButton);
    // The uninstall and the reload after it bring the calls to three.
    wait_calls(3);
    ASSERT_EQ(status_text(), QStringLiteral("卸载 com.a 完成"));

    // Clearing the serial empties the list, yet the last status stays.
    state_.set_active_serial(std::nullopt);
    state_.notify();
    EXPECT_EQ(shown_packages(), std::vector<std::string>{});
    EXPECT_EQ(placeholder_title(), QStringLiteral("请先连接设备"));
    EXPECT_EQ(status_text(), QStringLiteral("卸载 com.a 完成"));

    // The same device again is a change too; a notification with the same serial is not.
    state_.set_active_serial("SER1");
    state_.notify();
    // The second notify repeats SER1 unchanged and sends no query, so the total stays at four.
    state_.notify();
    wait_calls(4);
    EXPECT_EQ(fake_.calls().size(), 4u);
    // com.a was selected before the device was dropped; it is no longer selected after the reload.
    EXPECT_EQ(cell(0, 0, AppListModel::SelectedRole), QStringLiteral("false"));
}

TEST_F(AppsListTest, ALateListOfTheDeviceSelectedBeforeIsDropped) {
    // SER1's list answers 600 ms late, while SER2's answers at once; the page switches to SER2
    // straight after its first query.
    fake_.on(list_call(kUserList), {{"stdout", kUserApps}, {"delay_ms", 600}});
    fake_.on({"-s", "SER2", "shell", "pm list packages -f -3"}, out("package:/data/app/x/base.apk=com.other\n"));
    page();
    state_.set_active_serial("SER2");
    state_.notify();
    ASSERT_TRUE(QTest::qWaitFor([this] { return fake_.calls().size() == 2; }, 10000));
    // Waiting 900 ms outlasts the delay, so SER1's late answer has come back and must have been
    // dropped.
    QTest::qWait(900);
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.other"});
    EXPECT_TRUE(idle());
}
