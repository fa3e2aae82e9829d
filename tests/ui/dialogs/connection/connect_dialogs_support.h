/*
 * Builds the shared setup for the connection dialog tests. A private home, a fake adb named both
 * by `TARVINTEL_ADB` and by the state's adb path, a host window with a toast host, and the log
 * length at setup are all in place before each test. Widget helpers all search the topmost dialog
 * by object name. The waiting helpers poll for up to 10 s, returning false rather than failing
 * themselves.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "components/toast_host.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_adb_scenario.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

// A window with its toast host and a shared state in a private data folder
// whose adb is the fake: what the device and connection dialogs open over.
class ConnectDialogsTest : public ::testing::Test {
protected:
    // Runs after all members are built, so `state_` is already constructed when its adb path is
    // pointed at the fake.
    ConnectDialogsTest() { state_.adb_path = fake_.path(); }

    std::vector<QDialog*> dialogs() { return tarvintel_ui::dialogs::open_dialogs(&window_); }
    QDialog* top() { return tarvintel_ui::dialogs::top_dialog(&window_); }

    // Always searches `top()`, so once a second dialog opens, lookups go to it and not to the
    // dialog beneath.
    template <class W>
    W* find(const char* id) {
        return tarvintel_test::require<W>(top(), id);
    }
    QPushButton* button_of(const char* id) { return find<QPushButton>(id); }
    QLineEdit* input_of(const char* id) { return find<QLineEdit>(id); }

    // A disabled button fails the test here instead of a click that silently does nothing; the
    // ASSERT returns only from this helper.
    void click(const char* id) {
        QPushButton* b = button_of(id);
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
    }

    std::vector<tarvintel_ui::components::ShownToast> toasts() const { return toast_host_.shown(); }
    bool wait_for_toast() {
        return QTest::qWaitFor([this] { return !toast_host_.shown().empty(); }, 10000);
    }
    // Uses `>=` so that calls arriving beyond the expected count do not make the wait run out.
    bool wait_for_calls(size_t count) {
        return QTest::qWaitFor([&] { return fake_.calls().size() >= count; }, 10000);
    }

    // Today's log file, or an empty string if none has been written yet.
    static std::string log_text() {
        const std::filesystem::path path = tarvintel_core::today_log_path();
        return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
    }
    // The log lines written since the fixture was set up.
    std::string new_log() const { return log_text().substr(log_before_.size()); }

    // Members are built in declaration order. The home and fake exist before the env var names the
    // fake and before AppState is built, and `log_before_` is read last, after all setup.
    tarvintel_test::PrivateHome home_;
    tarvintel_test::FakeAdb fake_;
    tarvintel_test::ScopedEnv adb_env_{"TARVINTEL_ADB", fake_.path()};
    tarvintel_ui::AppState state_;
    DialogHostWindow window_;
    tarvintel_ui::components::ToastHost toast_host_{&window_};
    std::string log_before_ = log_text();
};
