/*
 * Tests the mirror settings dialog through its widgets, found by object name. Each test opens the
 * dialog on a MirrorSettings value through the fixture, drives its inputs, radio buttons and check
 * boxes, then clicks save, cancel or reset. It then compares what the save callback recorded with
 * the expected settings. The fixture holds the dialog in a QPointer, so a test can see when the
 * dialog has closed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "pages/mirror/mirror_settings_dialog.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_core::AudioCodec;
using tarvintel_core::HidMode;
using tarvintel_core::MirrorSettings;
using tarvintel_core::VideoCodec;
using tarvintel_ui::pages::mirror::MirrorSettingsDialog;

namespace {

// Opens the dialog on `initial` and records what its save hands back.
class MirrorSettingsDialogTest : public ::testing::Test {
protected:
    // Each call replaces dialog_ with a new dialog. The callback appends to saved_, so saves from
    // successive opens pile up until something clears the vector.
    QDialog* open(const MirrorSettings& initial = {}) {
        dialog_ =
            MirrorSettingsDialog::open(&window_, initial, [this](const MirrorSettings& s) { saved_.push_back(s); });
        return dialog_;
    }

    template <class T>
    T* find(const QString& id) {
        return tarvintel_test::require<T>(dialog_, id);
    }
    QLineEdit* input(const char* id) { return find<QLineEdit>(QString::fromLatin1(id)); }
    // Deletions are flushed after the click so that a dialog closed by save or cancel is really
    // destroyed and dialog_ reads null.
    void click(const char* id) {
        find<QPushButton>(QString::fromLatin1(id))->click();
        flush_deletions();
    }

    // Types `text` into the input `id`, saves and returns what was saved.
    MirrorSettings save_with(const char* id, const QString& text) {
        open();
        input(id)->setText(text);
        click("mirror-settings-save");
        // EXPECT rather than ASSERT, because this helper returns a value. If nothing was saved, a
        // default MirrorSettings stands in so the loop over cases can go on.
        EXPECT_EQ(saved_.size(), 1u);
        MirrorSettings result = saved_.empty() ? MirrorSettings{} : saved_.back();
        // Clearing here lets the next case expect exactly one save again.
        saved_.clear();
        return result;
    }

    DialogHostWindow window_;
    // A QPointer becomes null by itself once the dialog is deleted, which is how the tests check
    // that it closed.
    QPointer<QDialog> dialog_;
    std::vector<MirrorSettings> saved_;
};

TEST_F(MirrorSettingsDialogTest, OpensOnTheGivenValues) {
    MirrorSettings initial;
    initial.max_size = 1920;
    initial.video_codec = VideoCodec::Av1;
    initial.gamepad = HidMode::Uhid;
    initial.stay_awake = true;
    open(initial);
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("投屏设置"));
    EXPECT_EQ(dialog_->width(), 560);
    EXPECT_EQ(input("mirror-max-size")->text(), QStringLiteral("1920"));
    EXPECT_EQ(input("mirror-bit-rate")->text(), QString());
    EXPECT_EQ(input("mirror-bit-rate")->placeholderText(), QStringLiteral("不限制"));
    EXPECT_EQ(input("mirror-port")->placeholderText(), QStringLiteral("不指定"));
    // Radio ids end in the option's index: Av1 is index 2, Uhid is index 1 and the keyboard's
    // untouched default is index 0.
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mirror-video-codec:2"))->isChecked());
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mirror-gamepad:1"))->isChecked());
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mirror-keyboard:0"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("mirror-stay-awake"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("mirror-audio-enabled"))->isChecked());
    // Saving untouched fields must give back exactly the initial value, so the dialog loses
    // nothing in a round trip.
    click("mirror-settings-save");
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0], initial);
    EXPECT_TRUE(dialog_.isNull());
}

// Trimming removes Unicode spaces such as the ideographic space and the no-break space. Fullwidth
// digits, signs alone and text around a number are rejected. "4294967296" is one past the uint32
// maximum, so it becomes none while "4294967295" is kept.
TEST_F(MirrorSettingsDialogTest, NumbersAreReadTrimmedAndUnreadableOnesBecomeNone) {
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {" 1920 ", 1920u},
        {"+60", 60u},
        {"60fps", std::nullopt},
        {"-5", std::nullopt},
        {"1 9", std::nullopt},
        {"4294967296", std::nullopt},
        {"4294967295", 4294967295u},
        {"0", 0u},
        {"   ", std::nullopt},
        {"\u3000 12\u00a0", 12u},
        {"\uff11\uff12", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(save_with("mirror-max-fps", QString::fromUtf8(c.text)).max_fps, c.value);
    }
}

TEST_F(MirrorSettingsDialogTest, PortAndTextsAreTrimmed) {
    EXPECT_EQ(save_with("mirror-port", QStringLiteral("5555")).port, 5555u);
    EXPECT_EQ(save_with("mirror-port", QStringLiteral("65535")).port, 65535u);
    // 65536 lies outside the 16-bit port range, so it is read as no port.
    EXPECT_EQ(save_with("mirror-port", QStringLiteral("65536")).port, std::nullopt);
    EXPECT_EQ(save_with("mirror-window-title", QStringLiteral("  word  ")).window_title, "word");
    EXPECT_EQ(save_with("mirror-window-title", QStringLiteral("   ")).window_title, std::nullopt);
    EXPECT_EQ(save_with("mirror-record-path", QStringLiteral(" ~/shots/a b.mp4 ")).record_path, "~/shots/a b.mp4");
}

TEST_F(MirrorSettingsDialogTest, ResetThenCancelSavesNothingResetThenSaveSavesDefaults) {
    MirrorSettings initial;
    initial.max_size = 1024;
    initial.window_title = "t";
    initial.keyboard = HidMode::Aoa;
    initial.no_control = true;
    initial.audio_enabled = false;
    open(initial);
    // Reset only refills the form with defaults. It saves nothing and the dialog stays open, so
    // cancel afterwards leaves saved_ empty.
    click("mirror-settings-reset");
    EXPECT_FALSE(dialog_.isNull()) << "reset neither saves nor closes";
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mirror-keyboard:0"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("mirror-no-control"))->isChecked());
    click("mirror-settings-cancel");
    EXPECT_TRUE(dialog_.isNull());
    EXPECT_TRUE(saved_.empty());

    open(initial);
    click("mirror-settings-reset");
    click("mirror-settings-save");
    ASSERT_EQ(saved_.size(), 1u);
    // After a reset, save gives MirrorSettings::defaults() rather than the initial value.
    EXPECT_EQ(saved_[0], MirrorSettings::defaults());
}

TEST_F(MirrorSettingsDialogTest, EachControlChangesItsOwnOptionOnly) {
    MirrorSettings initial;
    // Aac is not touched below, so it must come back unchanged while the other controls change.
    initial.audio_codec = AudioCodec::Aac;
    open(initial);
    find<QCheckBox>(QStringLiteral("mirror-audio-enabled"))->click();
    find<QCheckBox>(QStringLiteral("mirror-turn-screen-off"))->click();
    find<QRadioButton>(QStringLiteral("mirror-mouse:3"))->click();
    find<QRadioButton>(QStringLiteral("mirror-record-format:1"))->click();
    click("mirror-settings-save");
    ASSERT_EQ(saved_.size(), 1u);
    MirrorSettings expected = initial;
    expected.audio_enabled = false;
    expected.turn_screen_off = true;
    // In this group, radio index 3 stands for HidMode::Disabled.
    expected.mouse = HidMode::Disabled;
    expected.record_format = tarvintel_core::RecordFormat::Mkv;
    EXPECT_EQ(saved_[0], expected);
}

}  // namespace
