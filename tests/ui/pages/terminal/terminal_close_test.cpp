/*
 * Checks, for every combination of close kind, shell mode and job line, that ending a terminal
 * shell leaves none of its processes running. The fixture answers "devices -l" from a fake adb,
 * points the environment at it and installs the mode's session seams, then clears those seams when
 * it is destroyed. Each case opens a page, either on its own or inside the main window, and waits
 * for the first tab. It runs the job, reads the job's pid from the tab's output, and watches both
 * the shell's pid and the job's process group. It then closes through the chosen route and expects
 * every watched process gone within three seconds.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include <chrono>
#include <memory>
#include <tuple>

#include "base/core_error.h"
#include "fake_adb_scenario.h"
#include "pages/terminal/terminal_page.h"
#include "pages/terminal/terminal_tab.h"
#include "session_watch.h"
#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/route.h"
#include "shell/startup.h"
#include "state/app_state.h"
#include "terminal_test_support.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_core::TerminalBackend;
using tarvintel_core::TerminalStartSeams;
using tarvintel_test::SessionWatch;
using terminal_test::wait_until;

namespace {

using namespace std::chrono_literals;

// How the user ends a shell: closing its tab, the page going away, or
// closing the window (the program then ends, and with it the window).
enum class Close { Tab, Page, Window };

struct CloseCase {
    const char* name;
    Close close;
};
const CloseCase kCloses[] = {
    {"close the tab", Close::Tab}, {"page destroyed", Close::Page}, {"window closed", Close::Window}};

using tarvintel_test::kShellModes;
using tarvintel_test::ShellMode;

using Params = std::tuple<size_t, size_t, size_t>;  // close, mode, job

// Builtin page sources whose completion library load always fails with a terminal error, so the
// page starts with no completion data to load.
pages::terminal::TerminalPageSources small_sources() {
    auto sources = pages::terminal::TerminalPageSources::builtin();
    sources.load_library = [] {
        return tarvintel_core::Result<const tarvintel_core::specs::SpecLibrary*>(
            tarvintel_core::CoreError::terminal("no completion here"));
    };
    return sources;
}

// Each line is followed by a newline, so an empty tab yields an empty string; job_pid_in searches
// this text.
std::string output_of(const pages::terminal::TerminalTab& tab) {
    std::string text;
    for (const std::string& line : tab.lines()) text += line + "\n";
    return text;
}

// Used only to build the failure message listing what is still running.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + " ";
    return all;
}

// A terminal page, alone or in the program's window, whose first tab runs
// one job of the table; then the case's close ends it.
class TerminalCloseTest : public ::testing::TestWithParam<Params> {
protected:
    // The adb answer, its path and the mode's seams are all set before open() builds any page, so
    // the first tab's session starts with this mode's backend.
    TerminalCloseTest() {
        adb_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n"));
        env_.use_adb(adb_.path());
        pages::terminal::set_session_seams_for_testing(mode().seams);
    }
    // Empty seams restore the default for whatever test runs next.
    ~TerminalCloseTest() override { pages::terminal::set_session_seams_for_testing({}); }

    // The three tuple members index kCloses, kShellModes and kJobLines in that order;
    // INSTANTIATE_TEST_SUITE_P draws each from a Range over its table's size, so they stay in
    // bounds.
    const CloseCase& close() const { return kCloses[std::get<0>(GetParam())]; }
    const ShellMode& mode() const { return kShellModes[std::get<1>(GetParam())]; }
    const tarvintel_test::JobLine& job() const { return tarvintel_test::kJobLines[std::get<2>(GetParam())]; }

    // For Window the page is the one the main window's shell holds for the terminal route; nullptr
    // means the window did not open or that page is not a TerminalPage. Otherwise a standalone
    // page is built on state_ and shown.
    pages::terminal::TerminalPage* open() {
        if (close().close == Close::Window) {
            window_ = shell::open_main_window();
            if (!window_) return nullptr;
            return qobject_cast<pages::terminal::TerminalPage*>(window_->shell().page(shell::Route::Terminal));
        }
        page_ = std::make_unique<pages::terminal::TerminalPage>(state_, small_sources());
        page_->resize(900, 600);
        page_->show();
        return page_.get();
    }

    // After Page or Window the terminal reference points at a destroyed page, so nothing may touch
    // it once this returns.
    void end(pages::terminal::TerminalPage& terminal) {
        switch (close().close) {
        case Close::Tab:
            tarvintel_test::require<QToolButton>(&terminal, QStringLiteral("terminal-tab-close:0"))->click();
            break;
        case Close::Page: page_.reset(); break;
        case Close::Window:
            tarvintel_test::require<QPushButton>(window_.get(), QStringLiteral("window-close"))->click();
            ASSERT_FALSE(window_->isVisible());
            window_.reset();  // as the program's end does once its window has closed
            break;
        }
    }

    // Members are destroyed in reverse order, so window_ and page_ go before state_ (which the
    // page was built on) and before the fake adb and environment.
    terminal_test::TerminalEnv env_;
    tarvintel_test::FakeAdb adb_;
    AppState state_;
    std::unique_ptr<pages::terminal::TerminalPage> page_;
    std::unique_ptr<shell::MainWindow> window_;
};

}  // namespace

// Whatever the shell started, in whatever process group, is gone soon after
// its tab, its page or the window has closed.
TEST_P(TerminalCloseTest, NothingTheShellStartedIsLeft) {
    pages::terminal::TerminalPage* terminal = open();
    ASSERT_NE(terminal, nullptr);
    ASSERT_TRUE(wait_until([&] { return terminal->tab_count() == 1u; }));
    pages::terminal::TerminalTab& tab = *terminal->tab(0);
    ASSERT_EQ(tab.session().backend(), mode().backend);
    // Watching starts from the shell's own pid before any job runs.
    SessionWatch watch(tab.session().shell_pid());

    terminal->run_in_active_tab(job().line);
    std::optional<pid_t> job_pid;
    // The pid is re-parsed on every poll until the job has printed it; on timeout the whole output
    // is shown.
    ASSERT_TRUE(wait_until([&] { return (job_pid = tarvintel_test::job_pid_in(output_of(tab))).has_value(); }))
        << output_of(tab);
    // The job's group is added as well, which covers children that left the shell's process group.
    watch.add_group_of(*job_pid);
    ASSERT_TRUE(watch.holds(*job_pid));

    end(*terminal);
    EXPECT_TRUE(watch.gone_within(3s)) << "left running: " << joined(watch.left());
}

namespace {

// Names are picked by position, so each array must stay in the order of the table it indexes; for
// example (2, 1, 3) gives "WindowPipesDeafToHangup".
std::string case_name(const ::testing::TestParamInfo<Params>& info) {
    static const char* closes[] = {"Tab", "Page", "Window"};
    static const char* modes[] = {"Pty", "Pipes"};
    static const char* jobs[] = {"Background", "Subshell", "Foreground", "DeafToHangup"};
    return std::string(closes[std::get<0>(info.param)]) + modes[std::get<1>(info.param)] +
           jobs[std::get<2>(info.param)];
}

}  // namespace

// Combine yields every triple, so each close runs with each mode and each job.
INSTANTIATE_TEST_SUITE_P(Table, TerminalCloseTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kCloses)),
                                            ::testing::Range<size_t>(0, std::size(kShellModes)),
                                            ::testing::Range<size_t>(0, std::size(tarvintel_test::kJobLines))),
                         case_name);
