/*
 * These tests drive a TerminalPage through its child widgets, found by object name, and through
 * its public accessors. They cover opening, closing and selecting tabs, submitting input,
 * suggestions, copy, paste and interrupt, ended sessions, font size, quick commands and scrolling.
 * Each page is built from fixture sources whose library loader returns a small JSON spec that is
 * parsed once. The fixture's TerminalEnv chooses the shell or adb that a tab starts, so it is set
 * before the page or tab that should use it is created. Shell output arrives asynchronously, so
 * checks on it poll with wait_until instead of assuming timing.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <future>

#include "base/core_error.h"
#include "components/error_bar.h"
#include "fake_adb_scenario.h"
#include "pages/terminal/output_model.h"
#include "pages/terminal/suggestion_list.h"
#include "pages/terminal/terminal_page.h"
#include "pages/terminal/terminal_tab.h"
#include "state/app_state.h"
#include "terminal/capped_line.h"
#include "terminal_test_support.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_core::CoreError;
using tarvintel_core::specs::SpecLibrary;
using tarvintel_ui::pages::terminal::LineKind;
using tarvintel_ui::pages::terminal::OutputModel;
using tarvintel_ui::pages::terminal::TerminalPage;
using tarvintel_ui::pages::terminal::TerminalPageSources;
using tarvintel_ui::pages::terminal::TerminalTab;
using terminal_test::wait_until;

namespace {

// The spec holds adb, with the subcommands install and devices, and git, which has only a
// description. The suggestion tests rely on "ad" matching only adb, "g" only git, and "adb dev"
// only devices.
constexpr const char* kLibrary = R"json({
  "adb": {"name": "adb", "description": "Android Debug Bridge",
          "subcommands": [{"name": "install", "description": "Install an app"},
                          {"name": "devices", "description": "List devices"}]},
  "git": {"description": "Version control"}
})json";

const SpecLibrary* fixture_library() {
    // The function-local static outlives every page, so the pointer handed to each loader stays
    // valid across all tests in the run.
    static const SpecLibrary library = tarvintel_core::specs::parse_library(kLibrary).value();
    return &library;
}

TerminalPageSources fixture_sources() {
    // Only the library loader is replaced; quick commands and every other source stay builtin, and
    // the loader returns the parsed fixture at once.
    TerminalPageSources sources = TerminalPageSources::builtin();
    sources.load_library = [] { return tarvintel_core::Result<const SpecLibrary*>(fixture_library()); };
    return sources;
}

class TerminalPageTest : public ::testing::Test {
protected:
    std::unique_ptr<TerminalPage> make_page(TerminalPageSources sources = fixture_sources()) {
        // The page keeps a reference to *state_, and the page is always a local of the test body,
        // so it is destroyed before the fixture's state.
        auto page = std::make_unique<TerminalPage>(*state_, std::move(sources));
        page->resize(900, 600);
        // The page is shown because Qt reports isVisible as false for children of a hidden parent,
        // and the visibility checks need the page's own choice.
        page->show();
        return page;
    }

    template <class T>
    static T* find(const TerminalPage& page, const QString& id) {
        return tarvintel_test::require<T>(&page, id);
    }
    // Unlike find, this uses findChild directly, so an absent widget is an ordinary false result.
    static bool exists(const TerminalPage& page, const QString& id) { return page.findChild<QWidget*>(id) != nullptr; }
    static QLineEdit* input(const TerminalPage& page) { return find<QLineEdit>(page, "terminal-input"); }
    static QTabBar* tab_bar(const TerminalPage& page) { return find<QTabBar>(page, "terminal-tabs"); }

    static std::vector<std::string> titles(const TerminalPage& page) {
        std::vector<std::string> out;
        // Titles are collected in tab order, so the close tests can compare the whole remaining
        // sequence.
        for (size_t i = 0; i < page.tab_count(); ++i) out.push_back(page.tab(i)->title());
        return out;
    }
    static bool output_has(const TerminalPage& page, const QString& text) {
        const auto* model = page.output_model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The whole row text must match, so a row that only contains the text does not count.
            if (model->row_text(row) == text) return true;
        }
        return false;
    }
    static bool error_shown(const TerminalPage& page) {
        auto* bar = find<components::ErrorBar>(page, "terminal-error");
        // A missing bar counts as not shown.
        return bar != nullptr && bar->isVisible();
    }
    static void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(widget, key, modifiers);
    }
    // keyClicks sends one key event per character into the input, so suggestions update after each
    // keystroke, as they would for a user.
    static void type(TerminalPage& page, const QString& text) { QTest::keyClicks(input(page), text); }

    // A tab takes whatever environment is current when it is created, which the retry and new_tab
    // steps below rely on.
    terminal_test::TerminalEnv env_;
    // The page reads active_serial and settings from this state, and tests push changes into it
    // through notify.
    std::unique_ptr<AppState> state_ = std::make_unique<AppState>();
};

}  // namespace

TEST_F(TerminalPageTest, StartsWithOneLocalTabThatRunsTypedCommands) {
    auto page = make_page();
    ASSERT_EQ(page->tab_count(), 1u);
    EXPECT_EQ(page->tab(0)->title(), "本地");
    EXPECT_TRUE(page->tab(0)->kind().is_local());
    EXPECT_EQ(page->active(), 0u);
    EXPECT_FALSE(page->error());
    EXPECT_FALSE(error_shown(*page));
    EXPECT_EQ(tab_bar(*page)->count(), 1);
    EXPECT_EQ(input(*page)->placeholderText(), "输入命令，回车执行");
    // While a tab's output is empty, the page shows a single hint row.
    EXPECT_TRUE(output_has(*page, "输入命令并回车执行"));

    type(*page, "echo hello");
    press(input(*page), Qt::Key_Return);
    // The input is cleared on submit, before any output has come back.
    EXPECT_EQ(input(*page)->text(), "");
    ASSERT_TRUE(wait_until([&] { return output_has(*page, "hello"); }));
    const auto* model = page->output_model();
    // After the submit there are three rows: a rule, the echoed command behind the prompt, and the
    // shell's output. The hint row is gone.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->row_kind(0), LineKind::Rule);
    EXPECT_EQ(model->row_text(1), "❯ echo hello");
    EXPECT_EQ(model->row_kind(1), LineKind::Echo);
    EXPECT_EQ(model->row_kind(2), LineKind::Default);
    EXPECT_FALSE(output_has(*page, "输入命令并回车执行"));
}

TEST_F(TerminalPageTest, ClosingTabsKeepsTheActiveTabWherePossible) {
    struct Case {
        size_t active;
        size_t closed;
        std::vector<std::string> left;
        std::string active_title;
    };
    // Each case opens three tabs, selects the tab at index active, then closes the tab at index
    // closed. For {1, 1} the tabs left are the first and third, and index 1 now holds the right
    // neighbour. For {2, 0} the active tab moves from index 2 to 1 but stays the same tab.
    const Case cases[] = {
        {2, 0, {"本地 2", "本地 3"}, "本地 3"},  // left of the active one
        {2, 2, {"本地", "本地 2"}, "本地 2"},    // the active last one
        {1, 1, {"本地", "本地 3"}, "本地 3"},    // the active middle one: its right neighbour
        {0, 2, {"本地", "本地 2"}, "本地"},      // right of the active one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        auto page = make_page();
        page->new_tab();
        page->new_tab();
        ASSERT_EQ(titles(*page), (std::vector<std::string>{"本地", "本地 2", "本地 3"}));
        // new_tab makes the tab it opens active.
        EXPECT_EQ(page->active(), 2u);
        page->select_tab(c.active);
        // Each tab has its own close button, named after its index.
        find<QToolButton>(*page, QStringLiteral("terminal-tab-close:%1").arg(c.closed))->click();
        EXPECT_EQ(titles(*page), c.left);
        EXPECT_EQ(page->active_tab()->title(), c.active_title);
        // The tab bar's current index always mirrors the page's active tab.
        EXPECT_EQ(tab_bar(*page)->currentIndex(), static_cast<int>(page->active()));
        EXPECT_EQ(tab_bar(*page)->tabText(0).toStdString(), c.left[0]);
    }
}

TEST_F(TerminalPageTest, ClosingTheOnlyTabOpensAFreshOne) {
    auto page = make_page();
    // The tab gets a line so the test can tell the fresh tab from the old one.
    ASSERT_TRUE(page->tab(0)->write_line("echo old").ok());
    // Closing the last tab replaces it with a new tab that has no lines.
    page->close_tab(0);
    ASSERT_EQ(page->tab_count(), 1u);
    EXPECT_EQ(page->active(), 0u);
    EXPECT_TRUE(page->tab(0)->lines().empty());
    // An index past the end is ignored.
    page->close_tab(5);
    EXPECT_EQ(page->tab_count(), 1u);
}

TEST_F(TerminalPageTest, TabBarAndNewTabButtonSelectAndOpen) {
    auto page = make_page();
    find<QPushButton>(*page, "terminal-new-tab")->click();
    ASSERT_EQ(page->tab_count(), 2u);
    EXPECT_EQ(page->active(), 1u);
    // Changing the tab bar's index moves the page's active tab too.
    tab_bar(*page)->setCurrentIndex(0);
    EXPECT_EQ(page->active(), 0u);
    // Out of range, so the selection stays on tab 0.
    page->select_tab(7);
    EXPECT_EQ(page->active(), 0u);
}

TEST_F(TerminalPageTest, DeviceTabsFollowTheSelectionWhenOpened) {
    tarvintel_test::FakeAdb adb;
    // Any device shell call hangs, so the adb tab stays open for the rest of the test.
    adb.on({"-s", "*", "shell", "-tt", "*"}, tarvintel_test::hang());
    env_.use_adb(adb.path());
    auto page = make_page();
    state_->active_serial = "emulator-5554";
    state_->notify();
    // new_tab opens an adb tab because a serial is selected; emulator-5554 gives the title
    // adb:5554.
    page->new_tab();
    ASSERT_EQ(page->tab_count(), 2u);
    EXPECT_EQ(page->active_tab()->title(), "adb:5554");
    EXPECT_EQ(page->active_tab()->kind(), tarvintel_core::TabKind::Adb("emulator-5554"));

    // Selecting another device later does not retarget a tab that is already open.
    state_->active_serial = "R58M";
    state_->notify();
    EXPECT_EQ(page->tab(1)->kind(), tarvintel_core::TabKind::Adb("emulator-5554"));
    // Exactly one adb call is made, the shell start. Its remote command turns off echo, clears the
    // prompt, sets a dumb terminal, then execs sh.
    ASSERT_TRUE(wait_until([&] { return adb.calls().size() == 1; }));
    EXPECT_EQ(adb.calls()[0], (std::vector<std::string>{"-s", "emulator-5554", "shell", "-tt",
                                                        "stty -echo 2>/dev/null; export PS1= TERM=dumb; exec sh"}));
}

TEST_F(TerminalPageTest, FailedOpenShowsTheErrorUntilRetrySucceeds) {
    auto page = make_page();
    state_->active_serial = "emulator-5554";
    // No adb path is configured in the environment, so opening the device tab fails. The existing
    // tab and the active index stay as they were, and the failure becomes the page error. notify
    // was not called, so new_tab reads active_serial directly.
    page->new_tab();
    EXPECT_EQ(page->tab_count(), 1u);
    EXPECT_EQ(page->active(), 0u);
    EXPECT_EQ(page->error(), "终端错误: 未找到可用的 adb 路径");
    ASSERT_TRUE(error_shown(*page));
    EXPECT_EQ(find<components::ErrorBar>(*page, "terminal-error")->message(), "终端错误: 未找到可用的 adb 路径");

    // Once the serial is cleared, retry opens a local tab. That tab succeeds and clears both the
    // error and the bar.
    state_->active_serial.reset();
    find<QPushButton>(*page, "terminal-retry")->click();
    EXPECT_EQ(page->tab_count(), 2u);
    EXPECT_EQ(page->active(), 1u);
    EXPECT_FALSE(page->error());
    EXPECT_FALSE(error_shown(*page));
}

TEST_F(TerminalPageTest, WithoutTabsInputAndToolbarDoNothingButFontSteps) {
    // The serial is set before the page exists, so the page's first tab fails to open and the page
    // starts with no tabs.
    state_->active_serial = "emulator-5554";
    auto page = make_page();
    ASSERT_EQ(page->tab_count(), 0u);
    EXPECT_EQ(tab_bar(*page)->count(), 0);
    EXPECT_TRUE(error_shown(*page));
    type(*page, "ls");
    press(input(*page), Qt::Key_Return);
    // With no tab to take the line, the input keeps its text.
    EXPECT_EQ(input(*page)->text(), "ls");
    // Each toolbar action is clicked with no tab present; none of them may change the output.
    for (const char* id : {"terminal-clear", "terminal-copy", "terminal-paste", "terminal-interrupt"}) {
        find<QPushButton>(*page, id)->click();
    }
    page->run_in_active_tab("ls");
    EXPECT_TRUE(output_has(*page, "输入命令并回车执行"));
    find<QPushButton>(*page, "terminal-font-inc")->click();
    // Font steps still work. From the default setting of 13, one step gives 14.
    EXPECT_EQ(page->font_size(), 14.0f);
}

TEST_F(TerminalPageTest, EnterVariantsAndEmptyLines) {
    // The recorder shell keeps every byte written to its input, which captured returns.
    env_.use_recorder_shell();
    auto page = make_page();
    type(*page, "one");
    // Shift+Return neither submits nor clears the input.
    press(input(*page), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input(*page)->text(), "one");
    // Ctrl with the keypad Enter submits.
    press(input(*page), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(input(*page)->text(), "");
    press(input(*page), Qt::Key_Return);
    // A plain Return on an empty input still echoes a bare prompt and sends an empty line.
    // Together with the earlier submit this gives "one\n\n".
    EXPECT_EQ(page->tab(0)->lines().back(), "❯ ");
    ASSERT_TRUE(wait_until([&] { return env_.captured() == "one\n\n"; })) << env_.captured();
}

TEST_F(TerminalPageTest, OffersAppearOnceTheLibraryLoads) {
    // The promise is shared because the loader may run after this scope's locals are in use
    // elsewhere. The std::function holding the loader needs a copyable capture, so it takes a
    // shared_future by value.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    TerminalPageSources sources = fixture_sources();
    sources.load_library = [released] {
        released.wait();
        return tarvintel_core::Result<const SpecLibrary*>(fixture_library());
    };
    // make_page returns while the loader is still blocked, so loading the library does not hold up
    // page construction.
    auto page = make_page(sources);
    type(*page, "ad");
    // No offers are made until the library has loaded.
    EXPECT_TRUE(page->suggestions().empty());
    auto* list = find<pages::terminal::SuggestionList>(*page, "terminal-suggestions");
    EXPECT_FALSE(list->isVisible());

    release->set_value();
    ASSERT_TRUE(wait_until([&] { return page->library_loaded(); }));
    // The list height is capped at 180 pixels.
    ASSERT_EQ(page->suggestions().size(), 1u);
    EXPECT_EQ(page->suggestions()[0].text, "adb");
    EXPECT_TRUE(list->isVisible());
    EXPECT_LE(list->height(), 180);

    // Tab accepts the highlighted offer and appends a space. That opens the subcommand offers,
    // with the highlight reset to 0.
    press(input(*page), Qt::Key_Tab);
    EXPECT_EQ(input(*page)->text(), "adb ");
    ASSERT_EQ(page->suggestions().size(), 2u);
    EXPECT_EQ(page->highlighted(), 0u);
    // Index 1 here is install, although install comes first in the library, so the offers are not
    // in library order.
    qobject_cast<QAbstractButton*>(find<QWidget>(*page, "terminal-suggestion:1"))->click();
    EXPECT_EQ(input(*page)->text(), "adb install ");
    // Accepting the subcommand leaves nothing further to offer.
    EXPECT_TRUE(page->suggestions().empty());
}

TEST_F(TerminalPageTest, TabAcceptsOnlyWithoutModifiersAndEscapeHides) {
    auto page = make_page();
    ASSERT_TRUE(wait_until([&] { return page->library_loaded(); }));
    type(*page, "g");
    ASSERT_EQ(page->suggestions().size(), 1u);
    for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        // Tab with Shift, Ctrl or Alt held accepts nothing.
        press(input(*page), Qt::Key_Tab, modifier);
        EXPECT_EQ(input(*page)->text(), "g");
    }
    // Escape empties the offers and hides the list, and Tab then has nothing to accept.
    press(input(*page), Qt::Key_Escape);
    EXPECT_TRUE(page->suggestions().empty());
    EXPECT_FALSE(find<QWidget>(*page, "terminal-suggestions")->isVisible());
    press(input(*page), Qt::Key_Tab);
    EXPECT_EQ(input(*page)->text(), "g");
}

TEST_F(TerminalPageTest, SubmitClearsTheOffersUntilTheNextKeystroke) {
    env_.use_recorder_shell();
    auto page = make_page();
    ASSERT_TRUE(wait_until([&] { return page->library_loaded(); }));
    type(*page, "adb dev");
    ASSERT_EQ(page->suggestions().size(), 1u);
    // Submitting clears the offers and hides the list.
    press(input(*page), Qt::Key_Return);
    EXPECT_TRUE(page->suggestions().empty());
    EXPECT_FALSE(find<QWidget>(*page, "terminal-suggestions")->isVisible());
    press(input(*page), Qt::Key_Tab);
    // Tab on the now empty input inserts nothing, since no offer is pending.
    EXPECT_EQ(input(*page)->text(), "");
    // The next keystroke computes offers again.
    type(*page, "g");
    EXPECT_EQ(page->suggestions().size(), 1u);
}

TEST_F(TerminalPageTest, BuiltInLibraryOffersTheFirstCommandNames) {
    auto page = make_page(TerminalPageSources::builtin());
    // The builtin library can take long to load, hence the two-minute wait.
    ASSERT_TRUE(wait_until([&] { return page->library_loaded(); }, 120000));
    const auto& offers = page->suggestions();
    // With an empty input the builtin library offers 20 command names, sorted by text.
    ASSERT_EQ(offers.size(), 20u);
    EXPECT_TRUE(
        std::is_sorted(offers.begin(), offers.end(), [](const auto& a, const auto& b) { return a.text < b.text; }));
    type(*page, "adb inst");
    ASSERT_FALSE(page->suggestions().empty());
    EXPECT_EQ(page->suggestions()[0].text, "install");
}

TEST_F(TerminalPageTest, CopyJoinsLinesAndThePartialLine) {
    struct Case {
        const char* printed;
        const char* copied;
    };
    const Case cases[] = {
        {"a\\nb\\nc", "a\nb\nc"},
        {"a\\nb\\n", "a\nb"},
        {"c", "c"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied);
        env_.use_shell_script(std::string("printf '") + c.printed + "'");
        auto page = make_page();
        // The script exits after printf, so output_ended tells the test that all bytes have
        // arrived.
        ASSERT_TRUE(wait_until([&] { return page->tab(0)->output_ended(); }));
        // The clipboard is seeded so that a copy which writes nothing would show up as "stale".
        QGuiApplication::clipboard()->setText("stale");
        find<QPushButton>(*page, "terminal-copy")->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.copied);
    }
}

// A shell printing ten million "a" as one line, ended or not: the page stays
// responsive, the row shows the line's beginning, and the copy takes what
// the tab keeps of it: its beginning and the mark of the cut.
TEST_F(TerminalPageTest, TenMegabyteLineIsCutInItsRowAndInTheCopy) {
    constexpr size_t kPrinted = 10'000'000;
    struct Case {
        const char* name;
        const char* ending;
        LineKind kind;
    };
    // "; echo" ends the line with a newline, making it a complete line. Without it the line stays
    // partial.
    const Case cases[] = {
        {"complete line", "; echo", LineKind::Default},
        {"partial line", "", LineKind::Partial},
    };
    // The line as the tab keeps it: all "a" up to the mark, which names the
    // bytes left out.
    const auto kept_whole = [](const std::string& text) {
        // The test finds the last mark. Everything before it must be 'a', and the suffix must be
        // cut_mark of the bytes left out. With m bytes kept, the mark names 10,000,000 - m.
        const size_t mark = text.rfind("…（已略去 ");
        return mark != std::string::npos &&
               text == std::string(mark, 'a') + tarvintel_core::terminal::cut_mark(kPrinted - mark);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // tr -c a a maps every byte that is not 'a' to 'a', so the zero bytes from head become ten
        // million 'a'. exec sleep keeps the shell running, so no end line follows the output.
        env_.use_shell_script(std::string("head -c ") + std::to_string(kPrinted) + " /dev/zero | tr -c a a" + c.ending +
                              "\nexec sleep 600");
        auto page = make_page();
        const TerminalTab* tab = page->tab(0);
        const bool partial = c.kind == LineKind::Partial;
        ASSERT_TRUE(wait_until(
            [&] {
                const std::vector<std::string> lines = tab->lines();
                // A partial line stays out of lines and is held in partial_line until it ends.
                return partial ? lines.empty() && kept_whole(tab->partial_line())
                               : lines.size() == 1 && kept_whole(lines[0]);
            },
            60000));

        const auto* model = page->output_model();
        // The row holds kMaxRowChars - 1 'a' plus an ellipsis, which is exactly kMaxRowChars
        // characters.
        const QString row = QString(OutputModel::kMaxRowChars - 1, QLatin1Char('a')) + "…";
        ASSERT_TRUE(wait_until(
            [&] { return model->rowCount() == 1 && model->row_kind(0) == c.kind && model->row_text(0) == row; }));

        QGuiApplication::clipboard()->setText("stale");
        find<QPushButton>(*page, "terminal-copy")->click();
        const std::string copied = QGuiApplication::clipboard()->text().toStdString();
        // The copy is bounded by what the tab keeps, kMaxLineBytes, not by what the shell printed.
        EXPECT_LE(copied.size(), tarvintel_core::terminal::kMaxLineBytes);
        EXPECT_TRUE(kept_whole(copied));
    }
}

TEST_F(TerminalPageTest, PasteSendsRawBytesAndInterruptSignalsTheCommand) {
    env_.use_recorder_shell();
    auto page = make_page();
    QGuiApplication::clipboard()->setText("ls\n");
    // Paste writes the clipboard text to the shell, newline included, as raw input rather than as
    // a submitted command.
    find<QPushButton>(*page, "terminal-paste")->click();
    ASSERT_TRUE(wait_until([&] { return env_.captured() == "ls\n"; })) << env_.captured();
    // The recorder is the command in the foreground: the interrupt ends it
    // by SIGINT, and no byte of it reaches its input.
    find<QPushButton>(*page, "terminal-interrupt")->click();
    ASSERT_TRUE(wait_until([&] { return page->tab(0)->end_message().has_value(); }));
    // 130 is the shell convention for an exit by SIGINT: 128 plus signal 2.
    EXPECT_EQ(page->tab(0)->end_message(), "终端会话已结束（退出状态 130）");
    // Nothing from the interrupt itself was written to the input.
    EXPECT_EQ(env_.captured(), "ls\n");
    EXPECT_EQ(input(*page)->text(), "");
    EXPECT_FALSE(page->error());
}

TEST_F(TerminalPageTest, InterruptStopsASleepAndTheNextCommandRuns) {
    auto page = make_page();
    type(*page, "sleep 30; echo slept-done");
    press(input(*page), Qt::Key_Return);
    // The pause lets the sleep start before the interrupt is sent.
    QTest::qWait(300);  // the sleep is under way
    find<QPushButton>(*page, "terminal-interrupt")->click();
    input(*page)->setFocus();
    type(*page, "echo after-interrupt");
    press(input(*page), Qt::Key_Return);
    // Long before the sleep's own 30 s.
    ASSERT_TRUE(wait_until([&] { return output_has(*page, "after-interrupt"); }, 10000))
        << testing::PrintToString(page->tab(0)->lines());
    // The command after the sleep never ran.
    EXPECT_FALSE(output_has(*page, "slept-done"));
    const auto lines = page->tab(0)->lines();
    EXPECT_EQ(lines.back(), "after-interrupt");
    EXPECT_TRUE(output_has(*page, "❯ echo after-interrupt"));
    // No output line reports a command not found after the interrupt.
    for (const std::string& line : lines) EXPECT_EQ(line.find("not found"), std::string::npos) << line;
    EXPECT_FALSE(page->error());
}

TEST_F(TerminalPageTest, AnEndedShellSaysSoDisablesItsInputAndOffersRetry) {
    env_.use_shell_script("echo bye\nexit 4");
    auto page = make_page();
    // The shell prints, then exits with status 4, and the page appends the end message as a line.
    ASSERT_TRUE(wait_until([&] { return output_has(*page, "终端会话已结束（退出状态 4）"); }));
    const auto lines = page->tab(0)->lines();
    EXPECT_EQ(lines, (std::vector<std::string>{"bye", "终端会话已结束（退出状态 4）"}));
    // An ended tab disables the input. The bar shows the end message, but the page error stays
    // empty, because an ended session is not a page error.
    EXPECT_FALSE(input(*page)->isEnabled());
    EXPECT_TRUE(error_shown(*page));
    EXPECT_EQ(find<components::ErrorBar>(*page, "terminal-error")->message(), "终端会话已结束（退出状态 4）");
    EXPECT_FALSE(page->error());

    env_.use_recorder_shell();
    // Retry opens a new tab using the recorder shell set just above.
    find<QPushButton>(*page, "terminal-retry")->click();
    ASSERT_EQ(page->tab_count(), 2u);
    EXPECT_EQ(page->active(), 1u);
    EXPECT_TRUE(input(*page)->isEnabled());
    EXPECT_FALSE(error_shown(*page));
    // The input's enabled state and the bar follow whichever tab is selected.
    page->select_tab(0);
    EXPECT_FALSE(input(*page)->isEnabled());
    EXPECT_TRUE(error_shown(*page));
    page->select_tab(1);
    EXPECT_TRUE(input(*page)->isEnabled());
    // The ended tab gets its line once only.
    QTest::qWait(200);
    EXPECT_EQ(page->tab(0)->lines().size(), 2u);
}

TEST_F(TerminalPageTest, AnEndedTabRefusesQuickCommandsPasteAndInterrupt) {
    env_.use_shell_script("exit 3");
    auto page = make_page();
    ASSERT_TRUE(wait_until([&] { return page->tab(0)->ended(); }));
    const auto ended_lines = page->tab(0)->lines();
    ASSERT_EQ(ended_lines, std::vector<std::string>{"终端会话已结束（退出状态 3）"});
    // Every control that would write to the ended shell is disabled.
    for (const char* id : {"terminal-paste", "terminal-interrupt", "quick-cmd:1"}) {
        SCOPED_TRACE(id);
        auto* control = find<QWidget>(*page, id);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isEnabled());
    }
    // Copy and the category toggles do not touch the shell, so they stay enabled.
    for (const char* id : {"terminal-copy", "quick-cat:常用功能"}) {
        SCOPED_TRACE(id);
        auto* control = find<QWidget>(*page, id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isEnabled());
    }

    // Reached another way, each still writes nothing and reports nothing.
    QGuiApplication::clipboard()->setText("ls\n");
    // Calling the actions directly also adds no line, raises no error, and leaves the bar's
    // message as it was.
    page->run_in_active_tab("date");
    page->paste_clipboard();
    page->send_interrupt();
    EXPECT_EQ(page->tab(0)->lines(), ended_lines);
    EXPECT_FALSE(page->error());
    auto* bar = find<components::ErrorBar>(*page, "terminal-error");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), "终端会话已结束（退出状态 3）");

    // A running tab takes them again.
    env_.use_recorder_shell();
    // A running tab enables the shell controls again.
    page->new_tab();
    for (const char* id : {"terminal-paste", "terminal-interrupt", "quick-cmd:1"}) {
        SCOPED_TRACE(id);
        auto* control = find<QWidget>(*page, id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isEnabled());
    }
}

TEST_F(TerminalPageTest, ADeviceTabSaysWhetherItsDeviceHasGone) {
    struct Case {
        const char* listing;
        const char* end;
    };
    const Case cases[] = {
        {"List of devices attached\n\n", "终端会话已结束（设备 emulator-5554 已断开连接）"},
        {"List of devices attached\nemulator-5554\toffline\n\n", "终端会话已结束（设备 emulator-5554 已断开连接）"},
        {"List of devices attached\nemulator-5554\tdevice product:sdk model:Pixel device:emu\n\n",
         "终端会话已结束（退出状态 0）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        tarvintel_test::FakeAdb adb;
        // The device's shell ends as adb's does when the device goes away.
        adb.on({"-s", "emulator-5554", "shell", "-tt", "*"}, tarvintel_test::out(""));
        adb.on({"devices", "-l"}, tarvintel_test::out(c.listing));
        env_.use_adb(adb.path());
        state_->active_serial = "emulator-5554";
        auto page = make_page();
        ASSERT_EQ(page->tab_count(), 1u);
        ASSERT_TRUE(wait_until([&] { return page->tab(0)->ended(); }));
        EXPECT_EQ(page->tab(0)->end_message(), c.end);
        EXPECT_EQ(page->tab(0)->lines(), std::vector<std::string>{c.end});
        auto* bar = find<components::ErrorBar>(*page, "terminal-error");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->message(), c.end);
        ASSERT_NE(input(*page), nullptr);
        EXPECT_FALSE(input(*page)->isEnabled());
    }
}

TEST_F(TerminalPageTest, FontSizeFollowsTheSettingsAndTheToolbarSteps) {
    struct Case {
        float setting;
        float shown;
    };
    for (const Case c : {Case{8.0f, 10.0f}, Case{30.0f, 24.0f}, Case{13.0f, 13.0f}}) {
        SCOPED_TRACE(c.setting);
        // Settings are clamped to 10 through 24: 8 shows as 10, 30 as 24, and 13 as itself.
        state_->settings.terminal_font_size = c.setting;
        auto page = make_page();
        EXPECT_EQ(page->font_size(), c.shown);
    }
    state_->settings.terminal_font_size = 13.0f;
    auto page = make_page();
    auto* label = find<QLabel>(*page, "terminal-font-size");
    // Each click steps by 1: 13 + 3 = 16, and the label follows.
    for (int i = 0; i < 3; ++i) find<QPushButton>(*page, "terminal-font-inc")->click();
    EXPECT_EQ(page->font_size(), 16.0f);
    EXPECT_EQ(label->text(), "16");
    // Ten more clicks would reach 26, but the size stops at 24.
    for (int i = 0; i < 10; ++i) find<QPushButton>(*page, "terminal-font-inc")->click();
    EXPECT_EQ(page->font_size(), 24.0f);
    // Twenty clicks down would reach 4, but the size stops at 10.
    for (int i = 0; i < 20; ++i) find<QPushButton>(*page, "terminal-font-dec")->click();
    EXPECT_EQ(page->font_size(), 10.0f);
    // Any change of the shared state brings back the setting.
    state_->notify();
    EXPECT_EQ(page->font_size(), 13.0f);
    EXPECT_EQ(label->text(), "13");
}

TEST_F(TerminalPageTest, QuickCommandRunsInTheActiveTab) {
    env_.use_recorder_shell();
    auto page = make_page();
    // These four categories start collapsed, while the first category stays open, so quick-cmd:1
    // is on show.
    EXPECT_EQ(page->collapsed_categories(), (std::set<std::string>{"系统命令", "网络工具", "开发工具", "快捷操作"}));
    auto* first = qobject_cast<QAbstractButton*>(find<QWidget>(*page, "quick-cmd:1"));
    ASSERT_NE(first, nullptr);
    first->click();
    const auto& lines = page->tab(0)->lines();
    ASSERT_EQ(lines.size(), 2u);
    // The echo row is the prompt followed by the command, so removing the prompt leaves the text
    // that was sent.
    const std::string sent = lines[1].substr(std::string("❯ ").size());
    EXPECT_FALSE(sent.empty());
    EXPECT_NE(sent.back(), ' ');
    // The shell gets the command followed by a single newline.
    ASSERT_TRUE(wait_until([&] { return env_.captured() == sent + "\n"; })) << env_.captured();
    EXPECT_FALSE(page->error());
}

TEST_F(TerminalPageTest, CategoriesToggleByName) {
    env_.use_recorder_shell();
    auto page = make_page();
    auto click_category = [&](const QString& name) {
        // Categories are toggled by their names in the object names.
        qobject_cast<QAbstractButton*>(find<QWidget>(*page, "quick-cat:" + name))->click();
    };
    click_category("系统命令");
    EXPECT_FALSE(page->collapsed_categories().contains("系统命令"));
    click_category("系统命令");
    EXPECT_TRUE(page->collapsed_categories().contains("系统命令"));
    click_category("常用功能");
    EXPECT_TRUE(page->collapsed_categories().contains("常用功能"));
    // With every category closed the rows are the five headers and the two
    // top-level commands.
    EXPECT_TRUE(exists(*page, "quick-cmd:5"));
    EXPECT_TRUE(exists(*page, "quick-cmd:6"));
    EXPECT_FALSE(exists(*page, "quick-cmd:7"));
    // Toggling categories runs no command.
    EXPECT_TRUE(env_.captured().empty());
}

TEST_F(TerminalPageTest, QuickCommandLoadFailureReplacesThePanel) {
    TerminalPageSources sources = fixture_sources();
    sources.load_quick_commands = [] {
        // The quick-command loader fails with a parse error.
        return tarvintel_core::Result<std::vector<tarvintel_core::QuickCommandEntry>>(
            CoreError::parse("顶层不是 JSON 数组"));
    };
    auto page = make_page(sources);
    auto* failed = find<QLabel>(*page, "quick-commands-error");
    ASSERT_NE(failed, nullptr);
    // The label shows a fixed prefix followed by the error's fmt text.
    EXPECT_EQ(failed->text().toStdString(), "快捷命令加载失败：" + CoreError::parse("顶层不是 JSON 数组").fmt());
    EXPECT_FALSE(exists(*page, "quick-commands-panel"));
    // The failure affects only the panel; the page still opens its first tab.
    EXPECT_EQ(page->tab_count(), 1u);
}

TEST_F(TerminalPageTest, OutputFollowsTheEndAsLinesArrive) {
    // After printing, the shell execs cat, so the tab stays open without adding lines.
    env_.use_shell_script("seq 1 300\nexec cat > /dev/null");
    auto page = make_page();
    ASSERT_TRUE(wait_until([&] { return output_has(*page, "300"); }));
    auto* bar = find<QAbstractItemView>(*page, "terminal-output")->verticalScrollBar();
    // The scroll bar must both have range and sit at its end, showing the view followed the
    // arriving lines.
    ASSERT_TRUE(wait_until([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    // Switching tabs shows the other tab's end too.
    env_.use_recorder_shell();
    page->new_tab();
    // The new tab's empty output brings back the hint row.
    EXPECT_TRUE(output_has(*page, "输入命令并回车执行"));
    page->select_tab(0);
    EXPECT_TRUE(output_has(*page, "300"));
    // Returning to the first tab shows its rows scrolled to the end.
    ASSERT_TRUE(wait_until([&] { return bar->value() == bar->maximum(); }));
}
