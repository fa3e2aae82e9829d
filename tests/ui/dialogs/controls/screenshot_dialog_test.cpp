/*
 * Tests the screenshot dialog and png_size, using a fake adb that serves capture bytes from files
 * and an opener hook that records what would be launched instead of launching it. The fixture
 * swaps in the opener and shortens the auto-capture loop's second to 10 ms in its constructor, and
 * restores both in its destructor. As a result an interval of 30 seconds becomes a 300 ms wait.
 * Captures come from "exec-out screencap -p" and are written to the default folder or the typed
 * one; their size, saved path and status are read back from widgets. Options are checked in
 * screenshot.json through stored(), which first waits for background saves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <random>
#include <regex>

#include "components/open_in_explorer.h"
#include "components/toast_host.h"
#include "controls_test_support.h"
#include "dialogs/controls/auto_capture_loop.h"
#include "dialogs/controls/screenshot_capture.h"
#include "dialogs/controls/screenshot_dialog.h"
#include "store/screenshot_config.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_core::AutoScreenshotConfig;
using tarvintel_test::fail;
using tarvintel_test::read_file;
using tarvintel_test::write_file;

namespace {

namespace fs = std::filesystem;

// Encodes a red RGB32 image of the given size as PNG in memory, giving real bytes whose header
// holds exactly that width and height.
std::string png_bytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// An absent folder yields an empty list instead of letting directory_iterator throw. Sorting gives
// a stable order for comparisons.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// regex_match must cover the whole file name: screenshot_, eight digits, an underscore, six
// digits, an optional underscore-and-number suffix, then .png.
bool is_screenshot_name(const fs::path& file) {
    static const std::regex name(R"(screenshot_\d{8}_\d{6}(_\d+)?\.png)");
    return std::regex_match(file.filename().string(), name);
}

// One recorded call of the opener hook, kept in place of starting a real program.
struct Opened {
    QString program;
    QStringList arguments;
};

class ScreenshotDialogTest : public ControlsDialogTest {
protected:
    ScreenshotDialogTest() {
        // set_opener returns the previous opener, kept so the destructor can put it back for later
        // tests.
        previous_opener_ = components::set_opener([this](const QString& program, const QStringList& args) {
            opened_.push_back({program, args});
        });
        // With a 10 ms second, every interval in seconds turns into ten times as many
        // milliseconds, which current_wait() then reports.
        previous_second_ = AutoCaptureLoop::set_second_length(std::chrono::milliseconds(10));
    }
    ~ScreenshotDialogTest() override {
        components::set_opener(previous_opener_);
        AutoCaptureLoop::set_second_length(previous_second_);
    }

    void open() { body_ = open_body<ScreenshotDialog>(); }
    // The device answers the direct capture with `bytes`.
    void device_shows(const std::string& bytes) {
        // ++shots_ gives each call its own file, so a later device_shows never overwrites bytes an
        // earlier rule points to.
        const fs::path file = fake_.dir() / ("shot" + std::to_string(++shots_) + ".png");
        write_file(file, bytes);
        // stdout_file makes the fake print that file's bytes as the capture's stdout.
        fake_.on({"-s", "SER1", "exec-out", "screencap", "-p"}, {{"stdout_file", file.string()}});
    }
    // Default folder under the private home, used when the folder field is blank.
    fs::path default_folder() const { return home_.root() / "home" / "Pictures" / "Tarvintel"; }

    QString status() { return text_of(body_, QStringLiteral("shot-status")); }
    QPushButton* button_of(const char* id) { return find(body_, QString::fromLatin1(id)); }
    QLineEdit* input(const char* id) { return find<QLineEdit>(body_, QString::fromLatin1(id)); }
    bool visible(const char* id) { return find<QWidget>(body_, QString::fromLatin1(id))->isVisible(); }
    bool wait_status_starts(const QString& prefix) {
        return QTest::qWaitFor([&] { return status().startsWith(prefix); }, 10000);
    }
    // What screenshot.json holds once the writes so far have ended.
    AutoScreenshotConfig stored() {
        state_.wait_for_saves();
        return AutoScreenshotConfig::load(state_.data_dir);
    }
    // Replaces the text in one edit, as a paste does.
    void type_interval(const QString& text) {
        QLineEdit* field = input("shot-interval");
        field->selectAll();
        // Select all followed by paste replaces the whole text in one edit, so the field sees one
        // change rather than a keystroke per character; an empty text deletes the selection
        // instead.
        QApplication::clipboard()->setText(text);
        if (text.isEmpty()) {
            field->del();
        } else {
            field->paste();
        }
    }
    // The loop child exists only while automatic capture runs, so this returns nullptr when the
    // switch is off.
    AutoCaptureLoop* loop() { return body_->findChild<AutoCaptureLoop*>(); }
    void switch_auto(bool on) {
        QCheckBox* box = find<QCheckBox>(body_, QStringLiteral("shot-auto"));
        // Clicks only when the state differs, so asking for the current state does nothing, and a
        // click emits the same signals a user's would.
        if (box->isChecked() != on) box->click();
    }

    ScreenshotDialog* body_ = nullptr;
    std::vector<Opened> opened_;
    components::Opener previous_opener_;
    std::chrono::milliseconds previous_second_{};
    int shots_ = 0;
};

}  // namespace

// png_size needs only the first 24 bytes: an 8-byte signature, a 4-byte length, the 4-byte IHDR
// type, then width and height as 4 bytes each, so 23 bytes are too few. Byte 12 is the first
// letter of the chunk type and byte 1 lies inside the signature, so altering either one rejects
// the data.
TEST(PngSize, ReadsTheHeaderOnlyFromAWellFormedStart) {
    const std::string png = png_bytes(7, 5);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::pair<uint32_t, uint32_t>> size;
    };
    std::string no_ihdr = png;
    no_ihdr[12] = 'X';
    std::string bad_signature = png;
    bad_signature[1] = 'Q';
    const Case cases[] = {
        {"whole png", png, std::pair<uint32_t, uint32_t>{7, 5}},
        {"header only", png.substr(0, 24), std::pair<uint32_t, uint32_t>{7, 5}},
        {"one byte short", png.substr(0, 23), std::nullopt},
        {"no IHDR", no_ihdr, std::nullopt},
        {"bad signature", bad_signature, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(png_size(c.bytes), c.size);
    }
}

// Without a device, capture, save and clear are off and the texts ask for one. Selecting SER1 and
// calling notify() switches every text to its ready form.
TEST_F(ScreenshotDialogTest, WithoutADeviceEverythingAsksForOne) {
    state_.active_serial.reset();
    open();
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-device")), QStringLiteral("设备：未选择设备"));
    EXPECT_FALSE(button_of("shot-capture")->isEnabled());
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-empty-text")), QStringLiteral("请先连接设备"));
    EXPECT_EQ(status(), QStringLiteral("请先连接设备"));
    EXPECT_FALSE(button_of("shot-save")->isEnabled());
    EXPECT_FALSE(button_of("shot-clear")->isEnabled());

    state_.active_serial = "SER1";
    state_.notify();
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-device")), QStringLiteral("设备：SER1"));
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-empty-text")), QStringLiteral("点击「立即截图」获取设备画面"));
    EXPECT_EQ(status(), QStringLiteral("就绪"));
}

// A capture writes the device's bytes unchanged to one file in the default folder and previews it.
// Saving again adds a second file, revealing opens the folder through xdg-open with a file URL,
// and clearing empties the preview but keeps both files.
TEST_F(ScreenshotDialogTest, ACaptureIsWrittenToTheDefaultFolderAndPreviewed) {
    const std::string png = png_bytes(4, 3);
    device_shows(png);
    open();
    button_of("shot-capture")->click();
    // Checked right after the click, before any answer is handled: the status shows capturing and
    // the capture button stays off until the run ends.
    EXPECT_EQ(status(), QStringLiteral("正在截图…"));
    EXPECT_FALSE(button_of("shot-capture")->isEnabled());

    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功")));
    const std::vector<fs::path> files = files_in(default_folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(is_screenshot_name(files[0])) << files[0];
    EXPECT_EQ(read_file(files[0]), png);
    const QString path = QString::fromStdString(files[0].string());
    EXPECT_EQ(status(), QStringLiteral("截图成功，已保存：%1").arg(path));
    EXPECT_NE(log_text().find("[INFO] 截图成功，已保存：" + files[0].string()), std::string::npos);
    EXPECT_TRUE(button_of("shot-capture")->isEnabled());
    EXPECT_TRUE(visible("shot-preview"));
    EXPECT_FALSE(visible("shot-empty"));
    // The size label combines the byte count with width × height read from the PNG header, for
    // example "… · 4 × 3".
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-size")), QStringLiteral("%1 字节 · 4 × 3").arg(png.size()));
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-saved")), QStringLiteral("已保存：%1").arg(path));
    EXPECT_TRUE(visible("shot-reveal"));

    // Saving again writes another file and never touches the first.
    button_of("shot-save")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("已保存：")));
    const std::vector<fs::path> after = files_in(default_folder());
    ASSERT_EQ(after.size(), 2u);
    // Whichever of the two sorted paths is not the first file is the new one.
    const fs::path second = after[0] == files[0] ? after[1] : after[0];
    EXPECT_TRUE(is_screenshot_name(second)) << second;
    EXPECT_EQ(read_file(second), png);
    EXPECT_EQ(status(), QStringLiteral("已保存：%1").arg(QString::fromStdString(second.string())));
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-saved")),
              QStringLiteral("已保存：%1").arg(QString::fromStdString(second.string())));
    EXPECT_NE(log_text().find("[INFO] 截图已保存：" + second.string()), std::string::npos);

    // The desktop cannot select the file: its folder is opened.
    button_of("shot-reveal")->click();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(opened_[0].arguments,
              QStringList{
                  QUrl::fromLocalFile(QString::fromStdString(default_folder().string())).toString(QUrl::FullyEncoded)});

    button_of("shot-clear")->click();
    EXPECT_EQ(status(), QStringLiteral("已清空预览"));
    EXPECT_TRUE(visible("shot-empty"));
    EXPECT_FALSE(button_of("shot-save")->isEnabled());
    EXPECT_EQ(files_in(default_folder()).size(), 2u);
}

// The folder name of 120 characters makes the saved path long. Capturing and clearing must not
// move the footer buttons or change the dialog height, and the saved label must stay on one line,
// end in an ellipsis (U+2026) and carry the whole text in its tooltip.
TEST_F(ScreenshotDialogTest, RowsKeepTheirPlaceAndALongSavedPathShowsWhole) {
    device_shows(png_bytes(4, 3));
    open();
    const fs::path deep = home_.root() / std::string(120, 'd') / "shots";
    input("shot-dir")->setFocus();
    QTest::keyClicks(input("shot-dir"), QString::fromStdString(deep.string()));
    QDialog* dialog = dialogs::top_dialog(&window_);
    // Where the footer buttons sit and how tall the dialog is.
    auto place = [&] { return std::pair(button_of("shot-save")->mapTo(dialog, QPoint(0, 0)), dialog->height()); };
    const auto before = place();

    button_of("shot-capture")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功")));
    // Lets pending layout events run before measuring, otherwise the places could reflect the old
    // state.
    QCoreApplication::processEvents();
    EXPECT_EQ(place(), before);
    auto* saved = find<QLabel>(body_, QStringLiteral("shot-saved"));
    const QString whole = QStringLiteral("已保存：%1").arg(QString::fromStdString(files_in(deep).at(0).string()));
    // Less than two line spacings means the label did not wrap.
    EXPECT_LT(saved->height(), 2 * saved->fontMetrics().lineSpacing());  // one line
    EXPECT_TRUE(saved->text().endsWith(QChar(0x2026))) << saved->text().toStdString();
    EXPECT_EQ(saved->toolTip(), whole);
    // The elided text must fit inside the label's contents width.
    EXPECT_LE(saved->fontMetrics().horizontalAdvance(saved->text()), saved->contentsRect().width());

    button_of("shot-clear")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(place(), before);
}

// A capture that fails because adb is missing keeps the earlier preview and saved path, reports
// the failure in the status with a reason and logs it as an ERROR.
TEST_F(ScreenshotDialogTest, AFailedCaptureKeepsThePreviousPreview) {
    device_shows(png_bytes(2, 2));
    open();
    button_of("shot-capture")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功")));
    const QString saved = text_of(body_, QStringLiteral("shot-saved"));

    state_.adb_path = home_.root() / "no-such-adb";
    button_of("shot-capture")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图失败：")));
    // Longer than the bare prefix, so a reason follows it.
    EXPECT_GT(status().size(), QStringLiteral("截图失败：").size());
    EXPECT_NE(log_text().find("[ERROR] " + status().toStdString()), std::string::npos);
    EXPECT_TRUE(visible("shot-preview"));
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-saved")), saved);
    EXPECT_TRUE(button_of("shot-capture")->isEnabled());
}

// A folder below a regular file cannot be created. The capture still previews but its save fails,
// giving the reason in the status and a WARN log line; an explicit save repeats the same reason as
// an ERROR line. The reveal button and the saved path stay hidden.
TEST_F(ScreenshotDialogTest, AnUnwritableFolderStillPreviewsAndBothSavesTellWhy) {
    write_file(home_.root() / "a-file", "x");
    const fs::path unwritable = home_.root() / "a-file" / "shots";
    const std::string png = png_bytes(4, 3);
    device_shows(png);
    open();
    input("shot-dir")->setFocus();
    QTest::keyClicks(input("shot-dir"), QString::fromStdString(unwritable.string()));
    // The typed folder is stored exactly as typed, before any save has been tried.
    EXPECT_EQ(stored().dir, unwritable.string());

    button_of("shot-capture")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功")));
    const QString prefix = QStringLiteral("截图成功，但保存失败：");
    ASSERT_TRUE(status().startsWith(prefix)) << status().toStdString();
    const std::string why = status().mid(prefix.size()).toStdString();
    EXPECT_FALSE(why.empty());
    // The trailing newline means the WARN line ends with the status text and nothing after it.
    EXPECT_NE(log_text().find("[WARN] " + status().toStdString() + "\n"), std::string::npos);
    EXPECT_TRUE(visible("shot-preview"));
    EXPECT_FALSE(visible("shot-reveal"));
    EXPECT_FALSE(visible("shot-saved"));
    EXPECT_EQ(text_of(body_, QStringLiteral("shot-size")), QStringLiteral("%1 字节 · 4 × 3").arg(png.size()));

    button_of("shot-save")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("保存失败：")));
    EXPECT_EQ(status().toStdString(), "保存失败：" + why);
    EXPECT_NE(log_text().find("[ERROR] 截图保存失败：" + why), std::string::npos);
    EXPECT_FALSE(visible("shot-reveal"));
}

// Bytes that do not decode are no screenshot: nothing is written, the
// preview stays as it was and the log holds one line for each.
TEST_F(ScreenshotDialogTest, ACaptureThatDoesNotDecodeIsAFailure) {
    // A real PNG cut by 16 bytes and 4096 random bytes cover the two decode failures, each with
    // its byte count in the reason.
    const std::string whole = png_bytes(64, 48);
    // A fixed seed keeps the noise the same on every run; each byte is the low 8 bits of one draw.
    std::mt19937 generator(47);
    std::string noise(4096, '\0');
    for (char& byte : noise) byte = static_cast<char>(generator() & 0xFF);
    struct Case {
        const char* serial;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"CUT", whole.substr(0, whole.size() - 16),
         "PNG 图像不完整或已损坏（" + std::to_string(whole.size() - 16) + " 字节）"},
        {"NOISE", noise, "设备返回的数据不是 PNG 图像（4096 字节）"},
    };
    open();
    const size_t log_before = log_text().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // The device gives the same bytes by either route of a capture.
        const fs::path file = fake_.dir() / (std::string(c.serial) + ".bin");
        write_file(file, c.bytes);
        fake_.on({"-s", c.serial, "exec-out", "screencap", "-p"}, {{"stdout_file", file.string()}});
        // A pull writes the file to argument 4, the destination in "-s SERIAL pull SRC DST", so
        // both capture routes return the same bytes.
        fake_.on({"-s", c.serial, "pull", "*", "*"},
                 {{"write_arg_file", {{"arg", 4}, {"content_file", file.string()}}}});
        fake_.on({"-s", c.serial, "shell", "**"}, tarvintel_test::out(""));
        // Each case has its own serial, so its rules cannot match the other case's calls.
        state_.active_serial = c.serial;
        state_.notify();

        button_of("shot-capture")->click();
        ASSERT_TRUE(wait_status_starts(QStringLiteral("截图失败：")));
        // The expected text is the prefix plus the reason as formatted through
        // CoreError::parse(...).fmt().
        EXPECT_EQ(status().toStdString(), "截图失败：" + tarvintel_core::CoreError::parse(c.reason).fmt());
        EXPECT_TRUE(visible("shot-empty"));
        EXPECT_FALSE(button_of("shot-save")->isEnabled());
        EXPECT_TRUE(button_of("shot-capture")->isEnabled());
    }
    EXPECT_TRUE(files_in(default_folder()).empty());
    const std::string logged = log_text().substr(log_before);
    // Exactly two new log lines, one per failed capture, since the log was measured before the
    // loop.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2) << logged;
    for (const Case& c : cases)
        EXPECT_NE(logged.find("[ERROR] 截图失败：" + tarvintel_core::CoreError::parse(c.reason).fmt() + "\n"),
                  std::string::npos)
            << logged;
}

// Clearing the preview while its save runs keeps it cleared. The save still finishes, adding a
// second file and setting its status, but does not bring the preview back.
TEST_F(ScreenshotDialogTest, APreviewClearedWhileItsSaveRunsStaysCleared) {
    device_shows(png_bytes(4, 3));
    open();
    button_of("shot-capture")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功")));

    button_of("shot-save")->click();
    // The file is written off the UI thread: the click returns before its outcome.
    EXPECT_TRUE(status().startsWith(QStringLiteral("截图成功")));
    button_of("shot-clear")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("已保存：")));

    EXPECT_EQ(files_in(default_folder()).size(), 2u);
    EXPECT_TRUE(visible("shot-empty"));
    EXPECT_FALSE(button_of("shot-save")->isEnabled());
    EXPECT_FALSE(button_of("shot-clear")->isEnabled());
}

TEST_F(ScreenshotDialogTest, ADialogClosedWhileSavingStillWritesTheFile) {
    // Closing the dialog during a save does not cancel the write; the file still appears, within
    // up to 10 seconds.
    device_shows(png_bytes(4, 3));
    open();
    button_of("shot-capture")->click();
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功")));

    button_of("shot-save")->click();
    top_dialog(&window_)->close();
    flush_deletions();
    EXPECT_TRUE(QTest::qWaitFor([&] { return files_in(default_folder()).size() == 2; }, 10000));
    QCoreApplication::processEvents();  // an outcome still queued goes nowhere
}

// Open folder trims the typed text, creates the folder if needed and hands its file URL to the
// opener. A field of blanks alone is stored as no folder and opens the default one.
TEST_F(ScreenshotDialogTest, OpenFolderCreatesTheChosenFolderAndOpensIt) {
    open();
    const fs::path chosen = home_.root() / "my shots";
    // Blanks around the path are typed so the trim is exercised.
    QTest::keyClicks(input("shot-dir"),
                     QStringLiteral("  ") + QString::fromStdString(chosen.string()) + QStringLiteral(" "));
    button_of("shot-open-dir")->click();
    EXPECT_TRUE(fs::is_directory(chosen));
    EXPECT_EQ(status(), QStringLiteral("已打开目录：%1").arg(QString::fromStdString(chosen.string())));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].arguments,
              QStringList{QUrl::fromLocalFile(QString::fromStdString(chosen.string())).toString(QUrl::FullyEncoded)});

    // Blanks only mean the default folder.
    input("shot-dir")->clear();
    QTest::keyClicks(input("shot-dir"), QStringLiteral("   "));
    EXPECT_EQ(stored().dir, std::nullopt);
    button_of("shot-open-dir")->click();
    EXPECT_EQ(status(), QStringLiteral("已打开目录：%1").arg(QString::fromStdString(default_folder().string())));
}

// Worked values: 0 and 1 clamp up to 2, 5000 clamps down to 3600, " 15 " trims to 15 and "+7"
// gives 7. A negative, non-numeric or empty text, or one too large for 64 bits, falls back to 10.
// The field keeps the typed text until Return rewrites it with the stored value.
TEST_F(ScreenshotDialogTest, TheIntervalStoresEveryReadableTextClampedAndEnterShowsIt) {
    struct Case {
        QString typed;
        uint64_t stored;
    };
    const Case cases[] = {
        {"0", 2},  {"1", 2},   {"3600", 3600}, {"5000", 3600}, {" 15 ", 15},
        {"+7", 7}, {"-5", 10}, {"abc", 10},    {"", 10},       {"99999999999999999999", 10},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Resetting to 10 first makes each case start from the same stored value, so the case's
        // text is always a real change.
        type_interval(QStringLiteral("10"));
        type_interval(c.typed);
        EXPECT_EQ(input("shot-interval")->text(), c.typed);  // shown as typed
        EXPECT_EQ(stored().interval_secs, c.stored);
        QTest::keyClick(input("shot-interval"), Qt::Key_Return);
        EXPECT_EQ(input("shot-interval")->text(), QString::number(c.stored));
    }
}

// Stored options appear as stored, even an interval of 0. A stored switch that is on starts the
// loop on opening.
TEST_F(ScreenshotDialogTest, TheStoredOptionsShowAsStoredAndAStoredSwitchRunsTheLoop) {
    AutoScreenshotConfig config;
    config.enabled = true;
    config.interval_secs = 0;
    config.dir = "/srv/shots";
    ASSERT_TRUE(config.save(state_.data_dir));
    open();
    EXPECT_EQ(input("shot-interval")->text(), QStringLiteral("0"));
    EXPECT_EQ(input("shot-interval")->placeholderText(), QStringLiteral("2–3600"));
    EXPECT_EQ(input("shot-dir")->text(), QStringLiteral("/srv/shots"));
    EXPECT_EQ(input("shot-dir")->placeholderText(), QStringLiteral("留空使用默认目录"));
    EXPECT_TRUE(find<QCheckBox>(body_, QStringLiteral("shot-auto"))->isChecked());

    // The stored switch runs the loop without a click; a stored 0 waits 2 seconds.
    ASSERT_NE(loop(), nullptr);
    // A stored 0 counts as the minimum of 2 seconds, which at 10 ms per second is 20 ms.
    EXPECT_EQ(loop()->current_wait(), std::chrono::milliseconds(20));
}

// A damaged screenshot.json is set aside: the dialog opens with the
// defaults, a toast says where the file went, once, and the log names it.
TEST_F(ScreenshotDialogTest, ADamagedOptionsFileIsSetAsideAndTold) {
    // The long duration keeps the toast from expiring while the test inspects what was shown.
    components::ToastHost toasts(&window_);
    toasts.set_duration_ms(60000);
    const fs::path file = state_.data_dir / "screenshot.json";
    // Truncated JSON that cannot be parsed.
    write_file(file, "{\"enabled\": true, \"interval_secs\": ");
    open();
    EXPECT_FALSE(find<QCheckBox>(body_, QStringLiteral("shot-auto"))->isChecked());
    EXPECT_EQ(loop(), nullptr);
    std::optional<fs::path> aside;
    // The aside file is found by its prefix alone, since the rest of its name is not fixed.
    for (const auto& entry : fs::directory_iterator(state_.data_dir)) {
        if (entry.path().filename().string().starts_with("screenshot.json.corrupt-")) aside = entry.path();
    }
    ASSERT_TRUE(aside.has_value());
    const std::vector<components::ShownToast> told = {
        {components::ToastKind::Info, QStringLiteral("截图设置文件已损坏，已另存为 %1，本次使用默认设置")
                                          .arg(QString::fromStdString(aside->string()))}};
    EXPECT_EQ(toasts.shown(), told);
    const std::string log = log_text();
    const std::string named = "[WARN] 截图设置文件 " + file.string() + " 已损坏（";
    const size_t at = log.find(named);
    ASSERT_NE(at, std::string::npos) << log;
    // After the named prefix the file's path must not appear again before the reason.
    EXPECT_EQ(log.find(file.string() + " ", at + named.size()), std::string::npos) << log;
    EXPECT_NE(log.find("已另存为 " + aside->string(), at), std::string::npos) << log;

    top_dialog(&window_)->close();
    flush_deletions();
    open();
    // The toast list is unchanged after reopening, so the damage is reported only once.
    EXPECT_EQ(toasts.shown(), told);
}

// Turning the switch on stores it, and a dialog reopened later captures on its own without a
// click. Closing the first dialog stops its loop before any capture.
TEST_F(ScreenshotDialogTest, ReopeningWithTheStoredSwitchOnCapturesWithoutAClick) {
    device_shows(png_bytes(2, 2));
    open();
    EXPECT_EQ(loop(), nullptr);
    type_interval(QStringLiteral("2"));
    switch_auto(true);
    top_dialog(&window_)->close();
    flush_deletions();
    EXPECT_TRUE(fake_.calls().empty());

    state_.wait_for_saves();  // the switch is written off the UI thread
    open();
    EXPECT_TRUE(find<QCheckBox>(body_, QStringLiteral("shot-auto"))->isChecked());
    ASSERT_NE(loop(), nullptr);
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功，已保存：")));
    EXPECT_EQ(fake_.calls().front(), (std::vector<std::string>{"-s", "SER1", "exec-out", "screencap", "-p"}));
    EXPECT_FALSE(files_in(default_folder()).empty());
}

// The first capture waits a full interval. Each later wait reads the interval again, so a change
// never cuts short the wait under way. Turning the switch off removes the loop, stores it as
// disabled and stops further captures.
TEST_F(ScreenshotDialogTest, AutomaticCaptureWaitsAFullIntervalReadAnewBeforeEachWait) {
    device_shows(png_bytes(2, 2));
    open();
    type_interval(QStringLiteral("30"));
    switch_auto(true);
    EXPECT_TRUE(stored().enabled);
    EXPECT_EQ(status(), QStringLiteral("已开启自动截图"));
    ASSERT_NE(loop(), nullptr);
    // 30 seconds at 10 ms per second gives 300 ms.
    EXPECT_EQ(loop()->current_wait(), std::chrono::milliseconds(300));

    // A shorter interval does not cut the wait under way; the next wait uses it.
    type_interval(QStringLiteral("5"));
    EXPECT_EQ(loop()->current_wait(), std::chrono::milliseconds(300));
    EXPECT_TRUE(fake_.calls().empty());  // nothing before the first full interval
    // Each timeout of this timer marks one pass of the loop.
    QSignalSpy passes(body_->findChild<QTimer*>(QStringLiteral("shot-auto-timer")), SIGNAL(timeout()));
    ASSERT_TRUE(passes.wait(5000));
    // After the first pass the next wait picks up the new 5, giving 50 ms.
    EXPECT_EQ(loop()->current_wait(), std::chrono::milliseconds(50));
    ASSERT_TRUE(wait_status_starts(QStringLiteral("截图成功，已保存：")));

    switch_auto(false);
    EXPECT_EQ(loop(), nullptr);
    EXPECT_FALSE(stored().enabled);
    EXPECT_EQ(status(), QStringLiteral("已停止自动截图"));
    const size_t captures = fake_.calls().size();
    EXPECT_GE(captures, 1u);
    // 200 ms would allow four 50 ms waits, so an unchanged count shows that no loop is left.
    QTest::qWait(200);
    EXPECT_EQ(fake_.calls().size(), captures);
}

// Passes with no device selected set the status to ask for one and keep the loop going without
// calling adb. Three timeouts at 20 ms each show that it goes on.
TEST_F(ScreenshotDialogTest, AutomaticPassesWithoutADeviceAskForOneAndGoOn) {
    state_.active_serial.reset();
    open();
    type_interval(QStringLiteral("2"));
    switch_auto(true);
    QSignalSpy passes(body_->findChild<QTimer*>(QStringLiteral("shot-auto-timer")), SIGNAL(timeout()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes.count() >= 3; }, 5000));
    EXPECT_EQ(status(), QStringLiteral("请先连接设备"));
    EXPECT_NE(loop(), nullptr);
    EXPECT_TRUE(fake_.calls().empty());
}

// Closing the dialog ends the loop: in 200 ms about ten 20 ms passes could have run, yet no
// capture or file appears.
TEST_F(ScreenshotDialogTest, ClosingTheDialogStopsAutomaticCapture) {
    device_shows(png_bytes(2, 2));
    open();
    type_interval(QStringLiteral("2"));
    switch_auto(true);
    top_dialog(&window_)->close();
    flush_deletions();
    QTest::qWait(200);
    EXPECT_TRUE(fake_.calls().empty());
    EXPECT_TRUE(files_in(default_folder()).empty());
}
