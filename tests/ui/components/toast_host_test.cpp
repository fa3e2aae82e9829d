/*
 * Tests ToastHost, a widget that stacks short messages over its window. The free toast() call,
 * made from any widget inside the window, finds the host with ToastHost::of and forwards the
 * message to it. shown() lists the visible toasts oldest first, each with its kind and text. Each
 * toast leaves after the time set with set_duration_ms, or earlier when a burst no longer fits
 * inside the window.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "components/toast_host.h"

using namespace tarvintel_ui::components;

TEST(ToastHost, StacksToastsAndLetsThemExpire) {
    QWidget window;
    window.resize(800, 600);
    auto* host = new ToastHost(&window);
    // At 150 ms per toast, all three should be gone well inside the 3000 ms wait below.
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
    // The host must also stay inside the window's right edge.
    EXPECT_LE(host->geometry().right(), window.width());
    EXPECT_GT(host->height(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return host->shown().empty(); }, 3000));
}

TEST(ToastHost, ToastWithoutHostIsDropped) {
    QWidget window;
    auto* page = new QLabel(&window);
    // A window with no ToastHost gives nullptr. Both the call from that page and the call with no
    // widget must simply return.
    EXPECT_EQ(ToastHost::of(page), nullptr);
    toast(page, ToastKind::Error, QStringLiteral("x"));
    toast(nullptr, ToastKind::Error, QStringLiteral("x"));
}

namespace {

// The toast on screen whose text is `text`.
QWidget* shown_toast(const ToastHost& host, const QString& text) {
    // Hidden labels are skipped, so a toast on its way out never matches. The result is the
    // label's parent, which is the toast widget itself.
    for (auto* label : host.findChildren<QLabel*>(QStringLiteral("toast-text"))) {
        if (label->text() == text && label->isVisible()) return label->parentWidget();
    }
    return nullptr;
}

}  // namespace

// Twenty skin changes in a row in a window that fills the screen (at scale 2
// on a 1920×1080 desktop, 960×540 logical pixels): the oldest go early and
// the newest stays inside the window.
TEST(ToastHost, BurstTallerThanTheWindowKeepsTheNewestInView) {
    QWidget window;
    window.resize(QGuiApplication::primaryScreen()->availableGeometry().size());
    auto* host = new ToastHost(&window);
    // Ten minutes is far longer than the test, so no toast leaves by time; only lack of room in
    // the window removes them.
    host->set_duration_ms(600'000);
    window.show();

    constexpr int kToasts = 20;
    const auto text = [](int i) { return QStringLiteral("已切换皮肤 %1").arg(i); };
    for (int i = 1; i <= kToasts; ++i) host->show_toast(ToastKind::Success, text(i));

    const std::vector<ShownToast> shown = host->shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), static_cast<size_t>(kToasts));
    // The survivors are the newest, in order. With 8 shown, for example, k = 0 must be toast 20 −
    // 7 = 13, and k = 7 must be toast 20.
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].text, text(kToasts - static_cast<int>(shown.size() - 1 - k)));
    }
    QWidget* newest = shown_toast(*host, text(kToasts));
    ASSERT_NE(newest, nullptr);
    // QTRY_VERIFY processes events and retries until the newest toast lies wholly inside the
    // window.
    QTRY_VERIFY(window.rect().contains(QRect(newest->mapTo(&window, QPoint(0, 0)), newest->size())));
    EXPECT_TRUE(window.rect().contains(host->geometry()));
    EXPECT_TRUE(newest->isVisible());
}
