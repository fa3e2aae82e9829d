/*
 * Drives the processes page against a fake adb that serves recorded ps and /proc/meminfo output,
 * and checks what the list, memory line, search, sort, kill and detail controls show and which adb
 * calls they make. ProcessesPageTest builds a page on a host window over a shared AppState. Tests
 * pick a device through select(), which notifies the page, and settle() waits until no list load
 * or kill job is running, because the page reads on worker jobs and applies the results on the UI
 * thread. ListChangeTest adds a file gate that holds chosen adb answers open, so a kill or a
 * detail can be tried while a device's list is still being read. The last tests call the detail
 * view and the text helpers directly.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "components/busy_button.h"
#include "components/error_bar.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/output_button.h"
#include "fake_adb_scenario.h"
#include "page_test_support.h"
#include "pages/processes/process_detail.h"
#include "pages/processes/process_model.h"
#include "pages/processes/process_texts.h"
#include "pages/processes/processes_page.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_core::processes::MemInfo;
using tarvintel_core::processes::ProcessEntry;
using tarvintel_core::processes::ProcessSortKey;
using tarvintel_test::FakeAdb;
using tarvintel_test::PrivateHome;
using tarvintel_ui::pages::processes::ProcessDetail;
using tarvintel_ui::pages::processes::ProcessesPage;
using tarvintel_ui::pages::processes::ProcessModel;
using Args = std::vector<std::string>;

namespace {

// Patterns for the fake adb. The "*" in the serial slot matches any device, so one rule answers
// dev1 and dev2 alike. kPs is the column form of ps, and kPsPlain is the bare form the page falls
// back to when that fails.
const Args kPs = {"-s", "*", "shell", "ps", "-A", "-o", "PID,USER,RSS,VSZ,NAME"};
const Args kPsPlain = {"-s", "*", "shell", "ps", "-A"};
const Args kMeminfo = {"-s", "*", "shell", "cat", "/proc/meminfo"};

// An answer whose stdout is read from the named file in the device fixture folder.
nlohmann::json fixture(const std::string& name) {
    return {{"stdout_file", std::string(TARVINTEL_DEVICE_FIXTURES) + "/" + name}};
}

// True for any recorded call whose shell command is ps, in either form: index 3 comes after "-s",
// the serial and "shell".
bool is_ps(const Args& call) { return call.size() >= 5 && call[3] == "ps"; }

class ProcessesPageTest : public ::testing::Test {
public:
    // adb_path must point at the fake before the page exists, so every job the page starts runs
    // the fake. The page is a child of window_, and window_ is destroyed before state_ because
    // members go in reverse order, so the page never outlives the state it holds.
    ProcessesPageTest() {
        state_.adb_path = adb_.path();
        page_ = new ProcessesPage(state_, &window_);
        window_.hold(page_);
    }

    void serve_fixtures() {
        adb_.on(kPs, fixture("ps_toybox_columns.txt"));
        adb_.on(kMeminfo, fixture("meminfo_modern.txt"));
    }

    // Sets the active device and tells listeners, as a device switch does; std::nullopt deselects.
    void select(std::optional<std::string> serial) {
        state_.active_serial = std::move(serial);
        state_.notify();
    }

    // Fails the test if a list load or a kill is still running when wait_until gives up.
    void settle() {
        ASSERT_TRUE(wait_until([this] { return !page_->loading() && !page_->killing(); }));
    }

    // Serves the fixtures to dev1 and waits for its list, leaving at least one row to act on.
    void load() {
        serve_fixtures();
        select("dev1");
        settle();
        ASSERT_FALSE(page_->rows().empty());
    }

    template <class T = QPushButton>
    T* find(const QString& id) {
        return tarvintel_test::require<T>(page_, id);
    }

    QTableView* list() { return find<QTableView>(QStringLiteral("proc-list")); }
    // The text of whichever placeholder the content stack shows in place of the table.
    QString placeholder() { return shown_placeholder(find<QStackedWidget>(QStringLiteral("proc-content"))); }
    QString text_of(const char* id) { return find<QLabel>(QString::fromLatin1(id))->text(); }

    // The pids of the shown rows, top to bottom.
    std::vector<uint32_t> shown_pids() {
        std::vector<uint32_t> pids;
        QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // Column 0 carries the pid under PidRole whatever its display text, so this reads the
            // model's current sorted and filtered order.
            pids.push_back(model->index(row, 0).data(ProcessModel::PidRole).toUInt());
        }
        return pids;
    }

    // Returns -1 when the pid is not among the shown rows, as after a search or a switch.
    int row_of(uint32_t pid) {
        const auto pids = shown_pids();
        for (size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] == pid) return static_cast<int>(i);
        }
        return -1;
    }

    // A row counts as tinted when its model returns any background at all, which marks the
    // selected process.
    bool tinted(int row) { return list()->model()->index(row, 0).data(Qt::BackgroundRole).isValid(); }

    // Clears first so each query replaces the last, then types key by key so the filter sees real
    // edits.
    void search(const QString& text) {
        auto* input = find<QLineEdit>(QStringLiteral("proc-search"));
        input->clear();
        QTest::keyClicks(input, text);
    }

    // Counts list reads of any form on any device, so a test can tell whether a kill triggered a
    // reload.
    size_t ps_calls() {
        size_t count = 0;
        for (const Args& call : adb_.calls()) count += is_ps(call) ? 1 : 0;
        return count;
    }

    PrivateHome home_;
    FakeAdb adb_;
    AppState state_;
    PageHostWindow window_;
    ProcessesPage* page_ = nullptr;
};

}  // namespace

TEST_F(ProcessesPageTest, LoadsListAndMemoryOfANewDeviceOnce) {
    serve_fixtures();
    // Before a device is chosen, the no-device placeholder shows and the kill button is disabled.
    // Right after select() the loading placeholder shows.
    EXPECT_EQ(placeholder(), QStringLiteral("请先连接设备"));
    EXPECT_FALSE(find(QStringLiteral("proc-kill"))->isEnabled());
    select("dev1");
    EXPECT_EQ(placeholder(), QStringLiteral("正在读取设备进程"));
    settle();
    // A second notify for the same device must not read again: the call list below holds exactly
    // one ps and one meminfo.
    state_.notify();
    settle();
    EXPECT_EQ(adb_.calls(), (std::vector<Args>{{"-s", "dev1", "shell", "ps", "-A", "-o", "PID,USER,RSS,VSZ,NAME"},
                                               {"-s", "dev1", "shell", "cat", "/proc/meminfo"}}));
    // The count label shows the number of loaded rows.
    EXPECT_EQ(text_of("proc-count"), QStringLiteral("%1 个").arg(page_->rows().size()));
    EXPECT_EQ(text_of("proc-memory"), QStringLiteral("已用 1000.0 MB / 共 2.0 GB（50%）"));
    const auto pids = shown_pids();
    EXPECT_TRUE(std::is_sorted(pids.begin(), pids.end()));
    const int app = row_of(812);
    ASSERT_GE(app, 0);
    QAbstractItemModel* model = list()->model();
    EXPECT_EQ(model->index(app, ProcessModel::User).data().toString(), QStringLiteral("u0_a55"));
    // Pid 812's RSS is shown scaled with one decimal. An unread CPU shows a dash, and so does pid
    // 2188, which has no RSS.
    EXPECT_EQ(model->index(app, ProcessModel::Memory).data().toString(), QStringLiteral("640.0 KB"));
    EXPECT_EQ(model->index(app, ProcessModel::Cpu).data().toString(), QStringLiteral("—"));
    EXPECT_EQ(model->index(app, ProcessModel::Name).data().toString(), QStringLiteral("com.example.app"));
    // Row ids are built from the row's shown index, not from its pid.
    EXPECT_EQ(model->index(app, 0).data(ProcessModel::RowIdRole).toString(), QStringLiteral("proc-row:%1").arg(app));
    EXPECT_EQ(model->index(row_of(2188), ProcessModel::Memory).data().toString(), QStringLiteral("—"));
}

TEST_F(ProcessesPageTest, SortButtonsOrderTheRowsAndTheTintFollowsThePid) {
    load();
    // The selection follows the pid, not the row. After resorting, the tint moves with pid 812 and
    // row 0 stays plain.
    click_row(list(), row_of(812));
    EXPECT_EQ(page_->selected_pid(), 812u);
    EXPECT_TRUE(tinted(row_of(812)));

    // The proc-sort:N buttons map to sort keys by index; index 2 is RSS.
    find(QStringLiteral("proc-sort:2"))->click();
    EXPECT_EQ(page_->sort_key(), ProcessSortKey::Rss);
    EXPECT_EQ(shown_pids().front(), 904u);  // system_server has the largest RSS
    EXPECT_TRUE(tinted(row_of(812)));
    EXPECT_FALSE(tinted(0));
    const auto by_rss = shown_pids();
    find(QStringLiteral("proc-sort:2"))->click();  // the same key again keeps its direction
    EXPECT_EQ(shown_pids(), by_rss);
    // Exactly one sort button is checked: the one for the current key.
    for (int key = 0; key < 4; ++key) {
        EXPECT_EQ(find(QStringLiteral("proc-sort:%1").arg(key))->isChecked(), key == 2);
    }

    find(QStringLiteral("proc-sort:1"))->click();
    const auto by_name = shown_pids();
    EXPECT_EQ(by_name.front(), 2u);                 // "[kthreadd]" sorts before letters
    find(QStringLiteral("proc-refresh"))->click();  // the arriving list takes the chosen key
    settle();
    EXPECT_EQ(shown_pids(), by_name);
    EXPECT_EQ(page_->selected_pid(), 812u);  // still listed: kept
}

TEST_F(ProcessesPageTest, SearchNarrowsTheShownRowsButNotTheCount) {
    load();
    const QString count = text_of("proc-count");
    struct Case {
        const char* query;
        std::vector<uint32_t> pids;
    };
    // " 51 " is trimmed and then matches pid 512 by its digits. "SYSTEM" matches regardless of
    // case. A query may match several rows.
    const Case cases[] = {
        {" 51 ", {512}},
        {"SYSTEM", {904, 1502}},
        {"gms", {1777, 2188}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        search(QString::fromLatin1(c.query));
        EXPECT_EQ(shown_pids(), c.pids);
        // The count stays at the full list size. Only the table is narrowed, and it remains the
        // visible page of the stack.
        EXPECT_EQ(text_of("proc-count"), count);
        EXPECT_EQ(find<QStackedWidget>(QStringLiteral("proc-content"))->currentWidget(), list());
    }
    search(QStringLiteral("no such thing"));
    EXPECT_EQ(placeholder(), QStringLiteral("无匹配进程"));
    // Indices of the ids restart for every filtered view.
    search(QStringLiteral("system_server"));
    EXPECT_EQ(list()->model()->index(0, 0).data(ProcessModel::RowIdRole).toString(), QStringLiteral("proc-row:0"));
}

TEST_F(ProcessesPageTest, AFailedListKeepsTheMemoryAndDeselectingClearsEverything) {
    // The column form fails, then the bare fallback fails with exit 2. The page reports the
    // fallback's failure, with its text and exit code together.
    adb_.on(kPs, tarvintel_test::fail("ps: bad -o\n"));
    adb_.on(kPsPlain, tarvintel_test::fail("ps: boom\n", 2));
    adb_.on(kMeminfo, fixture("meminfo_modern.txt"));
    // The sort key and the search are set before any device is chosen, so the deselect below can
    // show that both survive.
    find(QStringLiteral("proc-sort:3"))->click();
    search(QStringLiteral("x"));
    select("dev1");
    settle();
    const QString error = QStringLiteral("adb 命令失败 (exit=2): ps: boom");
    EXPECT_EQ(page_->error(), error);
    EXPECT_EQ(find<components::ErrorBar>(QStringLiteral("error-bar"))->message(), error);
    // The memory read is separate from the list read, so it is kept even though the list failed.
    EXPECT_TRUE(page_->meminfo().has_value());
    EXPECT_EQ(placeholder(), QStringLiteral("暂无进程"));
    EXPECT_NE(log_text().find("[WARN] 加载进程列表失败：" + error.toStdString()), std::string::npos);

    // Deselecting clears the error, memory, count and placeholder, but keeps the chosen sort key
    // (index 3, CPU) and the search text.
    select(std::nullopt);
    EXPECT_EQ(page_->error(), std::nullopt);
    EXPECT_EQ(page_->meminfo(), std::nullopt);
    EXPECT_EQ(text_of("proc-memory"), QStringLiteral("内存 —"));
    EXPECT_EQ(text_of("proc-count"), QStringLiteral("0 个"));
    EXPECT_EQ(placeholder(), QStringLiteral("请先连接设备"));
    EXPECT_EQ(page_->sort_key(), ProcessSortKey::Cpu);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("proc-search"))->text(), QStringLiteral("x"));
}

// The list of a device the user has already left, failed or not, is neither
// shown nor logged: the next device's list is all the page holds.
TEST_F(ProcessesPageTest, AListOfADeviceLeftIsDropped) {
    // This pattern answers every dev1 call with a failure. dev2 falls through to the fixture
    // rules.
    adb_.on({"-s", "dev1", "**"}, tarvintel_test::fail("error: device offline\n"));
    serve_fixtures();
    select("dev1");
    // The failure of dev1 waits on the UI thread while the user moves on.
    ASSERT_TRUE(job_pool().waitForDone(15000));
    // By now dev1's failure is queued on the UI thread. The page must drop it because it belongs
    // to a device that is no longer active.
    select("dev2");
    settle();
    EXPECT_EQ(page_->error(), std::nullopt);
    EXPECT_FALSE(page_->rows().empty());
    EXPECT_TRUE(page_->meminfo().has_value());
    EXPECT_EQ(log_text().find("加载进程列表失败"), std::string::npos);
}

TEST_F(ProcessesPageTest, AKillAsksFirstThenEndsTheProcessAndReloads) {
    // The first list is the fixture. The reload after the kill lists only init, so the killed row
    // disappears.
    adb_.on_sequence(kPs, {fixture("ps_toybox_columns.txt"),
                           tarvintel_test::out("  PID USER RSS VSZ NAME\n    1 root 8124 10796276 init\n")});
    adb_.on(kMeminfo, fixture("meminfo_modern.txt"));
    // The kill takes 300 ms, long enough to observe its running state.
    adb_.on({"-s", "*", "shell", "kill", "-9", "*"}, {{"stdout", ""}, {"delay_ms", 300}});
    select("dev1");
    settle();
    click_row(list(), row_of(812));
    find(QStringLiteral("proc-kill"))->click();
    QDialog* dialog = dialogs::top_dialog(&window_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("结束进程确认"));
    EXPECT_EQ(tarvintel_test::require<QLabel>(dialog, QStringLiteral("dialog-message"))->text(),
              QStringLiteral("确定要终止进程 com.example.app（PID 812）吗？"));
    // Opening the confirmation starts nothing; only OK does.
    EXPECT_FALSE(page_->killing());
    button(dialog, "dialog-ok")->click();
    // Lets the closed dialog be deleted, so top_dialog reflects only what is still open.
    flush_deletions();

    EXPECT_EQ(page_->status(), QStringLiteral("正在终止进程 com.example.app（PID 812）…"));
    // While the kill runs, the progress bar shows and the output button is hidden.
    EXPECT_TRUE(find<QProgressBar>(QStringLiteral("proc-progress"))->isVisible());
    EXPECT_FALSE(find<dialogs::OutputButton>(QStringLiteral("proc-view-output"))->isVisible());
    ASSERT_TRUE(wait_until([this] { return !page_->killing(); }));
    settle();
    const auto calls = adb_.calls();
    // Calls 0 and 1 are the first ps and meminfo, so the kill is call 2 and the reload begins at
    // call 3.
    EXPECT_EQ(calls[2], (Args{"-s", "dev1", "shell", "kill", "-9", "812"}));
    EXPECT_TRUE(is_ps(calls[3]));
    EXPECT_EQ(page_->status(), QStringLiteral("已终止进程 com.example.app（PID 812）"));
    EXPECT_EQ(shown_pids(), std::vector<uint32_t>{1});
    // Pid 812 is not in the reloaded list, so the selection is dropped.
    EXPECT_EQ(page_->selected_pid(), std::nullopt);
    EXPECT_EQ(dialogs::top_dialog(&window_), nullptr);
    auto* output = find<dialogs::OutputButton>(QStringLiteral("proc-view-output"));
    EXPECT_TRUE(output->isVisible());
    EXPECT_EQ(output->output_title(), QStringLiteral("kill -9 812"));
    // The output text holds a stdout section and a stderr section; with both streams empty, only
    // the headings and separators remain.
    EXPECT_EQ(output->output_text(), QStringLiteral("stdout:\n\n\nstderr:\n"));
}

TEST_F(ProcessesPageTest, AFailedKillShowsItsOutputAndStillReloads) {
    serve_fixtures();
    // The kill fails with exit 1, with blank lines after both its stdout and its stderr.
    adb_.on({"-s", "*", "shell", "kill", "-9", "*"},
            {{"stdout", "\n\n"}, {"stderr", "kill: 812: Operation not permitted\n\n"}, {"exit", 1}});
    select("dev1");
    settle();
    click_row(list(), row_of(812));
    find(QStringLiteral("proc-kill"))->click();
    select("dev2");  // the kill still goes to the device the confirmation was opened for
    settle();
    // Counted after dev2's own load settles, so any later ps comes from the kill.
    const size_t ps_before = ps_calls();
    button(dialogs::top_dialog(&window_), "dialog-ok")->click();
    flush_deletions();
    ASSERT_TRUE(wait_until([this] { return !page_->killing(); }));
    settle();

    EXPECT_EQ(page_->status(), QStringLiteral("终止失败（退出码 1）"));
    // A failure is written in the error colour, not the accent.
    EXPECT_EQ(tarvintel_test::require<QLabel>(page_, QStringLiteral("proc-status"))->property("textRole").toString(),
              QStringLiteral("danger"));
    EXPECT_NE(log_text().find("[WARN] 终止进程失败（退出码 1）"), std::string::npos);
    const auto calls = adb_.calls();
    bool killed_on_dev1 = false;
    for (const Args& call : calls) killed_on_dev1 |= call == Args{"-s", "dev1", "shell", "kill", "-9", "812"};
    EXPECT_TRUE(killed_on_dev1);
    // A failed kill still reloads: exactly one more ps, for the device now active, followed by
    // that device's meminfo as the last call.
    EXPECT_EQ(ps_calls(), ps_before + 1);
    EXPECT_EQ(calls.back(), (Args{"-s", "dev2", "shell", "cat", "/proc/meminfo"}));

    // A failed kill opens its output dialog by itself, titled with the command that ran.
    QDialog* dialog = dialogs::top_dialog(&window_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("kill -9 812"));
    const QString body =
        tarvintel_test::require<QPlainTextEdit>(dialog, QStringLiteral("dialog-output"))->toPlainText();
    // Trailing blank lines are dropped. A stdout of only "\n\n" reads the same as the empty stdout
    // of the previous test, and stderr loses its final "\n\n".
    EXPECT_EQ(body, QStringLiteral("stdout:\n\n\nstderr:\nkill: 812: Operation not permitted"));
}

// The kill's progress, status and output come and go beside 详情 and 结束进程
// without moving them: a second click lands where the first did.
TEST_F(ProcessesPageTest, DetailAndKillStayPutWhileTheKillFeedbackChanges) {
    serve_fixtures();
    adb_.on({"-s", "*", "shell", "kill", "-9", "*"},
            {{"stderr", "kill: Operation not permitted\n"}, {"exit", 1}, {"delay_ms", 300}});
    // A shown and exposed window of fixed size gives the buttons real geometry to compare.
    window_.resize(900, 600);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    select("dev1");
    settle();
    click_row(list(), row_of(812));
    QPushButton* detail = find(QStringLiteral("proc-detail"));
    QPushButton* kill = find(QStringLiteral("proc-kill"));
    ASSERT_TRUE(detail && kill);
    // Flushes pending layout passes, then returns both buttons' positions in window coordinates.
    const auto laid_out = [&] {
        // Nested layouts post their requests one level at a time.
        for (int level = 0; level < 4; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return std::pair(detail->mapTo(&window_, QPoint(0, 0)), kill->mapTo(&window_, QPoint(0, 0)));
    };
    const auto before = laid_out();

    kill->click();
    button(dialogs::top_dialog(&window_), "dialog-ok")->click();
    flush_deletions();
    ASSERT_TRUE(find<QProgressBar>(QStringLiteral("proc-progress"))->isVisible());
    EXPECT_EQ(laid_out(), before) << "while the kill runs";

    ASSERT_TRUE(wait_until([this] { return !page_->killing(); }));
    settle();
    // Closes the failure's output dialog if one is open, so only the page's own layout is
    // measured.
    if (QDialog* output = dialogs::top_dialog(&window_)) output->close();
    ASSERT_TRUE(find<dialogs::OutputButton>(QStringLiteral("proc-view-output"))->isVisible());
    EXPECT_EQ(laid_out(), before) << "after the kill failed";
}

TEST_F(ProcessesPageTest, KillAndDetailNeedASelectionAndKillADevice) {
    load();
    // With no row selected, both actions only put a prompt in the status line and open no dialog.
    page_->confirm_kill();
    EXPECT_EQ(page_->status(), QStringLiteral("请先选择要结束的进程"));
    page_->open_detail();
    EXPECT_EQ(page_->status(), QStringLiteral("请先选择要查看的进程"));
    EXPECT_EQ(dialogs::top_dialog(&window_), nullptr);

    click_row(list(), row_of(812));
    state_.active_serial.reset();  // not yet noticed by the page
    find(QStringLiteral("proc-kill"))->click();
    // The kill checks the active device itself and reports through the error, without opening a
    // confirmation.
    EXPECT_EQ(page_->error(), QStringLiteral("请先连接设备"));
    EXPECT_EQ(dialogs::top_dialog(&window_), nullptr);

    // The detail needs no device: it shows the row as loaded.
    find(QStringLiteral("proc-detail"))->click();
    QDialog* dialog = dialogs::top_dialog(&window_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("进程详情"));
    EXPECT_EQ(tarvintel_test::require<QLabel>(dialog, QStringLiteral("detail-value:名称"))->text(),
              QStringLiteral("com.example.app"));
    // VSZ shows the raw KB count, followed by a scaled size in brackets.
    EXPECT_EQ(tarvintel_test::require<QLabel>(dialog, QStringLiteral("detail-value:VSZ"))->text(),
              QStringLiteral("980 KB（980.0 KB）"));
}

namespace {

// ---- the selected process while the list of another device is being read ----

const Args kKill = {"-s", "*", "shell", "kill", "-9", "*"};
// dev2 has its own pid 812, a process of its own.
const char* const kDev2Ps =
    "  PID USER RSS VSZ NAME\n  812 system 9000 9000 dev2.important\n 5003 u0_a9 100 100 dev2.other\n";
// The status shown when an action is tried after the active device changed without the page being
// told.
const QString kRefused = QStringLiteral("设备已切换，请等待进程列表读取完成");

// How the list changes under the selected row (dev1's pid 812).
enum class Change {
    Switch,            // another device is selected; its list is still being read
    SwitchNotYetSeen,  // another device is selected; the page has not been told yet
    SameDeviceReload,  // dev1's list is read again
};
enum class Act { Kill, Detail, KillConfirmedBeforeTheChange };

// One row of the parameter table: how the list changes, what the user does, and the expected
// kills, status and detail.
struct ChangeCase {
    const char* name;
    Change change;
    Act act;
    std::vector<Args> kills;        // every kill that runs
    std::optional<QString> status;  // what the status line says at the end
    std::optional<QString> detail;  // the process the detail dialog shows, none for no dialog
};

// Names each case in gtest output by its name field.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ListChangeTest : public ProcessesPageTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    // Opens the gate if it is still shut and waits for the job pool, so no held adb call is still
    // running when the fixture's members are destroyed.
    ~ListChangeTest() override {
        release();
        job_pool().waitForDone(30000);
    }

    // An answer that ends only when release() is called.
    nlohmann::json held(const nlohmann::json& answer) {
        // The fake adb waits for the gate file to exist before answering, and every held answer
        // shares the one gate.
        nlohmann::json out = answer;
        out["wait_for_file"] = gate_.string();
        return out;
    }
    // Writing the gate file lets every held answer finish at once.
    void release() { tarvintel_test::write_file(gate_, "go"); }

    // Clicks OK on a kill confirmation if one is on top. It does nothing when no dialog is open or
    // a different dialog is on top.
    void confirm_if_asked() {
        QDialog* dialog = dialogs::top_dialog(&window_);
        if (dialog == nullptr || dialog->windowTitle() != QStringLiteral("结束进程确认")) return;
        button(dialog, "dialog-ok")->click();
        flush_deletions();
    }

    // Every kill call on any device, in the order it was made.
    std::vector<Args> kills() {
        std::vector<Args> out;
        for (const Args& call : adb_.calls()) {
            if (call.size() > 3 && call[3] == "kill") out.push_back(call);
        }
        return out;
    }

    // The name shown in an open detail dialog, or nullopt when no dialog or a different dialog is
    // on top.
    std::optional<QString> shown_detail() {
        QDialog* dialog = dialogs::top_dialog(&window_);
        if (dialog == nullptr || dialog->windowTitle() != QStringLiteral("进程详情")) return std::nullopt;
        return tarvintel_test::require<QLabel>(dialog, QStringLiteral("detail-value:名称"))->text();
    }

private:
    // Removed with its folder when the fixture ends. gate_ is built from it, which works because
    // gates_ is declared first.
    tarvintel_test::TempDir gates_;
    std::filesystem::path gate_ = gates_.path() / "release";
};

}  // namespace

// The selected process is ended or shown only as the device it was listed on
// has it, and only while the page shows that device: the rows of a device left
// give way to the loading state, so that they offer nothing on the next one.
TEST_P(ListChangeTest, TheSelectedProcessIsOnlyActedOnWhereItWasListed) {
    // dev2's list is held until release(). dev1's first list is served at once and its second, the
    // reload, is held. This leaves a window in which the user acts while a list is still being
    // read.
    const ChangeCase& c = GetParam();
    adb_.on({"-s", "dev2", "shell", "ps", "-A", "-o", "PID,USER,RSS,VSZ,NAME"}, held(tarvintel_test::out(kDev2Ps)));
    adb_.on_sequence(kPs, {fixture("ps_toybox_columns.txt"), held(fixture("ps_toybox_columns.txt"))});
    adb_.on(kMeminfo, fixture("meminfo_modern.txt"));
    adb_.on(kKill, tarvintel_test::out(""));
    select("dev1");
    settle();
    click_row(list(), row_of(812));
    // For this act, the confirmation opens on dev1's row before the change and is confirmed after
    // it.
    if (c.act == Act::KillConfirmedBeforeTheChange) find(QStringLiteral("proc-kill"))->click();

    switch (c.change) {
    case Change::Switch:
        select("dev2");
        EXPECT_EQ(placeholder(), QStringLiteral("正在读取设备进程"));
        EXPECT_EQ(page_->selected_pid(), std::nullopt);
        EXPECT_FALSE(find(QStringLiteral("proc-kill"))->isEnabled());
        break;
    // The state changes without a notify, so the page still shows dev1's rows.
    case Change::SwitchNotYetSeen: state_.active_serial = "dev2"; break;
    case Change::SameDeviceReload:
        find<components::BusyButton>(QStringLiteral("proc-refresh"))->click();
        ASSERT_TRUE(page_->loading());
        ASSERT_GE(row_of(812), 0);  // the rows and the selection stay while dev1 is read again
        EXPECT_TRUE(tinted(row_of(812)));
        break;
    }
    switch (c.act) {
    case Act::Kill:
        page_->confirm_kill();
        confirm_if_asked();
        break;
    case Act::Detail: page_->open_detail(); break;
    case Act::KillConfirmedBeforeTheChange: confirm_if_asked(); break;
    }
    // No kill may still be running when the detail dialog is checked.
    ASSERT_TRUE(wait_until([this] { return !page_->killing(); }));
    EXPECT_EQ(shown_detail(), c.detail);

    // Releasing lets the held list arrive, so its rows and the final status can be checked.
    release();
    settle();
    EXPECT_EQ(kills(), c.kills);
    EXPECT_EQ(page_->status(), c.status);
    if (c.change == Change::Switch) {
        // dev2's rows include a pid 812 that is a different process, so the selection does not
        // carry over to it.
        EXPECT_EQ(shown_pids(), (std::vector<uint32_t>{812, 5003}));
        EXPECT_EQ(page_->selected_pid(), std::nullopt);  // dev2's 812 is another process
    }
}

// After a notified switch, nothing is selected. After an unnoticed switch, both actions are
// refused. A kill confirmed before a switch still runs on dev1. During a reload of the same
// device, the selection stays usable.
INSTANTIATE_TEST_SUITE_P(
    Changes, ListChangeTest,
    ::testing::Values(
        ChangeCase{"KillAfterSwitch", Change::Switch, Act::Kill, {}, QStringLiteral("请先选择要结束的进程"), {}},
        ChangeCase{"DetailAfterSwitch", Change::Switch, Act::Detail, {}, QStringLiteral("请先选择要查看的进程"), {}},
        ChangeCase{"KillAfterUnseenSwitch", Change::SwitchNotYetSeen, Act::Kill, {}, kRefused, {}},
        ChangeCase{"DetailAfterUnseenSwitch", Change::SwitchNotYetSeen, Act::Detail, {}, kRefused, {}},
        // Confirmed for dev1's process, the kill goes to dev1 whatever is selected since.
        ChangeCase{"KillConfirmedAfterSwitch",
                   Change::Switch,
                   Act::KillConfirmedBeforeTheChange,
                   {{"-s", "dev1", "shell", "kill", "-9", "812"}},
                   QStringLiteral("已终止进程 com.example.app（PID 812）"),
                   {}},
        ChangeCase{"KillWhileTheSameDeviceReloads",
                   Change::SameDeviceReload,
                   Act::Kill,
                   {{"-s", "dev1", "shell", "kill", "-9", "812"}},
                   QStringLiteral("已终止进程 com.example.app（PID 812）"),
                   {}},
        ChangeCase{"DetailWhileTheSameDeviceReloads",
                   Change::SameDeviceReload,
                   Act::Detail,
                   {},
                   std::nullopt,
                   QStringLiteral("com.example.app")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessDetailView, ShowsEachValueOrADash) {
    ProcessEntry full;
    full.pid = 4242;
    full.user = "u0_a1";
    full.name = "com.x";
    full.rss_kb = 2048;
    full.vsz_kb = UINT64_MAX;
    full.cpu = 12.345f;
    ProcessEntry bare;
    bare.pid = 7;
    bare.name = "bare";
    struct Case {
        const ProcessEntry& row;
        QString user, rss, vsz, cpu;
    };
    // RSS of 2048 KB reads 2.0 MB. VSZ of UINT64_MAX KB no longer fits once multiplied to bytes,
    // so it shows 2^64 − 1 bytes, which divided by 1024^4 is 2^24, or 16777216.0 TB. CPU 12.345
    // shows one decimal. The bare row shows a dash for every absent field.
    const Case cases[] = {
        {full, "u0_a1", "2048 KB（2.0 MB）", "18446744073709551615 KB（16777216.0 TB）", "12.3%"},
        {bare, "—", "—", "—", "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name);
        ProcessDetail detail(c.row);
        auto value = [&](const QString& label) {
            return tarvintel_test::require<QLabel>(&detail, QStringLiteral("detail-value:") + label)->text();
        };
        EXPECT_EQ(value(QStringLiteral("PID")), QString::number(c.row.pid));
        EXPECT_EQ(value(QStringLiteral("用户")), c.user);
        EXPECT_EQ(value(QStringLiteral("RSS")), c.rss);
        EXPECT_EQ(value(QStringLiteral("VSZ")), c.vsz);  // the byte count is held at the largest value
        EXPECT_EQ(value(QStringLiteral("CPU")), c.cpu);
    }
}

TEST(ProcessTexts, MemorySummary) {
    struct Case {
        const char* name;
        std::optional<MemInfo> meminfo;
        QString text;
    };
    auto mem = [](uint64_t total, uint64_t available) {
        MemInfo m;
        m.mem_total = total;
        m.mem_available = available;
        return std::optional<MemInfo>(m);
    };
    // Used is total minus available, never below zero, and both are scaled in steps of 1024 with
    // one decimal. For example, 8000000 KB total and 2000000 available give 6000000 KB used: 5.7
    // GB of 7.6 GB, which is 75%. A zero total gives 0%.
    const Case cases[] = {
        {"typical", mem(8000000, 2000000), QStringLiteral("已用 5.7 GB / 共 7.6 GB（75%）")},
        {"more available than total", mem(1000, 5000), QStringLiteral("已用 0 B / 共 1000.0 KB（0%）")},
        {"no total", mem(0, 0), QStringLiteral("已用 0 B / 共 0 B（0%）")},
        {"not read", std::nullopt, QStringLiteral("内存 —")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pages::processes::memory_text(c.meminfo), c.text);
    }
    ProcessEntry row;
    row.cpu = 3.0f;
    // The table's CPU cell has one decimal and no percent sign, unlike the detail view.
    EXPECT_EQ(pages::processes::cpu_cell(row), QStringLiteral("3.0"));
}
