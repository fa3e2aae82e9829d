/*
 * Drives the settings page over a private data folder and checks when each input is saved to
 * settings.json, copied into the shared AppState, applied to the theme and announced by a toast.
 * Text inputs save only after they settle: after a pause, on leaving the field, on hiding the
 * page, on another choice, or when the page closes. Writes and the adb path search run off the UI
 * thread, so tests wait on adb_path_settled() and then process events to take the result back. The
 * fixture builds the page lazily, so a test can set state_.settings first. It also replaces the
 * system appearance probe and restores the light theme after each test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "components/open_in_explorer.h"
#include "components/toast_host.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_adb_scenario.h"
#include "page_test_support.h"
#include "pages/settings/settings_page.h"
#include "process/locations.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "store/device_store.h"
#include "store/settings.h"
#include "test_env.h"
#include "theme/theme.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_core::Settings;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;
using tarvintel_ui::components::ShownToast;
using tarvintel_ui::components::ToastKind;
using tarvintel_ui::pages::settings::SettingsPage;

namespace {

namespace fs = std::filesystem;

// The toast shown by every successful save.
const ShownToast kSaved{ToastKind::Success, QStringLiteral("设置已保存")};
const char* const kBareAdbWarning = "未解析到 adb 可执行文件，暂退化为 PATH 中的 `adb`";

// Counts occurrences of word, including overlapping ones, since each search restarts one position
// past the last hit.
size_t count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// A page over a private data folder where no adb can be found, on a window
// with a toast host; the system appearance is light unless a test says not.
class SettingsPageTest : public ::testing::Test {
public:
    SettingsPageTest() {
        // Starts the adb search with no build tool folder set.
        tarvintel_core::set_build_tool_dir_for_testing(std::nullopt);
        // The probe reads system_mode_ on each call, so a test can change the system appearance
        // midway.
        theme::set_appearance_probe([this] { return system_mode_; });
        // Saving the adb path waits for a settle and a write; on a loaded
        // machine the toasts counted must not expire meanwhile.
        toasts_.set_duration_ms(10 * 60 * 1000);
    }
    ~SettingsPageTest() override {
        // Restores the probe and a light classic-blue theme, so the next test starts from the same
        // palette.
        theme::set_appearance_probe({});
        theme::apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    }

    SettingsPage& page() {
        // The page is created on first use, so a test can fill state_.settings before the page
        // copies it.
        if (page_ == nullptr) {
            page_ = new SettingsPage(state_, &window_);
            window_.hold(page_);
        }
        return *page_;
    }
    template <class W>
    W* find(const QString& id) {
        return tarvintel_test::require<W>(&page(), id);
    }
    QLineEdit* input(const char* id) { return find<QLineEdit>(QString::fromLatin1(id)); }

    // One edit that replaces the whole text, as a paste over a selection does.
    void paste(const char* id, const QString& text) {
        QLineEdit* field = input(id);
        field->selectAll();
        field->insert(text);
    }
    void leave(const char* id) {
        // A focus-out sent straight to the field is what the page treats as leaving it; no real
        // focus change is needed.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(input(id), &out);
    }
    // Leaves the adb path field and waits until its text is saved and the
    // result is back on the UI thread.
    void settle_adb_path(SettingsPage& on) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(on.findChild<QLineEdit*>(QStringLiteral("settings-adb-path")), &out);
        ASSERT_TRUE(wait_until([&] { return on.adb_path_settled(); }));
        // Delivers the result the worker queued before the settled flag turned true.
        QCoreApplication::processEvents();
    }
    void settle_adb_path() { settle_adb_path(page()); }
    // Waits until every settings write so far is on disk and its result is
    // back on the UI thread (the page writes off the UI thread).
    void settle(SettingsPage& on) {
        ASSERT_TRUE(wait_until([&] { return on.adb_path_settled(); }));
        QCoreApplication::processEvents();
    }
    void settle() { settle(page()); }
    // Reads back what is on disk, independent of the page's own copy.
    Settings saved() const { return Settings::load_from(home_.data_dir()); }
    std::vector<ShownToast> toasts() const { return toasts_.shown(); }
    // Checks the hidden flag rather than visibility, so it also works while the window is not
    // shown.
    bool shown(const char* id) { return !find<QWidget>(QString::fromLatin1(id))->isHidden(); }
    void confirm_top_dialog() { button(dialogs::top_dialog(&window_), "dialog-ok")->click(); }

    tarvintel_test::PrivateHome home_;
    // Unsets TARVINTEL_ADB for the fixture's lifetime, so no adb path comes from the environment.
    tarvintel_test::ScopedEnv no_env_adb_{"TARVINTEL_ADB", std::nullopt};
    theme::Mode system_mode_ = theme::Mode::Light;
    AppState state_;
    PageHostWindow window_;
    // Declared after window_, so it is destroyed before its parent.
    components::ToastHost toasts_{&window_};
    SettingsPage* page_ = nullptr;
};

TEST_F(SettingsPageTest, InputsStartWithTheSharedSettings) {
    state_.settings.accent = "#123ABC";
    state_.settings.font_scale = 1.25f;
    state_.settings.terminal_font_size = 16.0f;
    state_.settings.history_days = 7;
    state_.settings.adb_path = "/opt/adb";
    EXPECT_EQ(input("settings-accent")->text(), QStringLiteral("#123ABC"));
    // Values set before the page exists fill its inputs. Whole floats show no ".0", and the font
    // scale hint shows its range.
    EXPECT_EQ(input("settings-font-scale")->text(), QStringLiteral("1.25"));
    EXPECT_EQ(input("settings-terminal-font-size")->text(), QStringLiteral("16"));
    EXPECT_EQ(input("settings-history-days")->text(), QStringLiteral("7"));
    EXPECT_EQ(input("settings-adb-path")->text(), QStringLiteral("/opt/adb"));
    EXPECT_EQ(input("settings-font-scale")->placeholderText(), QStringLiteral("0.8 – 1.5"));
    EXPECT_FALSE(fs::exists(home_.data_dir() / "settings.json"));  // creating the page saves nothing
}

// Each case is one edit on a fresh page with default settings.
TEST_F(SettingsPageTest, EachInputStoresItsNormalisedValueOrNothing) {
    const struct {
        const char* input;
        const char* text;
        std::function<void(Settings&)> expect;  // none: nothing is saved
        // Font scale is clamped to 0.8–1.5, so 0.5 becomes 0.8 and 2 becomes 1.5. Terminal size is
        // clamped to 10–24, infinities included. History days are capped at 3650. Unreadable text
        // saves nothing. An invalid accent still saves (with default values) and sets the warning
        // flag; an empty accent or an all-space adb path saves a cleared value.
        bool accent_invalid = false;
    } cases[] = {
        {"settings-font-scale", "1.25", [](Settings& s) { s.font_scale = 1.25f; }},
        {"settings-font-scale", "1.", [](Settings& s) { s.font_scale = 1.0f; }},
        {"settings-font-scale", "0.5", [](Settings& s) { s.font_scale = 0.8f; }},
        {"settings-font-scale", " 2 ", [](Settings& s) { s.font_scale = 1.5f; }},
        {"settings-font-scale", "abc", nullptr},
        {"settings-font-scale", "", nullptr},
        {"settings-font-scale", "nan", nullptr},
        {"settings-terminal-font-size", "30", [](Settings& s) { s.terminal_font_size = 24.0f; }},
        {"settings-terminal-font-size", "inf", [](Settings& s) { s.terminal_font_size = 24.0f; }},
        {"settings-terminal-font-size", "-inf", [](Settings& s) { s.terminal_font_size = 10.0f; }},
        {"settings-terminal-font-size", "14.5", [](Settings& s) { s.terminal_font_size = 14.5f; }},
        {"settings-history-days", "+30", [](Settings& s) { s.history_days = 30; }},
        {"settings-history-days", "0", [](Settings& s) { s.history_days = 0; }},
        {"settings-history-days", "99999", [](Settings& s) { s.history_days = 3650; }},
        {"settings-history-days", "-1", nullptr},
        {"settings-history-days", "3.5", nullptr},
        {"settings-history-days", "", nullptr},
        {"settings-history-days", "4294967296", nullptr},
        {"settings-accent", " #0f6cbd ", [](Settings& s) { s.accent = "#0F6CBD"; }},
        {"settings-accent", "0F6CBD", [](Settings&) {}, true},
        {"settings-accent", "#12345", [](Settings&) {}, true},
        {"settings-accent", "", [](Settings&) {}},
        {"settings-adb-path", "  /opt/tools/adb ", [](Settings& s) { s.adb_path = "/opt/tools/adb"; }},
        {"settings-adb-path", "   ", [](Settings&) {}},
    };
    // The host keeps only as many toasts as its window holds: a window tall
    // enough for one toast per case keeps them all to be counted.
    window_.resize(800, 80 * static_cast<int>(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " <- '" + c.text + "'");
        fs::remove(home_.data_dir() / "settings.json");
        state_.settings = Settings::defaults();
        // A new page per case, so each case starts from defaults with no pending edit.
        SettingsPage* fresh = new SettingsPage(state_, &window_);
        QLineEdit* field = tarvintel_test::require<QLineEdit>(fresh, QString::fromLatin1(c.input));
        const size_t toasts_before = toasts().size();
        field->setText(QStringLiteral("~"));  // so that every case's edit changes the text
        field->selectAll();
        field->insert(QString::fromUtf8(c.text));
        // Forces pending texts to settle now instead of waiting for the timer.
        fresh->settle_inputs();
        ASSERT_TRUE(wait_until([&] { return fresh->adb_path_settled(); }));
        QCoreApplication::processEvents();

        Settings expected = Settings::defaults();
        if (c.expect) c.expect(expected);
        EXPECT_EQ(fresh->settings(), expected);
        EXPECT_EQ(state_.settings, expected);
        EXPECT_EQ(fresh->accent_invalid(), c.accent_invalid);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));  // never rewritten while typing
        // settings.json appears exactly when the case saves, with one toast per save.
        EXPECT_EQ(fs::exists(home_.data_dir() / "settings.json"), c.expect != nullptr);
        if (c.expect) {
            EXPECT_EQ(saved(), expected);
        }
        EXPECT_EQ(toasts().size() - toasts_before, c.expect ? 1u : 0u);
        delete fresh;
    }
}

// Typing costs a timer restart per key: the settled text is saved, published
// and applied once, after a pause.
TEST_F(SettingsPageTest, TypingInAValueInputSavesTheSettledTextOnce) {
    const struct {
        const char* input;
        const char* typed;
        std::function<bool(const Settings&)> holds;  // the typed value is stored
    } cases[] = {
        {"settings-font-scale", "1.25", [](const Settings& s) { return s.font_scale == 1.25f; }},
        {"settings-terminal-font-size", "14.5", [](const Settings& s) { return s.terminal_font_size == 14.5f; }},
        {"settings-history-days", "120", [](const Settings& s) { return s.history_days == 120u; }},
        {"settings-accent", "#12ab34", [](const Settings& s) { return s.accent == "#12AB34"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        QLineEdit* field = input(c.input);
        ASSERT_NE(field, nullptr);
        field->clear();
        const size_t toasts_before = toasts().size();
        const auto palette_before = theme::current_palette();
        int notified = 0;
        // Counts AppState::changed. The connection is dropped at the end of each case, so the
        // count restarts at zero.
        const auto counting = QObject::connect(&state_, &AppState::changed, &window_, [&] { ++notified; });
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        // Nothing is saved, published or re-themed while typing.
        EXPECT_EQ(toasts().size(), toasts_before);
        EXPECT_EQ(notified, 0);
        EXPECT_FALSE(c.holds(state_.settings));
        EXPECT_EQ(theme::current_palette(), palette_before);

        // The value reaches the shared state once the settle timer fires. After the write it has
        // been published exactly once.
        EXPECT_TRUE(wait_until([&] { return c.holds(state_.settings); }));
        settle();  // the write and its toast
        EXPECT_TRUE(c.holds(saved()));
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(toasts(), std::vector<ShownToast>(toasts_before + 1, kSaved));
        QObject::disconnect(counting);
    }
    // The accent case runs last, so its colour is the current accent.
    EXPECT_EQ(theme::current_palette().accent, 0x12AB34u);
}

TEST_F(SettingsPageTest, LeavingAFloatInputShowsTheStoredValue) {
    paste("settings-font-scale", QStringLiteral("0.5"));
    leave("settings-font-scale");
    // Leaving a float field rewrites it to the stored, clamped value. Unreadable text is replaced
    // by the last stored value.
    EXPECT_EQ(input("settings-font-scale")->text(), QStringLiteral("0.8"));

    paste("settings-font-scale", QStringLiteral("abc"));
    leave("settings-font-scale");
    EXPECT_EQ(input("settings-font-scale")->text(), QStringLiteral("0.8"));

    paste("settings-terminal-font-size", QStringLiteral("30"));
    leave("settings-terminal-font-size");
    EXPECT_EQ(input("settings-terminal-font-size")->text(), QStringLiteral("24"));

    paste("settings-history-days", QStringLiteral("99999"));
    leave("settings-history-days");
    // The days field keeps its typed text even though the stored value is capped at 3650.
    EXPECT_EQ(input("settings-history-days")->text(), QStringLiteral("99999"));
    EXPECT_EQ(page().settings().history_days, 3650u);
}

TEST_F(SettingsPageTest, AccentWarningFollowsTheLastAccent) {
    EXPECT_FALSE(shown("settings-accent-invalid"));
    paste("settings-accent", QStringLiteral("0F6CBD"));
    leave("settings-accent");
    EXPECT_TRUE(shown("settings-accent-invalid"));
    paste("settings-accent", QStringLiteral("#0f6cbd"));
    leave("settings-accent");
    EXPECT_FALSE(shown("settings-accent-invalid"));
    EXPECT_EQ(theme::current_palette().accent, 0x0F6CBDu);
    paste("settings-accent", QStringLiteral("nope"));
    leave("settings-accent");
    EXPECT_TRUE(shown("settings-accent-invalid"));
    // An empty accent counts as valid and hides the warning.
    paste("settings-accent", QString());
    leave("settings-accent");
    EXPECT_FALSE(shown("settings-accent-invalid"));
}

// Another change saves a text still settling along, and never its old value.
TEST_F(SettingsPageTest, AChoiceSavesTheTextsStillSettling) {
    paste("settings-font-scale", QStringLiteral("1.3"));
    paste("settings-history-days", QStringLiteral("9"));
    // The click saves at once and takes both unsettled texts with it, in a single write with a
    // single toast.
    find<QCheckBox>(QStringLiteral("settings-always-on-top"))->click();
    settle();
    const Settings on_disk = saved();
    EXPECT_TRUE(on_disk.always_on_top);
    EXPECT_EQ(on_disk.font_scale, 1.3f);
    EXPECT_EQ(on_disk.history_days, 9u);
    EXPECT_TRUE(page().inputs_settled());
    EXPECT_EQ(toasts(), std::vector<ShownToast>(1, kSaved));
}

TEST_F(SettingsPageTest, ThemeOptionsRecolourTheWindowAtOnce) {
    // theme:0 is System, 1 is Light and 2 is Dark. The palette changes on the click, before the
    // write settles.
    find<QRadioButton>(QStringLiteral("settings-theme:2"))->click();
    EXPECT_EQ(theme::current_mode(), theme::Mode::Dark);
    EXPECT_EQ(theme::current_palette(), theme::build_palette(ThemePreference::Dark, Skin::ClassicBlue, std::nullopt));
    settle();
    EXPECT_EQ(saved().theme, ThemePreference::Dark);
    EXPECT_EQ(state_.settings.theme, ThemePreference::Dark);

    find<QRadioButton>(QStringLiteral("settings-theme:1"))->click();
    EXPECT_EQ(theme::current_mode(), theme::Mode::Light);
    settle();

    // With System chosen, the mode follows the probe, which is now set to dark.
    system_mode_ = theme::Mode::Dark;
    find<QRadioButton>(QStringLiteral("settings-theme:0"))->click();
    EXPECT_EQ(theme::current_mode(), theme::Mode::Dark);
    settle();
    EXPECT_EQ(saved().theme, ThemePreference::System);
    EXPECT_EQ(toasts(), std::vector<ShownToast>(3, kSaved));
}

TEST_F(SettingsPageTest, SwatchesSetTheSkinUnlessACustomAccentIsSet) {
    // swatch:N sets skin N. The chosen swatch carries a check-mark icon and the others carry none.
    find<QPushButton>(QStringLiteral("skin-swatch:3"))->click();
    settle();
    EXPECT_EQ(saved().skin, Skin::Orange);
    EXPECT_EQ(theme::current_palette().accent, theme::skin_accents[3]);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("skin-swatch:3"))->icon().isNull());  // the check mark
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("skin-swatch:0"))->icon().isNull());

    find<QPushButton>(QStringLiteral("skin-swatch:3"))->click();  // the current skin saves again
    settle();
    EXPECT_EQ(toasts(), std::vector<ShownToast>(2, kSaved));

    // With a custom accent pending, the swatch click settles it and the custom colour wins over
    // the skin's colour, yet the skin is still stored.
    paste("settings-accent", QStringLiteral("#123456"));
    find<QPushButton>(QStringLiteral("skin-swatch:5"))->click();
    EXPECT_EQ(theme::current_palette().accent, 0x123456u);
    settle();
    EXPECT_EQ(saved().skin, Skin::Navy);
}

TEST_F(SettingsPageTest, SavingSetsTheWindowTitleAndKeepsKeysSavedElsewhere) {
    state_.settings.window_title = "  我的助手 ";
    page();
    // The title is trimmed for the label and the window, but the stored value keeps its spaces.
    EXPECT_EQ(find<QLabel>(QStringLiteral("settings-window-title"))->text(), QStringLiteral("我的助手"));
    // The discover dialog stores a new address after the page took its copy.
    state_.settings.api_url = "http://127.0.0.1:9/ip";
    state_.settings.file_sort = tarvintel_core::FileSort::SizeDesc;

    // The save merges the page's change into the latest shared settings, so keys changed elsewhere
    // are written rather than overwritten by the page's older copy.
    find<QCheckBox>(QStringLiteral("settings-always-on-top"))->click();
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("我的助手"));
    settle();
    const Settings on_disk = saved();
    EXPECT_TRUE(on_disk.always_on_top);
    EXPECT_TRUE(state_.settings.always_on_top);
    EXPECT_EQ(on_disk.api_url, "http://127.0.0.1:9/ip");
    EXPECT_EQ(on_disk.file_sort, tarvintel_core::FileSort::SizeDesc);
    EXPECT_EQ(on_disk.window_title, "  我的助手 ");
}

TEST_F(SettingsPageTest, AChangeAppliesEvenWhenSettingsJsonCannotBeWrittenAndSaysSo) {
    // A folder in the way of settings.json: the write fails, the log works.
    fs::create_directories(home_.data_dir() / "settings.json" / "in the way");
    // Only log text written from this point on is searched.
    const size_t log_start = log_text().size();
    int notified = 0;
    QObject::connect(&state_, &AppState::changed, &window_, [&] { ++notified; });

    find<QRadioButton>(QStringLiteral("settings-theme:2"))->click();
    EXPECT_EQ(state_.settings.theme, ThemePreference::Dark);
    EXPECT_EQ(theme::current_mode(), theme::Mode::Dark);
    // The change is applied and published before the failed write is known.
    EXPECT_EQ(notified, 1);
    settle();
    paste("settings-adb-path", QStringLiteral("/opt/adb"));
    settle_adb_path();
    EXPECT_EQ(state_.settings.adb_path, "/opt/adb");

    const auto shown_toasts = toasts();
    // Two failed writes, one for the theme and one for the adb path, each show an error toast that
    // is also logged at ERROR.
    ASSERT_EQ(shown_toasts.size(), 2u);
    const std::string log = log_text().substr(log_start);
    for (const ShownToast& toast : shown_toasts) {
        EXPECT_EQ(toast.kind, ToastKind::Error) << toast.text.toStdString();
        EXPECT_TRUE(toast.text.startsWith(QStringLiteral("保存设置失败："))) << toast.text.toStdString();
        EXPECT_NE(log.find("[ERROR] " + toast.text.toStdString()), std::string::npos);
    }
}

TEST_F(SettingsPageTest, TypedAdbPathIsResolvedAndShowsItsStatus) {
    tarvintel_test::FakeAdb adb;
    paste("settings-adb-path", QString::fromStdString(adb.path()));
    settle_adb_path();
    // A path to a runnable file resolves to itself and shows the found status.
    EXPECT_EQ(state_.adb_path, fs::path(adb.path()));
    EXPECT_EQ(saved().adb_path, adb.path());
    EXPECT_TRUE(shown("settings-adb-status"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("settings-adb-status"))->text(), QStringLiteral("已找到"));
    EXPECT_TRUE(adb.calls().empty());  // typing does not refresh the device list

    // A folder is not an adb, so the resolved path falls back to a bare "adb".
    paste("settings-adb-path", QString::fromStdString(home_.root().string()));
    settle_adb_path();
    EXPECT_EQ(find<QLabel>(QStringLiteral("settings-adb-status"))->text(), QStringLiteral("路径不存在"));
    EXPECT_EQ(state_.adb_path, fs::path("adb"));

    // An empty field removes the stored path and hides the status.
    paste("settings-adb-path", QString());
    settle_adb_path();
    EXPECT_FALSE(saved().adb_path.has_value());
    EXPECT_FALSE(shown("settings-adb-status"));
    EXPECT_EQ(state_.adb_path, fs::path("adb"));
    EXPECT_EQ(toasts(), std::vector<ShownToast>(3, kSaved));
}

// Typing costs a timer restart per key: the text is saved, searched for,
// logged and toasted once, when it settles.
TEST_F(SettingsPageTest, TypingAnAdbPathSavesTheSettledTextOnce) {
    const struct {
        const char* name;
        std::function<void(SettingsPageTest&)> settle;
    } cases[] = {
        {"a pause in typing",
         [](SettingsPageTest& t) {
             // kSettleMs is the page's settle delay; the extra 200 ms lets the timer fire.
             QTest::qWait(SettingsPage::kSettleMs + 200);
             ASSERT_TRUE(wait_until([&] { return t.page().adb_path_settled(); }));
             QCoreApplication::processEvents();
         }},
        {"leaving the field", [](SettingsPageTest& t) { t.settle_adb_path(); }},
        {"hiding the page",
         [](SettingsPageTest& t) {
             // Hiding the page settles its pending texts.
             t.page().hide();
             ASSERT_TRUE(wait_until([&] { return t.page().adb_path_settled(); }));
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page().show();
        QLineEdit* path = input("settings-adb-path");
        path->clear();
        const size_t log_start = log_text().size();
        const size_t toasts_before = toasts().size();
        auto* status = find<QLabel>(QStringLiteral("settings-adb-status"));
        const bool status_shown = !status->isHidden();
        const QString status_text = status->text();
        // Each case types a different path built from the case name, so every case is a real
        // change with a save of its own.
        const std::string typed = "/nonexistent/" + std::string(c.name).substr(0, 5);
        QTest::keyClicks(path, QString::fromStdString(typed));
        // Nothing is saved, toasted or redrawn while typing.
        EXPECT_EQ(toasts().size(), toasts_before);
        EXPECT_EQ(!status->isHidden(), status_shown);
        EXPECT_EQ(status->text(), status_text);
        c.settle(*this);
        EXPECT_EQ(saved().adb_path, typed);
        EXPECT_EQ(state_.settings.adb_path, typed);
        const std::string log = log_text().substr(log_start);
        // One save means one search, so the log holds exactly one not-found line and one fallback
        // warning.
        EXPECT_EQ(count(log, "未找到 adb；候选："), 1u);
        EXPECT_EQ(count(log, kBareAdbWarning), 1u);
        EXPECT_EQ(toasts().size(), toasts_before + 1);
        EXPECT_EQ(state_.adb_path, fs::path("adb"));
        EXPECT_EQ(find<QLabel>(QStringLiteral("settings-adb-status"))->text(), QStringLiteral("路径不存在"));
    }
}

TEST_F(SettingsPageTest, TextsStillTypedAreSavedWhenThePageCloses) {
    QTest::keyClicks(input("settings-adb-path"), QStringLiteral("/opt/last"));
    paste("settings-terminal-font-size", QStringLiteral("18"));
    // Destroying the page writes its pending texts at once; the file is read right afterwards with
    // no wait.
    delete page_;
    page_ = nullptr;
    const Settings on_disk = saved();
    EXPECT_EQ(on_disk.adb_path, "/opt/last");
    EXPECT_EQ(on_disk.terminal_font_size, 18.0f);
}

TEST_F(SettingsPageTest, PickedAdbIsStoredAndTheDeviceListReloaded) {
    tarvintel_test::FakeAdb adb;
    adb.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\nR58M device product:p model:M\n"));
    const fs::path tools = fs::path(adb.path()).parent_path();
    // The stored path lies in the fake's folder, so the picker opens there even though the named
    // file does not exist.
    state_.settings.adb_path = (tools / "old-adb").string();

    find<QPushButton>(QStringLiteral("settings-pick-adb"))->click();
    auto* picker = window_.findChild<QFileDialog*>(QStringLiteral("settings-adb-picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(fs::path(picker->directory().absolutePath().toStdString()), tools);
    // Emits the picker's choice directly instead of driving the native dialog.
    emit picker->fileSelected(QString::fromStdString(adb.path()));
    picker->close();
    settle();

    EXPECT_EQ(input("settings-adb-path")->text(), QString::fromStdString(adb.path()));
    EXPECT_EQ(saved().adb_path, adb.path());
    EXPECT_EQ(state_.adb_path, fs::path(adb.path()));
    EXPECT_NE(log_text().find("已设置 adb 路径：" + adb.path()), std::string::npos);
    // Picking a path, unlike typing one, reloads the device list with "devices -l", and the fake
    // lists one device.
    ASSERT_TRUE(wait_until([&] { return state_.connected.size() == 1; }));
    EXPECT_EQ(state_.connected[0].serial, "R58M");
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已设置 adb 路径")}}));
}

TEST_F(SettingsPageTest, CancellingThePickerChangesNothing) {
    find<QPushButton>(QStringLiteral("settings-pick-adb"))->click();
    auto* picker = window_.findChild<QFileDialog*>(QStringLiteral("settings-adb-picker"));
    ASSERT_NE(picker, nullptr);
    // Rejecting the picker writes nothing, fills nothing and shows no toast.
    picker->reject();
    EXPECT_FALSE(fs::exists(home_.data_dir() / "settings.json"));
    EXPECT_TRUE(input("settings-adb-path")->text().isEmpty());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(SettingsPageTest, PickerStartsBesideTheStoredPathWhileItsFolderExists) {
    state_.settings.adb_path = (home_.root() / "adb").string();
    // The stored path's folder exists, so the picker starts there.
    EXPECT_EQ(page().adb_picker_start_dir(), home_.root());

    paste("settings-adb-path", QString::fromStdString((home_.root() / "gone" / "adb").string()));
    settle_adb_path();
    // With that folder gone, the picker starts in the bin folder beside the executable if it
    // exists, and otherwise has no start folder.
    const fs::path beside_exe = tarvintel_core::exe_dir() / "bin";
    std::optional<fs::path> expected;
    if (fs::is_directory(beside_exe)) expected = beside_exe;
    EXPECT_EQ(page().adb_picker_start_dir(), expected);
}

TEST_F(SettingsPageTest, ResetAfterConfirmationRestoresEveryDefault) {
    state_.settings.window_title = "自定义";
    state_.settings.api_url = "http://127.0.0.1:9/ip";
    // Every input is changed before the reset, including an invalid accent and keys set only in
    // the shared state.
    paste("settings-accent", QStringLiteral("bad"));
    paste("settings-font-scale", QStringLiteral("1.4"));
    paste("settings-terminal-font-size", QStringLiteral("20"));
    paste("settings-history-days", QStringLiteral("5"));
    paste("settings-adb-path", QStringLiteral("/opt/adb"));
    find<QRadioButton>(QStringLiteral("settings-theme:2"))->click();
    find<QPushButton>(QStringLiteral("skin-swatch:4"))->click();

    find<QPushButton>(QStringLiteral("settings-reset"))->click();
    button(dialogs::top_dialog(&window_), "dialog-cancel")->click();
    // Cancelling keeps the changes; swatch 4 is Red.
    EXPECT_EQ(page().settings().skin, Skin::Red);

    find<QPushButton>(QStringLiteral("settings-reset"))->click();
    confirm_top_dialog();
    settle();
    EXPECT_EQ(page().settings(), Settings::defaults());
    EXPECT_EQ(state_.settings, Settings::defaults());
    EXPECT_EQ(saved(), Settings::defaults());
    EXPECT_EQ(input("settings-accent")->text(), QString());
    // The defaults are written back into the fields: font scale 1, terminal size 13, 30 days, and
    // an empty accent and adb path.
    EXPECT_EQ(input("settings-font-scale")->text(), QStringLiteral("1"));
    EXPECT_EQ(input("settings-terminal-font-size")->text(), QStringLiteral("13"));
    EXPECT_EQ(input("settings-history-days")->text(), QStringLiteral("30"));
    EXPECT_EQ(input("settings-adb-path")->text(), QString());
    EXPECT_FALSE(shown("settings-accent-invalid"));
    EXPECT_FALSE(shown("settings-adb-status"));
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("OstrelinADB助手 V1.0.0"));
    EXPECT_EQ(theme::current_mode(), theme::Mode::Light);
    EXPECT_EQ(theme::current_palette().accent, theme::skin_accents[0]);
    EXPECT_EQ(state_.adb_path, fs::path("adb"));
    EXPECT_EQ(count(log_text(), "已重置设置"), 1u);
    const auto shown_toasts = toasts();
    // The edits above showed other toasts, so only the reset toast is counted.
    EXPECT_EQ(std::count(shown_toasts.begin(), shown_toasts.end(),
                         ShownToast{ToastKind::Success, QStringLiteral("设置已重置")}),
              1);
}

TEST_F(SettingsPageTest, ClearingTheHistoryKeepsConnectedDevices) {
    tarvintel_core::Device a;
    a.serial = "A1";
    tarvintel_core::Device b;
    b.serial = "B2";
    state_.devices = {a, b};
    // Both devices are on disk before the clear.
    ASSERT_TRUE(tarvintel_core::save_devices(state_.data_dir, state_.devices).ok());
    tarvintel_core::AdbDeviceEntry online;
    online.serial = "A1";
    online.state = tarvintel_core::DeviceState::from_word("device");
    state_.connected = {online};
    state_.active_serial = "A1";

    find<QPushButton>(QStringLiteral("settings-clear-history"))->click();
    confirm_top_dialog();
    ASSERT_EQ(state_.devices.size(), 1u);  // the device online, as a fresh record
    EXPECT_EQ(state_.devices[0].serial, "A1");
    // Waits for the background write; the file then holds an empty device list, not the online
    // device kept in memory.
    state_.wait_for_saves();
    EXPECT_TRUE(tarvintel_core::load_devices(state_.data_dir).empty());
    EXPECT_TRUE(fs::exists(state_.data_dir / "devices.json"));
    EXPECT_EQ(state_.connected.size(), 1u);
    EXPECT_EQ(state_.active_serial, "A1");
    EXPECT_EQ(count(log_text(), "已清空设备历史"), 1u);
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("设备历史已清空")}}));
}

TEST_F(SettingsPageTest, CancelledHistoryClearingChangesNothing) {
    tarvintel_core::Device a;
    a.serial = "A1";
    state_.devices = {a};
    const std::string log_before = log_text();
    find<QPushButton>(QStringLiteral("settings-clear-history"))->click();
    // Escape closes the confirmation as Cancel does.
    QTest::keyClick(dialogs::top_dialog(&window_), Qt::Key_Escape);

    EXPECT_EQ(state_.devices.size(), 1u);
    state_.wait_for_saves();
    // Nothing was written, so the device file still does not exist.
    EXPECT_FALSE(fs::exists(state_.data_dir / "devices.json"));
    EXPECT_EQ(log_text(), log_before);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(SettingsPageTest, OpensTheDataFolderAndReportsAFailedStart) {
    std::vector<QStringList> calls;
    // Replaces the launcher with a recorder. The previous launcher is returned and put back at the
    // end.
    const auto previous = components::set_opener(
        [&](const QString& program, const QStringList& args) { calls.push_back(QStringList{program} + args); });
    find<QPushButton>(QStringLiteral("settings-open-config-dir"))->click();
    // The data folder is created if needed before it is opened.
    EXPECT_TRUE(fs::is_directory(home_.data_dir()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(
        calls[0],
        (QStringList{
            QStringLiteral("xdg-open"),
            QUrl::fromLocalFile(QString::fromStdString(home_.data_dir().string())).toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(toasts().empty());

    // A forced launch failure reaches the user as an error toast with the reason appended.
    components::set_open_failure_for_testing(QStringLiteral("没有桌面"));
    page().open_config_dir();
    components::set_open_failure_for_testing(QString());
    components::set_opener(previous);
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Error, QStringLiteral("打开配置目录失败：没有桌面")}}));
}

}  // namespace
