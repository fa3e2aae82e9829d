// The main of every UI test executable: one offscreen QApplication for all
// tests (test discovery runs the executable without ctest's environment).
#include <gtest/gtest.h>

#include <QApplication>

#include "base/core_error.h"
#include "no_system_adb.h"
#include "pages/about/about_page.h"
#include "pages/perf/chart_module.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tarvintel_test::keep_system_adb_out_of_reach();
    tarvintel_ui::pages::perf::set_chart_module_for_testing(QStringLiteral(TARVINTEL_CHARTS_MODULE));
    // The about page checks for updates when first shown; tests never reach the network.
    tarvintel_ui::pages::about::AboutPage::set_update_check([] {
        return tarvintel_core::Result<tarvintel_core::UpdateInfo>(tarvintel_core::CoreError::parse("测试中不检查更新"));
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
