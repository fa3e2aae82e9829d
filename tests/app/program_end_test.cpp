#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "fake_adb_scenario.h"
#include "fake_scrcpy_scenario.h"
#include "running_program.h"
#include "session_watch.h"
#include "test_env.h"

namespace {

using namespace std::chrono_literals;
using tarvintel_app_test::PrivateDisplay;
using tarvintel_app_test::RunningProgram;
using tarvintel_test::SessionWatch;

// How the program is ended from outside: a signal, or its X server going
// away under it.
struct Ending {
    const char* name;
    int signal;  // 0: the display is lost
};
const Ending kEndings[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"DisplayLost", 0}};

// What the user had started, out of reach of a terminal's hang-up: a device
// tab's adb client leads a session of its own, scrcpy a process group of its
// own (with a process it forked in it).
enum class Started { DeviceTab, QuickMirror };
struct Start {
    const char* name;
    Started started;
    const char* steps;  // for the app driver
};
const Start kStarts[] = {
    {"DeviceTab", Started::DeviceTab, "?preview-figures,终端,terminal-new-tab"},
    {"QuickMirror", Started::QuickMirror, "?preview-figures,preview-quick-mirror"},
};

const char* const kSerial = "R58M";
constexpr auto kStartLimit = 60s;  // a loaded machine starts the window slowly
constexpr auto kNothingLeftWithin = 3s;
constexpr auto kEndLimit = 30s;

using Params = std::tuple<size_t, size_t>;  // ending, start

// Polls `done` until it holds or `limit` has passed.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + " ";
    return all;
}

// The built program with one online device (the adb stand-in, whose device
// shell never ends) and the scrcpy stand-in, which forks a child and runs on;
// the app driver plays the user who starts the case's child.
class ProgramEndTest : public ::testing::TestWithParam<Params> {
protected:
    ProgramEndTest() {
        adb_.on({"devices", "-l"}, tarvintel_test::out(std::string("List of devices attached\n") + kSerial +
                                                       "\tdevice product:p model:Phone device:d transport_id:1\n"));
        adb_.on({"-s", kSerial, "shell", "-tt", "**"}, tarvintel_test::hang());
        adb_.otherwise(tarvintel_test::out(""));
        scrcpy_.on_version({{"stdout", "scrcpy 3.1\n"}});
        scrcpy_.on_run({{"hold_pipes_secs", 1000}, {"hang", true}});
    }

    const Ending& ending() const { return kEndings[std::get<0>(GetParam())]; }
    const Start& start() const { return kStarts[std::get<1>(GetParam())]; }

    void run_program() {
        tarvintel_app_test::Variables variables = {
            {"TARVINTEL_ADB", adb_.path()},
            {"SHELL", "/bin/sh"},
            {"LD_PRELOAD", APP_DRIVER_PATH},
            {"APP_DRIVER_STEPS", start().steps},
        };
        if (ending().signal == 0) {
            display_.emplace();
            ASSERT_FALSE(display_->name().empty()) << display_->failure();
            variables.emplace_back("QT_QPA_PLATFORM", "xcb");
            variables.emplace_back("DISPLAY", display_->name());
        } else {
            variables.emplace_back("QT_QPA_PLATFORM", "offscreen");
        }
        program_ = std::make_unique<RunningProgram>(TARVINTEL_PROGRAM_PATH, variables, home_.root() / "program.log");
        ASSERT_TRUE(program_->started());
    }

    // Watches what the case started, once it runs.
    std::unique_ptr<SessionWatch> watch_started() {
        if (start().started == Started::DeviceTab) {
            std::optional<int> client;
            const bool running = eventually(
                [&] {
                    return (client = adb_.pid_of_call({"-s", kSerial, "shell", "-tt"})).has_value();
                },
                kStartLimit);
            if (!running) return nullptr;
            auto watch = std::make_unique<SessionWatch>(*client);
            return watch->holds(*client) ? std::move(watch) : nullptr;
        }
        std::optional<int> mirror;
        std::optional<int> forked;
        const bool running = eventually(
            [&] {
                for (const auto& call : scrcpy_.calls()) {
                    if (call.args != std::vector<std::string>{"--version"}) mirror = call.pid;
                }
                forked = scrcpy_.holder_pid();
                return mirror && forked;
            },
            kStartLimit);
        if (!running) return nullptr;
        auto watch = std::make_unique<SessionWatch>(SessionWatch::GroupOf{*mirror});
        return watch->holds(*mirror) && watch->holds(*forked) ? std::move(watch) : nullptr;
    }

    void end_program() {
        if (ending().signal != 0) program_->signal(ending().signal);
        else display_->end();
    }

    tarvintel_test::PrivateHome home_;
    tarvintel_test::FakeAdb adb_;
    tarvintel_test::FakeScrcpy scrcpy_;
    std::optional<PrivateDisplay> display_;
    std::unique_ptr<RunningProgram> program_;
};

}  // namespace

// However the program is ended, nothing the user started in it runs on.
TEST_P(ProgramEndTest, NothingItStartedRunsOn) {
    run_program();
    if (HasFatalFailure()) return;
    const std::unique_ptr<SessionWatch> watch = watch_started();
    ASSERT_NE(watch, nullptr) << "what the case starts did not run; the program said:\n" << program_->output();

    end_program();
    EXPECT_TRUE(watch->gone_within(kNothingLeftWithin)) << "left running: " << joined(watch->left());

    const std::optional<int> status = program_->wait_for_end(kEndLimit);
    ASSERT_TRUE(status.has_value()) << program_->output();
    // A signal quits as the window's close does, so the program itself ends
    // normally rather than being ended by it.
    if (ending().signal != 0) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "wait status " << *status << "; the program said:\n"
            << program_->output();
    }
}

namespace {

std::string case_name(const ::testing::TestParamInfo<Params>& info) {
    return std::string(kEndings[std::get<0>(info.param)].name) + kStarts[std::get<1>(info.param)].name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Table, ProgramEndTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kEndings)),
                                            ::testing::Range<size_t>(0, std::size(kStarts))),
                         case_name);
