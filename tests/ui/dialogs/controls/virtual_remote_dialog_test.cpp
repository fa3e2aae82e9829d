/*
 * Tests the virtual remote dialog and its key-repeat helper against a fake adb. Each button's
 * objectName maps to a keycode that is sent as "input keyevent" to the selected serial. Buttons
 * are disabled when no device is selected, and send failures show on an error label and clear on
 * the next success. Repeat keys keep sending while held and stop on release, pointer leave, focus
 * loss, device change or close. The fixture opens the dialog body for each test and reads the
 * fake's recorded calls; a repeat counts as running while a KeyRepeat child exists under the body.
 * The last two tests drive KeyRepeat directly with a logging sender to check its send cap and the
 * gap between sends.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "controls_test_support.h"
#include "dialogs/controls/key_repeat.h"
#include "dialogs/controls/remote_keys.h"
#include "dialogs/controls/virtual_remote_dialog.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_core::AdbOutput;
using tarvintel_core::RemoteKey;
using tarvintel_core::Result;
using tarvintel_test::fail;
using tarvintel_test::out;

namespace {

// One button under test: its objectName, the keycode expected in the adb command, and whether
// holding it should start a repeat (only the volume and channel keys are marked so).
struct KeyCase {
    QString id;
    int keycode;
    bool repeats;
};

// Every button of the remote, by its element id.
const KeyCase kKeys[] = {
    {QStringLiteral("remote-key-26-电源"), 26, false},
    {QStringLiteral("remote-key-3-主页"), 3, false},
    {QStringLiteral("remote-key-4-返回"), 4, false},
    {QStringLiteral("remote-key-82-菜单"), 82, false},
    {QStringLiteral("remote-key-176-设置"), 176, false},
    {QStringLiteral("remote-key-19-上"), 19, false},
    {QStringLiteral("remote-key-20-下"), 20, false},
    {QStringLiteral("remote-key-21-左"), 21, false},
    {QStringLiteral("remote-key-22-右"), 22, false},
    {QStringLiteral("remote-key-23-OK"), 23, false},
    {QStringLiteral("remote-key-24-音量+"), 24, true},
    {QStringLiteral("remote-key-25-音量\u2212"), 25, true},
    {QStringLiteral("remote-key-164-静音"), 164, false},
    {QStringLiteral("remote-key-166-频道+"), 166, true},
    {QStringLiteral("remote-key-167-频道\u2212"), 167, true},
    {QStringLiteral("remote-key-85-播放/暂停"), 85, false},
    {QStringLiteral("remote-key-165-信息"), 165, false},
    {QStringLiteral("remote-key-170-电视"), 170, false},
    {QStringLiteral("remote-key-172-指南"), 172, false},
    {QStringLiteral("remote-key-178-TV 输入"), 178, false},
    {QStringLiteral("remote-key-223-睡眠"), 223, false},
    {QStringLiteral("remote-key-224-唤醒"), 224, false},
    {QStringLiteral("remote-key-7-0"), 7, false},
    {QStringLiteral("remote-key-8-1"), 8, false},
    {QStringLiteral("remote-key-9-2"), 9, false},
    {QStringLiteral("remote-key-10-3"), 10, false},
    {QStringLiteral("remote-key-11-4"), 11, false},
    {QStringLiteral("remote-key-12-5"), 12, false},
    {QStringLiteral("remote-key-13-6"), 13, false},
    {QStringLiteral("remote-key-14-7"), 14, false},
    {QStringLiteral("remote-key-15-8"), 15, false},
    {QStringLiteral("remote-key-16-9"), 16, false},
    {QStringLiteral("remote-key-67-删除"), 67, false},
};

// Ids reused by the repeat tests; they must match the kKeys entries exactly, including the U+2212
// minus sign rather than an ASCII hyphen.
const QString kVolumeUp = QStringLiteral("remote-key-24-音量+");
const QString kVolumeDown = QStringLiteral("remote-key-25-音量\u2212");
const QString kChannelUp = QStringLiteral("remote-key-166-频道+");

// The exact argument list the fake adb records for one press on SER1; for example key_event(24)
// gives -s SER1 shell input keyevent 24, which count_of and the equality checks compare against.
std::vector<std::string> key_event(int keycode) {
    return {"-s", "SER1", "shell", "input", "keyevent", std::to_string(keycode)};
}

class VirtualRemoteTest : public ControlsDialogTest {
protected:
    VirtualRemoteTest() { body_ = open_body<VirtualRemoteDialog>(); }

    QPushButton* key(const QString& id) { return find(body_, id); }
    QLabel* error_line() { return find<QLabel>(body_, QStringLiteral("remote-error")); }
    // A repeat is taken to be running exactly while a KeyRepeat child exists under the body, so
    // its absence is how the tests know sending has stopped.
    bool repeating() { return !body_->findChildren<KeyRepeat*>().isEmpty(); }
    // Gives up after 10 s; false means a repeat was still alive.
    bool wait_repeats_ended() {
        return QTest::qWaitFor([&] { return !repeating(); }, 10000);
    }
    // Counts only whole-command matches, so sends of other keycodes or to other serials are left
    // out.
    size_t count_of(int keycode) {
        const auto calls = fake_.calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), key_event(keycode)));
    }
    void press(const QString& id) { QTest::mousePress(key(id), Qt::LeftButton); }
    void release_over(const QString& id) { QTest::mouseRelease(key(id), Qt::LeftButton); }
    // The release point (-20, -20) lies outside the button's rectangle, so this lets go of the key
    // without a click on it.
    void release_outside(const QString& id) { QTest::mouseRelease(key(id), Qt::LeftButton, {}, QPoint(-20, -20)); }

    VirtualRemoteDialog* body_ = nullptr;
};

}  // namespace

// Collecting ids into a set means a duplicated objectName would bring the count below 33; keycode
// 66 is checked separately so no button for it may exist, and the device label must name the
// fixture's serial.
TEST_F(VirtualRemoteTest, ThirtyThreeDistinctButtonsAndNoneForEnter) {
    const QList<QPushButton*> buttons = body_->findChildren<QPushButton*>();
    QSet<QString> ids;
    for (QPushButton* b : buttons) {
        if (b->objectName().startsWith(QStringLiteral("remote-key-"))) ids.insert(b->objectName());
    }
    EXPECT_EQ(ids.size(), 33);
    for (const KeyCase& k : kKeys) {
        SCOPED_TRACE(k.id.toStdString());
        EXPECT_TRUE(ids.contains(k.id));
    }
    EXPECT_FALSE(
        std::any_of(ids.begin(), ids.end(), [](const QString& id) { return id.startsWith("remote-key-66-"); }));
    EXPECT_EQ(text_of(body_, QStringLiteral("remote-device")), QStringLiteral("当前设备：SER1"));
}

TEST_F(VirtualRemoteTest, EveryKeySendsItsKeycodeToTheSelectedDevice) {
    // The trailing "*" lets any keycode succeed, so each press adds one recorded call.
    fake_.on({"-s", "SER1", "shell", "input", "keyevent", "*"}, out(""));
    size_t sent = 0;
    for (const KeyCase& k : kKeys) {
        SCOPED_TRACE(k.id.toStdString());
        // Repeat keys get a separate press and release over the key, while the others use click();
        // waiting for the repeat to end first keeps trailing repeat sends from landing after the
        // check.
        if (k.repeats) {
            press(k.id);
            release_over(k.id);
        } else {
            key(k.id)->click();
        }
        ASSERT_TRUE(wait_repeats_ended());
        // sent grows by one per key, matching one recorded call per key, and the newest call must
        // be this key's event.
        EXPECT_EQ(calls_after(++sent).back(), key_event(k.keycode));
    }
}

TEST_F(VirtualRemoteTest, WithoutADeviceEveryKeyIsDisabledAndCloseStillCloses) {
    // Clearing the serial and notifying the shared state must switch the label to the no-device
    // text and disable every key, yet the close button still works; the QPointer goes null once
    // the dialog is deleted by flush_deletions.
    state_.active_serial.reset();
    state_.notify();
    EXPECT_EQ(text_of(body_, QStringLiteral("remote-device")), QStringLiteral("请先连接设备"));
    for (const KeyCase& k : kKeys) {
        SCOPED_TRACE(k.id.toStdString());
        EXPECT_FALSE(key(k.id)->isEnabled());
    }
    QPointer<QDialog> dialog = top_dialog(&window_);
    find(body_, QStringLiteral("remote-close"))->click();
    flush_deletions();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(VirtualRemoteTest, AFailedSendNamesTheKeyByItsLabelAndASuccessClearsIt) {
    // The first OK send fails with status 1 and the second succeeds, so the error line appears
    // naming the key by its label rather than its face text OK, then hides again.
    fake_.on_sequence({"-s", "SER1", "shell", "input", "keyevent", "23"}, {fail("", 1), out("")});
    key(QStringLiteral("remote-key-23-OK"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error_line()->isVisible(); }, 10000));
    EXPECT_EQ(error_line()->text(), QStringLiteral("确定 发送失败（status=1）"));

    key(QStringLiteral("remote-key-23-OK"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error_line()->isVisible(); }, 10000));

    // Pointing adb_path at a missing file makes the send fail without an exit status, so only the
    // message prefix is checked.
    state_.adb_path = home_.root() / "no-such-adb";
    key(QStringLiteral("remote-key-3-主页"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error_line()->isVisible(); }, 10000));
    EXPECT_TRUE(error_line()->text().startsWith(QStringLiteral("主页 发送失败：")));
}

TEST_F(VirtualRemoteTest, AShortPressSendsExactlyOneEvent) {
    // "**" accepts any remaining arguments; a press released at once over the key must leave
    // exactly one call, so no repeat send may happen before the release.
    fake_.on({"-s", "SER1", "**"}, out(""));
    press(kVolumeUp);
    release_over(kVolumeUp);
    ASSERT_TRUE(wait_repeats_ended());
    EXPECT_EQ(fake_.calls(), (std::vector<std::vector<std::string>>{key_event(24)}));
}

// Pressed without the pointer's own state, so a release that never comes can be played.
static void press_without_release(QWidget* button) {
    // Delivered straight to the button with sendEvent, so QTest's own record of pressed buttons
    // stays untouched and the key stays held until a test lets it go some other way.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
}

// While volume up is repeating (two sends seen), pressing channel up must take over; after channel
// up is released, volume sends may grow by at most one.
TEST_F(VirtualRemoteTest, AnotherRepeatKeyTakesOverTheRepeat) {
    fake_.on({"-s", "SER1", "**"}, out(""));
    press_without_release(key(kVolumeUp));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count_of(24) >= 2; }, 10000));
    press(kChannelUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count_of(166) >= 2; }, 10000));
    const size_t volume_sends = count_of(24);
    release_over(kChannelUp);
    ASSERT_TRUE(wait_repeats_ended());
    EXPECT_LE(count_of(24), volume_sends + 1);  // at most the one in flight when the channel key came
}

// Each case starts a held volume-up repeat on SER1 with the window active, waits for two new
// sends, lets go in its own way, then expects the repeat to end and no further calls within 400
// ms.
TEST_F(VirtualRemoteTest, ARepeatStopsWhateverWayTheKeyIsLetGo) {
    struct Case {
        const char* name;
        std::function<void()> let_go;
    };
    QWidget elsewhere;
    const Case cases[] = {
        {"released off the key", [&] { release_outside(kVolumeUp); }},
        {"pointer leaves with the button up",
         [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(key(kVolumeUp), &leave);
         }},
        {"dialog loses focus",
         [&] {
             elsewhere.show();
             elsewhere.activateWindow();
             // The focus case waits until another window is active, then sends ActivationChange to
             // the body itself.
             ASSERT_TRUE(QTest::qWaitFor([&] { return !body_->isActiveWindow(); }, 10000));
             QEvent change(QEvent::ActivationChange);
             QCoreApplication::sendEvent(body_, &change);
         }},
        {"device changes",
         [&] {
             state_.active_serial = "SER2";
             state_.notify();
         }},
    };
    // Accepts every command, including sends to SER2 in the device-change case.
    fake_.on({"**"}, out(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored each round because the device-change case leaves SER2 selected and the focus
        // case leaves another window active.
        state_.active_serial = "SER1";
        state_.notify();
        body_->window()->activateWindow();
        const size_t before = count_of(24);
        press_without_release(key(kVolumeUp));
        ASSERT_TRUE(QTest::qWaitFor([&] { return count_of(24) >= before + 2; }, 10000));
        c.let_go();
        ASSERT_TRUE(wait_repeats_ended());
        const size_t total = fake_.calls().size();
        QTest::qWait(400);
        EXPECT_EQ(fake_.calls().size(), total);
        elsewhere.hide();
    }
}

TEST_F(VirtualRemoteTest, ARepeatFailureStaysVisibleThroughLaterSuccesses) {
    // The first volume-down send fails with status 2 and later ones succeed; the repeat-failure
    // message must survive those later successes and the release, and only a following single key
    // press clears it.
    fake_.on_sequence({"-s", "SER1", "shell", "input", "keyevent", "25"}, {fail("", 2), out("")});
    fake_.on({"-s", "SER1", "**"}, out(""));
    press(kVolumeDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count_of(25) >= 3; }, 10000));
    release_over(kVolumeDown);
    ASSERT_TRUE(wait_repeats_ended());
    EXPECT_TRUE(error_line()->isVisible());
    EXPECT_EQ(error_line()->text(), QStringLiteral("音量\u2212 连发失败（status=2）"));

    key(QStringLiteral("remote-key-164-静音"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error_line()->isVisible(); }, 10000));
}

// Closing the dialog mid-repeat must stop sending: within 500 ms at most one more call may arrive,
// the one possibly in flight, and no dialog remains on the window.
TEST_F(VirtualRemoteTest, ClosingTheDialogEndsARepeatSilently) {
    fake_.on({"-s", "SER1", "**"}, out(""));
    press(kVolumeUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count_of(24) >= 1; }, 10000));
    top_dialog(&window_)->close();
    flush_deletions();
    const size_t sent = fake_.calls().size();
    QTest::qWait(500);
    EXPECT_LE(fake_.calls().size(), sent + 1);
    EXPECT_EQ(top_dialog(&window_), nullptr);
}

// key_label gives the name used in messages while remote_key_look().face gives the button text;
// for Center they differ, and Enter has no face at all.
TEST(KeyLabels, MessagesNameTheCentreKeyDifferentlyFromItsFace) {
    EXPECT_STREQ(key_label(RemoteKey::Center), "确定");
    EXPECT_STREQ(remote_key_look(RemoteKey::Center).face, "OK");
    EXPECT_EQ(remote_key_look(RemoteKey::Enter).face, nullptr);
    EXPECT_STREQ(key_label(RemoteKey::VolumeDown), "音量\xE2\x88\x92");
}

namespace {

// Sends that return at once and record when each started and ended.
struct SendLog {
    // Guards sends because the test reads them from its own thread while KeyRepeat runs the
    // sender; the interval test also takes it while reading sends directly.
    std::mutex lock;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> sends;

    KeyRepeat::Send sender() {
        return [this]() -> Result<AdbOutput> {
            const auto start = std::chrono::steady_clock::now();
            // The 2 ms sleep gives each send a measurable start and end, so the gap from one end
            // to the next start can be checked.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::lock_guard guard(lock);
            sends.emplace_back(start, std::chrono::steady_clock::now());
            // Every send succeeds with empty output.
            return AdbOutput{};
        };
    }
    size_t count() {
        const std::lock_guard guard(lock);
        return sends.size();
    }
};

}  // namespace

// held keeps the repeat's own keycode 24, so nothing stops it early; with a 1 ms interval it must
// stop by itself after the first event plus 200 repeats, giving 201 sends and 201 result
// callbacks, and then delete itself, which the QPointer shows as null.
TEST(KeyRepeat, AKeyHeldForeverSendsTheFirstEventAndAtMostTwoHundredMore) {
    QObject owner;
    auto held = std::make_shared<std::atomic<uint32_t>>(24);
    SendLog log;
    int results = 0;
    auto* repeat = new KeyRepeat(
        &owner, held, 24, log.sender(), [&](const Result<AdbOutput>&) { ++results; }, std::chrono::milliseconds(1));
    QPointer<KeyRepeat> alive = repeat;
    repeat->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 30000));
    EXPECT_EQ(log.count(), 201u);
    EXPECT_EQ(results, 201);
    EXPECT_EQ(held->load(), 24u);  // the repeat never changes the held key
}

// With a 30 ms interval, after four sends the shared held key changes to 166, which differs from
// the repeat's own 25 and ends it; every send must start at least 30 ms after the previous one
// ended, so the interval counts from completion.
TEST(KeyRepeat, EachFurtherSendStartsAnIntervalAfterThePreviousOneFinished) {
    QObject owner;
    auto held = std::make_shared<std::atomic<uint32_t>>(25);
    SendLog log;
    const std::chrono::milliseconds interval(30);
    auto* repeat = new KeyRepeat(
        &owner, held, 25, log.sender(), [](const Result<AdbOutput>&) {}, interval);
    QPointer<KeyRepeat> alive = repeat;
    repeat->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count() >= 4; }, 10000));
    held->store(166);  // another key pressed: this repeat stops at its next look
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
    const std::lock_guard guard(log.lock);
    for (size_t i = 1; i < log.sends.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(log.sends[i].first - log.sends[i - 1].second, interval);
    }
}
