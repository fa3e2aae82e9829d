// Walks every page with no device at all, as a new user first sees the
// program: each page shows its "no device" state and reads right.
#include <QListView>

#include "walk_fixture.h"

using namespace tarvintel_ui;
using namespace tarvintel_test::ui_walk;

namespace {

class UiNoDeviceWalkTest : public WalkFixture {};

TEST_P(UiNoDeviceWalkTest, EveryPageShowsItsNoDeviceState) {
    open_sized_window();
    ASSERT_FALSE(HasFatalFailure());
    AppState& state = shell().state();
    ASSERT_TRUE(wait_until([&] { return !state.refreshing && state.last_refresh.has_value(); }))
        << "the first listing never ends";
    ASSERT_TRUE(state.devices.empty());
    ASSERT_FALSE(state.active_serial.has_value());
    if (run().switched_to) switch_theme(*run().switched_to);
    for (shell::Route route : kRoutes) {
        shell().set_route(route);
        QWidget* page = shell().current_page();
        SCOPED_TRACE(view_name(page).toStdString());
        check_and_save(window_.get(), QStringLiteral("no-device-") + view_name(page));
    }
}

INSTANTIATE_TEST_SUITE_P(AllThemesAndSizes, UiNoDeviceWalkTest,
                         ::testing::Combine(::testing::ValuesIn(kThemeRuns), ::testing::ValuesIn(kSizes)),
                         [](const auto& info) { return walk_param_name(info.param); });

}  // namespace
