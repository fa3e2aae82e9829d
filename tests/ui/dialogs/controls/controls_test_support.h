#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "components/elided_label.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_adb_scenario.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

// A window over which a device-control dialog opens, with a state in a
// private home whose adb is the fake and whose selected device is SER1.
class ControlsDialogTest : public ::testing::Test {
protected:
    ControlsDialogTest() {
        state_.adb_path = fake_.path();
        state_.active_serial = "SER1";
    }

    // The body of the dialog on top, opened by `Body::open`.
    template <class Body>
    Body* open_body() {
        Body::open(&window_, state_);
        return tarvintel_test::require<Body>(tarvintel_ui::dialogs::top_dialog(&window_));
    }

    template <class Widget = QPushButton>
    static Widget* find(QWidget* body, const QString& id) {
        return tarvintel_test::require<Widget>(body, id);
    }

    // The whole text, also of a label that shows it cut.
    static QString text_of(QWidget* body, const QString& id) {
        QLabel* label = find<QLabel>(body, id);
        if (auto* elided = qobject_cast<tarvintel_ui::components::ElidedLabel*>(label)) return elided->full_text();
        return label->text();
    }

    static std::string log_text() {
        const std::filesystem::path path = tarvintel_core::today_log_path();
        return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
    }

    std::vector<std::vector<std::string>> calls_after(size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return fake_.calls().size() >= count; }, 10000));
        return fake_.calls();
    }

    tarvintel_test::PrivateHome home_;
    tarvintel_test::FakeAdb fake_;
    tarvintel_test::ScopedEnv adb_env_{"TARVINTEL_ADB", fake_.path()};
    tarvintel_ui::AppState state_;
    DialogHostWindow window_;
};
