/*
 * Checks the device edit dialog. It edits the name and group of the first stored record with a
 * given serial, deletes every record of that serial after a confirmation, and disconnects the
 * device while adb lists it online. The fixture seeds two R58M records and one EMU-1 record and
 * answers `devices -l` with an empty list. A save updates `state_.devices` and devices.json and
 * starts a refresh. A confirmed delete writes the file without a refresh, and a cancel writes
 * nothing. Disconnect results appear only as toasts, never in the log.
 */
#include <QLabel>
#include <QTest>

#include "connect_dialogs_support.h"
#include "dialogs/connection/device_edit_dialog.h"
#include "store/device_store.h"

using namespace tarvintel_ui;
using components::ShownToast;
using components::ToastKind;
using dialogs::DeviceEditDialog;
using tarvintel_core::AdbDeviceEntry;
using tarvintel_core::Device;
using tarvintel_core::DeviceState;

namespace {

// Only serial, name and group are set; every other field keeps its default, so these records
// compare equal to what the dialog saves.
Device record(const std::string& serial, std::optional<std::string> name = std::nullopt,
              std::optional<std::string> group = std::nullopt) {
    Device d;
    d.serial = serial;
    d.name = std::move(name);
    d.group = std::move(group);
    return d;
}

// The entry's state comes from adb's own word, so "device", "unauthorized" and "offline" can be
// fed as adb would print them.
AdbDeviceEntry listed(const std::string& serial, const char* state_word) {
    AdbDeviceEntry entry;
    entry.serial = serial;
    entry.state = DeviceState::from_word(state_word);
    return entry;
}

class DeviceEditDialogTest : public ConnectDialogsTest {
protected:
    DeviceEditDialogTest() {
        fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n"));
        state_.devices = {record("R58M", "Phone", "Home"), record("R58M", "Second", "Other"), record("EMU-1")};
    }

    void open(const std::string& serial) { DeviceEditDialog::open(&window_, state_, serial); }

    // Waits for pending saves first, so the file read reflects every save already requested.
    std::vector<Device> stored() {
        state_.wait_for_saves();
        return tarvintel_core::load_devices(state_.data_dir);
    }
    // Waits for saves first, so false means nothing was written, not that a write is still
    // pending.
    bool devices_json_exists() {
        state_.wait_for_saves();
        return std::filesystem::exists(state_.data_dir / "devices.json");
    }
};

}  // namespace

// Of the two R58M records, the first (Phone, Home) fills the fields. Opening asks nothing of adb.
TEST_F(DeviceEditDialogTest, OpensWithTheFirstRecordOfTheSerial) {
    open("R58M");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("编辑设备"));
    EXPECT_EQ(top()->width(), 420);
    EXPECT_EQ(input_of("device-edit-name")->text(), QStringLiteral("Phone"));
    EXPECT_EQ(input_of("device-edit-group")->text(), QStringLiteral("Home"));
    EXPECT_EQ(input_of("device-edit-name")->placeholderText(), QStringLiteral("显示名称"));
    EXPECT_EQ(input_of("device-edit-group")->placeholderText(), QStringLiteral("分组"));
    EXPECT_EQ(button_of("device-edit-delete")->property("variant").toString(), QStringLiteral("danger"));
    EXPECT_EQ(button_of("device-edit-save")->property("variant").toString(), QStringLiteral("primary"));
    EXPECT_TRUE(fake_.calls().empty());  // nothing is asked of the device
}

// Both fields are trimmed at the ends, including full-width U+3000 spaces, while inner spaces are
// kept. A blank field becomes no value, and only the first R58M record changes.
TEST_F(DeviceEditDialogTest, SaveTrimsBothFieldsStoresThemAndCloses) {
    struct Case {
        const char* name;
        QString name_text;
        QString group_text;
        std::optional<std::string> name_saved;
        std::optional<std::string> group_saved;
    };
    const Case cases[] = {
        {"outer spaces go, inner stay", QStringLiteral("  My  Phone "), QStringLiteral("Lab"), "My  Phone", "Lab"},
        {"blank fields are removed", QStringLiteral("   "), QStringLiteral("\u3000\u3000"), std::nullopt, std::nullopt},
        {"unchanged values are written", QStringLiteral("Phone"), QStringLiteral("Home"), "Phone", "Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are reseeded each round because the previous case's save changed them.
        state_.devices = {record("R58M", "Phone", "Home"), record("R58M", "Second", "Other"), record("EMU-1")};
        const size_t calls_before = fake_.calls().size();
        open("R58M");
        input_of("device-edit-name")->setText(c.name_text);
        input_of("device-edit-group")->setText(c.group_text);
        click("device-edit-save");
        flush_deletions();

        EXPECT_TRUE(dialogs().empty());
        const std::vector<Device> expected = {record("R58M", c.name_saved, c.group_saved),
                                              record("R58M", "Second", "Other"), record("EMU-1")};
        EXPECT_EQ(state_.devices, expected);
        EXPECT_EQ(stored(), expected);
        // `refreshing` is already true right after the save, and the one listing it starts is the
        // only new call.
        EXPECT_TRUE(state_.refreshing);  // a fresh listing was started
        ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.refreshing; }, 10000));
        EXPECT_EQ(fake_.calls().size(), calls_before + 1);
    }
    EXPECT_TRUE(toasts().empty());
    // Saving writes no log line.
    EXPECT_EQ(new_log(), "");
}

// An unknown serial opens with empty fields; saving leaves every record as it was but still writes
// the file and starts a refresh.
TEST_F(DeviceEditDialogTest, SerialWithoutRecordOpensEmptyAndSaveOnlyRewritesTheFile) {
    const std::vector<Device> before = state_.devices;
    open("UNKNOWN");
    EXPECT_EQ(input_of("device-edit-name")->text(), QString());
    EXPECT_EQ(input_of("device-edit-group")->text(), QString());
    input_of("device-edit-name")->setText(QStringLiteral("Ghost"));
    click("device-edit-save");
    flush_deletions();

    EXPECT_EQ(state_.devices, before);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(state_.refreshing);
}

// Enter in either field saves, never deletes; the delete confirmation
// takes no Enter from its own default either.
TEST_F(DeviceEditDialogTest, EnterInAFieldSaves) {
    // Both rounds edit EMU-1. The second round opens with the name Lab saved by the first, so
    // after both the record has name and group Lab.
    for (const char* field : {"device-edit-name", "device-edit-group"}) {
        SCOPED_TRACE(field);
        open("EMU-1");
        input_of(field)->setFocus();
        input_of(field)->setText(QStringLiteral("Lab"));
        QTest::keyClick(input_of(field), Qt::Key_Return);
        flush_deletions();
        EXPECT_TRUE(dialogs().empty());
        // Three records remain, so Enter saved and did not delete.
        EXPECT_EQ(stored().size(), 3u);
    }
    EXPECT_EQ(state_.devices[2].name, "Lab");
    EXPECT_EQ(state_.devices[2].group, "Lab");
}

TEST_F(DeviceEditDialogTest, CancelClosesWithoutSaving) {
    const std::vector<Device> before = state_.devices;
    open("R58M");
    input_of("device-edit-name")->setText(QStringLiteral("Changed"));
    click("device-edit-cancel");
    flush_deletions();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(state_.devices, before);
    EXPECT_FALSE(devices_json_exists());
}

// Deleting asks first, in a second dialog with a danger OK button. Once confirmed, both R58M
// records go and both dialogs close. The active serial is cleared because it was R58M, while the
// connected listing stays and no adb call or refresh follows.
TEST_F(DeviceEditDialogTest, ConfirmedDeleteRemovesEveryRecordAndClosesBothDialogs) {
    state_.active_serial = "R58M";
    state_.connected = {listed("R58M", "device")};
    open("R58M");
    click("device-edit-delete");
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("删除设备记录"));
    EXPECT_EQ(button_of("dialog-ok")->property("variant").toString(), QStringLiteral("danger"));
    click("dialog-ok");
    flush_deletions();

    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(state_.devices, (std::vector<Device>{record("EMU-1")}));
    EXPECT_EQ(stored(), (std::vector<Device>{record("EMU-1")}));
    EXPECT_EQ(state_.active_serial, std::nullopt);
    EXPECT_EQ(state_.connected.size(), 1u);  // the listing stays
    EXPECT_FALSE(state_.refreshing);         // no refresh after a delete
    EXPECT_TRUE(fake_.calls().empty());
}

// Cancelling the confirmation closes only that dialog, leaves all three records, and writes no
// file.
TEST_F(DeviceEditDialogTest, CancelledDeleteLeavesTheEditDialogOpen) {
    open("R58M");
    click("device-edit-delete");
    click("dialog-cancel");
    flush_deletions();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("编辑设备"));
    EXPECT_EQ(state_.devices.size(), 3u);
    EXPECT_FALSE(devices_json_exists());
}

// The disconnect button is shown only while the listing has the serial in state "device";
// `notify()` makes the open dialog re-check after each change to `connected`.
TEST_F(DeviceEditDialogTest, DisconnectIsOfferedOnlyWhileTheSerialIsOnline) {
    struct Case {
        const char* name;
        std::vector<AdbDeviceEntry> listing;
        bool shown;
    };
    const Case cases[] = {
        {"online usb device", {listed("R58M", "device")}, true},
        {"unauthorized", {listed("R58M", "unauthorized")}, false},
        {"offline", {listed("R58M", "offline")}, false},
        {"not listed", {listed("OTHER", "device")}, false},
    };
    open("R58M");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.connected = c.listing;
        state_.notify();
        EXPECT_EQ(button_of("device-edit-disconnect")->isVisibleTo(top()), c.shown);
    }
}

// The disconnect is held 300 ms and the dialog is cancelled meanwhile. The success toast and the
// following listing still arrive, and nothing is logged.
TEST_F(DeviceEditDialogTest, DisconnectToastsAndRefreshesEvenAfterTheDialogClosed) {
    fake_.on({"disconnect", "192.168.1.5:5555"},
             {{"stdout", "disconnected 192.168.1.5:5555\n"}, {"exit", 0}, {"delay_ms", 300}});
    state_.devices = {record("192.168.1.5:5555")};
    state_.connected = {listed("192.168.1.5:5555", "device")};
    open("192.168.1.5:5555");
    click("device-edit-disconnect");
    click("device-edit-cancel");
    flush_deletions();

    ASSERT_TRUE(wait_for_toast());
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已断开连接")}}));
    ASSERT_TRUE(wait_for_calls(2));
    EXPECT_EQ(fake_.calls(),
              (std::vector<std::vector<std::string>>{{"disconnect", "192.168.1.5:5555"}, {"devices", "-l"}}));
    EXPECT_EQ(new_log(), "");
}

// Only adb's word that the device was disconnected is a success; any other
// answer is shown as adb gave it, its first line.
TEST_F(DeviceEditDialogTest, DisconnectToastsWhatAdbAnswered) {
    struct Case {
        const char* serial;
        nlohmann::json reply;
        ShownToast toast;
    };
    // Exit 1 gives the first line of stderr after the failure prefix. Exit 0 with stdout that is
    // not adb's disconnected word is still an error, and only its first line is shown.
    const Case cases[] = {
        {"1.2.3.4:5555",
         {{"stdout", "disconnected 1.2.3.4:5555\n"}, {"exit", 0}},
         {ToastKind::Success, QStringLiteral("已断开连接")}},
        {"R58M",
         {{"stderr", "error: no such device 'R58M'\n"}, {"exit", 1}},
         {ToastKind::Error, QStringLiteral("断开失败：error: no such device 'R58M'")}},
        {"5.6.7.8:5555",
         {{"stdout", "error: closed\nsecond line\n"}, {"exit", 0}},
         {ToastKind::Error, QStringLiteral("断开失败：error: closed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // Each case adds its own rule for its serial, and the wait for the refresh to finish keeps
        // one case's listing from overlapping the next.
        fake_.on({"disconnect", c.serial}, c.reply);
        state_.connected = {listed(c.serial, "device")};
        const size_t before = toasts().size();
        open(c.serial);
        click("device-edit-disconnect");
        ASSERT_TRUE(QTest::qWaitFor([&] { return toasts().size() > before; }, 10000));
        EXPECT_EQ(toasts().back().kind, c.toast.kind);
        EXPECT_EQ(toasts().back().text.toStdString(), c.toast.text.toStdString());
        // Exactly one toast per disconnect.
        EXPECT_EQ(toasts().size(), before + 1);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.refreshing; }, 10000));
        click("device-edit-cancel");
        flush_deletions();
    }
    EXPECT_EQ(new_log(), "");
}

// Without adb the disconnect toasts an error and the dialog stays open. A refresh still runs and
// fails, which sets `refresh_error`.
TEST_F(DeviceEditDialogTest, DisconnectWithoutAdbToastsTheError) {
    state_.adb_path = home_.root() / "no-such-adb";
    state_.connected = {listed("R58M", "device")};
    open("R58M");
    click("device-edit-disconnect");
    ASSERT_TRUE(wait_for_toast());
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].kind, ToastKind::Error);
    EXPECT_TRUE(toasts()[0].text.startsWith(QStringLiteral("断开失败：找不到 adb 可执行文件: ")))
        << toasts()[0].text.toStdString();
    EXPECT_EQ(dialogs().size(), 1u);  // the dialog stays open
    ASSERT_TRUE(QTest::qWaitFor([this] { return state_.refresh_error.has_value(); }, 10000));
}
