#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "components/toast_host.h"

using namespace tarvintel_ui::components;

TEST(ToastHost, StacksToastsAndLetsThemExpire) {
    QWidget window;
    window.resize(800, 600);
    auto* host = new ToastHost(&window);
    host->set_duration_ms(150);
    auto* page = new QLabel(&window);
    window.show();

    toast(page, ToastKind::Success, QStringLiteral("已连接"));
    toast(page, ToastKind::Error, QStringLiteral("连接失败"));
    host->show_toast(ToastKind::Info, QStringLiteral("正在扫描"));
    const std::vector<ShownToast> expected = {
        {ToastKind::Success, QStringLiteral("已连接")},
        {ToastKind::Error, QStringLiteral("连接失败")},
        {ToastKind::Info, QStringLiteral("正在扫描")},
    };
    EXPECT_EQ(host->shown(), expected);
    EXPECT_TRUE(host->isVisible());
    EXPECT_LE(host->geometry().right(), window.width());
    EXPECT_GT(host->height(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return host->shown().empty(); }, 3000));
}

TEST(ToastHost, ToastWithoutHostIsDropped) {
    QWidget window;
    auto* page = new QLabel(&window);
    EXPECT_EQ(ToastHost::of(page), nullptr);
    toast(page, ToastKind::Error, QStringLiteral("x"));
    toast(nullptr, ToastKind::Error, QStringLiteral("x"));
}
