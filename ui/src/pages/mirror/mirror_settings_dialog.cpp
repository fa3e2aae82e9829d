/*
 * Edits a copy of MirrorSettings inside a view dialog: line edits hold the numbers and strings,
 * while radio groups and check boxes write into choices_, a Choices copy of the enumerated and
 * boolean fields. Each control change goes through set_choice, set_flag or the audio toggle,
 * updates choices_ and calls refresh, which writes choices_ back into the controls with their
 * signals blocked. Save builds a new MirrorSettings from the inputs and choices_ with collect,
 * passes it to on_save_ and closes the dialog; cancel only closes it.
 */
#include "pages/mirror/mirror_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/numbers.h"
#include "base/unicode.h"
#include "components/text_label.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/form_field.h"
#include "dialogs/common/screen_fit.h"
#include "dialogs/common/view_dialog.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::mirror {
namespace {

using tarvintel_core::AudioCodec;
using tarvintel_core::HidMode;
using tarvintel_core::MirrorSettings;
using tarvintel_core::RecordFormat;
using tarvintel_core::VideoCodec;

// Dialog width; the form scrolls once it passes kFormMaxHeight; kGap spaces sections and controls.
constexpr int kWidth = 560;
constexpr int kFormMaxHeight = 520;
constexpr int kGap = 12;

// Object name and label of one behaviour check box; set_flag and refresh pair these entries with
// behaviour_flags by position, so both orders must match.
struct BehaviourFlag {
    const char* id;
    const char* label;
};

// Seven entries, the same count as the std::array that behaviour_flags returns.
constexpr BehaviourFlag kBehaviourFlags[] = {
    {"mirror-show-touches", "显示触摸点"},         {"mirror-stay-awake", "保持设备常亮"},
    {"mirror-turn-screen-off", "关闭设备屏幕"},    {"mirror-fullscreen", "全屏启动"},
    {"mirror-borderless", "无边框窗口"},           {"mirror-always-on-top", "窗口置顶"},
    {"mirror-no-control", "只读投屏（禁用控制）"},
};

// A 1 px horizontal line in the border colour that separates form sections.
QFrame* rule() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    theme::set_palette_style_sheet(line, QStringLiteral("background: {border}; border: none;"));
    return line;
}

// An absent number becomes empty text, so the input shows its placeholder.
QString number_text(const std::optional<uint32_t>& value) { return value ? QString::number(*value) : QString(); }

QString stored_text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

// Trims through the core unicode helper on the UTF-8 bytes and returns an owned copy.
std::string trimmed_utf8(const QString& text) { return std::string(tarvintel_core::unicode::trim(text.toStdString())); }

}  // namespace

// The body is created from the given settings and shown in a view dialog titled 投屏设置; only a
// non-empty on_save replaces the body's on_save_.
QDialog* MirrorSettingsDialog::open(QWidget* window, MirrorSettings settings, OnSave on_save) {
    auto* body = new MirrorSettingsDialog(settings);
    if (on_save) body->on_save_ = std::move(on_save);
    return dialogs::open_view_dialog(window, QStringLiteral("投屏设置"), kWidth, body);
}

// Empty or whitespace-only text gives nullopt, meaning unset; otherwise the result of parse_u32 on
// the trimmed text is returned, so " 30 " is parsed as "30".
std::optional<uint32_t> MirrorSettingsDialog::read_number(const QString& text) {
    const std::string trimmed = trimmed_utf8(text);
    if (trimmed.empty()) return std::nullopt;
    return tarvintel_core::numbers::parse_u32(trimmed);
}

// Empty after trimming means unset; otherwise the trimmed text is kept, so surrounding spaces
// never reach the settings.
std::optional<std::string> MirrorSettingsDialog::read_text(const QString& text) {
    std::string trimmed = trimmed_utf8(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// choices_ is filled before the controls exist; after the signals are wired, refresh sets the
// radio and check states from it, while build_ui fills the text inputs.
MirrorSettingsDialog::MirrorSettingsDialog(const MirrorSettings& settings) : choices_(choices_of(settings)) {
    setObjectName(QStringLiteral("mirror-settings"));
    build_ui(settings);
    connect_signals();
    refresh();
}

// Aggregate initialisation follows the declaration order of Choices, so this list must match that
// order field for field.
MirrorSettingsDialog::Choices MirrorSettingsDialog::choices_of(const MirrorSettings& s) {
    return Choices{s.video_codec,     s.audio_enabled, s.audio_codec, s.show_touches,  s.stay_awake,
                   s.turn_screen_off, s.fullscreen,    s.borderless,  s.always_on_top, s.no_control,
                   s.record_format,   s.keyboard,      s.mouse,       s.gamepad};
}

// The form sits in a scroll area capped at kFormMaxHeight, with the footer below it.
void MirrorSettingsDialog::build_ui(const MirrorSettings& settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("mirror-settings-form"));
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kFormMaxHeight);
    QWidget* form = build_form(settings);
    scroll->setWidget(form);
    column->addWidget(scroll);
    QWidget* footer = build_footer();
    column->addWidget(footer);
    // As tall as the form up to the cap, and less where the screen is short.
    const int room = dialogs::body_room(this) - footer->sizeHint().height() - kGap;
    // For example, a form hint of 700 px is capped at 520, while body room of 460 minus a 48 px
    // footer and the 12 px gap lowers the minimum to 400.
    scroll->setMinimumHeight(std::min({kFormMaxHeight, form->sizeHint().height(), room}));
}

// Creates the edit for slot which and records it in inputs_; ids is indexed by Input, so its order
// must follow that enum.
QLineEdit* MirrorSettingsDialog::input(Input which, const QString& text, const QString& placeholder) {
    static const char* const ids[kInputCount] = {"mirror-max-size",    "mirror-bit-rate",     "mirror-max-fps",
                                                 "mirror-new-display", "mirror-window-title", "mirror-record-path",
                                                 "mirror-port"};
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(ids[which]));
    edit->setPlaceholderText(placeholder);
    inputs_[which] = edit;
    return edit;
}

// Each button's id is its position in options, which set_choice casts straight to the enum; the
// group takes the row's object name, which connect_signals uses to tell the groups apart.
QWidget* MirrorSettingsDialog::radio_group(const QString& id, const QStringList& options, QButtonGroup*& group) {
    auto* row = new QWidget;
    row->setObjectName(id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    group = new QButtonGroup(row);
    group->setObjectName(id);
    for (int i = 0; i < options.size(); ++i) {
        auto* option = new QRadioButton(options[i]);
        option->setObjectName(id + QStringLiteral(":") + QString::number(i));
        group->addButton(option, i);
        layout->addWidget(option);
    }
    layout->addStretch(1);
    return row;
}

QCheckBox* MirrorSettingsDialog::check_box(const QString& id, const QString& label) {
    auto* box = new QCheckBox(label);
    box->setObjectName(id);
    return box;
}

// hid_modes is shared by the keyboard, mouse and gamepad groups, so all three map positions to the
// same HidMode values.
QWidget* MirrorSettingsDialog::build_form(const MirrorSettings& s) {
    const QStringList hid_modes{QStringLiteral("SDK"), QStringLiteral("UHID"), QStringLiteral("AOA"),
                                QStringLiteral("关闭")};
    const QString unlimited = QStringLiteral("不限制");
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(kGap);

    column->addWidget(components::text_label(QStringLiteral("视频 / 音频"), 12, theme::TextRole::Muted));
    column->addWidget(dialogs::form_field_radio(
        QStringLiteral("视频编码器"),
        radio_group(QStringLiteral("mirror-video-codec"),
                    {QStringLiteral("H.264"), QStringLiteral("H.265"), QStringLiteral("AV1")}, video_codec_)));
    audio_enabled_ = check_box(QStringLiteral("mirror-audio-enabled"), QStringLiteral("启用音频"));
    column->addWidget(audio_enabled_);
    column->addWidget(
        dialogs::form_field_radio(QStringLiteral("音频编码器（启用音频时生效）"),
                                  radio_group(QStringLiteral("mirror-audio-codec"),
                                              {QStringLiteral("Opus"), QStringLiteral("AAC")}, audio_codec_)));
    column->addWidget(rule());

    column->addWidget(components::text_label(QStringLiteral("画面参数"), 12, theme::TextRole::Muted));
    // The three number inputs share one row with equal stretch.
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(kGap);
    numbers->addWidget(dialogs::form_field(QStringLiteral("最大分辨率（长边像素）"),
                                           input(MaxSize, number_text(s.max_size), unlimited)),
                       1);
    numbers->addWidget(
        dialogs::form_field(QStringLiteral("码率（Mbps）"), input(BitRate, number_text(s.bit_rate_mbps), unlimited)),
        1);
    numbers->addWidget(
        dialogs::form_field(QStringLiteral("最大帧率（fps）"), input(MaxFps, number_text(s.max_fps), unlimited)), 1);
    column->addLayout(numbers);
    column->addWidget(dialogs::form_field(
        QStringLiteral("虚拟显示器（如 1920x1080/240）"),
        input(NewDisplay, stored_text(s.new_display), QStringLiteral("如 1920x1080/240，留空不使用"))));
    column->addWidget(rule());

    column->addWidget(components::text_label(QStringLiteral("投屏行为"), 12, theme::TextRole::Muted));
    auto* flags = new QVBoxLayout;
    flags->setSpacing(8);
    // One box per kBehaviourFlags entry is appended to behaviour_ in the same order; labels are
    // decoded from UTF-8 literals.
    for (const auto& flag : kBehaviourFlags) {
        behaviour_.push_back(check_box(QString::fromLatin1(flag.id), QString::fromUtf8(flag.label)));
        flags->addWidget(behaviour_.back());
    }
    column->addLayout(flags);
    column->addWidget(rule());

    column->addWidget(components::text_label(QStringLiteral("窗口与录制"), 12, theme::TextRole::Muted));
    column->addWidget(dialogs::form_field(QStringLiteral("窗口标题"), input(WindowTitle, stored_text(s.window_title),
                                                                            QStringLiteral("窗口标题，留空用默认"))));
    column->addWidget(dialogs::form_field(
        QStringLiteral("录制路径（留空则不录制）"),
        input(RecordPath, stored_text(s.record_path), QStringLiteral("如 ~/shots/a.mp4，留空不录制"))));
    column->addWidget(
        dialogs::form_field_radio(QStringLiteral("录制格式（仅录制时生效）"),
                                  radio_group(QStringLiteral("mirror-record-format"),
                                              {QStringLiteral("MP4"), QStringLiteral("MKV")}, record_format_)));
    column->addWidget(rule());

    column->addWidget(components::text_label(QStringLiteral("端口与输入模式"), 12, theme::TextRole::Muted));
    // The port is shown from s.port, but collect reads it back with parse_u16_trimmed instead of
    // read_number.
    column->addWidget(
        dialogs::form_field(QStringLiteral("固定端口"),
                            input(Port, s.port ? QString::number(*s.port) : QString(), QStringLiteral("不指定"))));
    column->addWidget(dialogs::form_field_radio(QStringLiteral("键盘模式"),
                                                radio_group(QStringLiteral("mirror-keyboard"), hid_modes, keyboard_)));
    column->addWidget(dialogs::form_field_radio(QStringLiteral("鼠标模式"),
                                                radio_group(QStringLiteral("mirror-mouse"), hid_modes, mouse_)));
    column->addWidget(dialogs::form_field_radio(QStringLiteral("手柄模式"),
                                                radio_group(QStringLiteral("mirror-gamepad"), hid_modes, gamepad_)));

    column->addWidget(components::text_label(QStringLiteral("提示：数字输入留空或非法时按「不限制」处理。"), 11,
                                             theme::TextRole::Muted));
    column->addStretch(1);
    return form;
}

// connect_signals finds these buttons by object name, so the ids here must match.
QWidget* MirrorSettingsDialog::build_footer() {
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("mirror-settings-footer"));
    theme::set_palette_style_sheet(
        footer, QStringLiteral("QFrame#mirror-settings-footer { border: none; border-top: 1px solid {border}; }"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, kGap, 0, 0);
    row->setSpacing(8);
    auto make = [footer](const char* id, const QString& label) {
        auto* button = new QPushButton(label, footer);
        button->setObjectName(QString::fromLatin1(id));
        return button;
    };
    row->addWidget(make("mirror-settings-reset", QStringLiteral("恢复默认")));
    row->addStretch(1);
    row->addWidget(make("mirror-settings-cancel", QStringLiteral("取消")));
    QPushButton* save = make("mirror-settings-save", QStringLiteral("保存"));
    save->setProperty("variant", "primary");
    dialogs::set_primary_action(save);
    row->addWidget(save);
    return footer;
}

// Each group's clicked id goes to set_choice together with the group's object name, captured when
// the connection is made.
void MirrorSettingsDialog::connect_signals() {
    for (QButtonGroup* group : {video_codec_, audio_codec_, record_format_, keyboard_, mouse_, gamepad_}) {
        connect(group, &QButtonGroup::idClicked, this,
                [this, id = group->objectName()](int position) { set_choice(id, position); });
    }
    connect(audio_enabled_, &QCheckBox::toggled, this, [this](bool ticked) {
        choices_.audio_enabled = ticked;
        refresh();
    });
    for (QCheckBox* box : behaviour_) {
        connect(box, &QCheckBox::toggled, this, [this, id = box->objectName()](bool ticked) { set_flag(id, ticked); });
    }
    // findChild looks each footer button up by id among this widget's descendants.
    auto on_click = [this](const char* id, auto handler) {
        connect(findChild<QPushButton*>(QString::fromLatin1(id)), &QPushButton::clicked, this, handler);
    };
    on_click("mirror-settings-reset", [this] { reset_defaults(); });
    on_click("mirror-settings-save", [this] { save(); });
    on_click("mirror-settings-cancel", [this] { dialogs::close_dialog_of(this); });
}

// Checks the option at each choice's position under a QSignalBlocker, so setting it does not
// re-enter set_choice or set_flag; a value with no matching button leaves that group as it is.
void MirrorSettingsDialog::refresh() {
    auto select = [](QButtonGroup* group, int position) {
        if (QAbstractButton* option = group->button(position)) {
            const QSignalBlocker block(option);
            option->setChecked(true);
        }
    };
    select(video_codec_, static_cast<int>(choices_.video_codec));
    select(audio_codec_, static_cast<int>(choices_.audio_codec));
    select(record_format_, static_cast<int>(choices_.record_format));
    select(keyboard_, static_cast<int>(choices_.keyboard));
    select(mouse_, static_cast<int>(choices_.mouse));
    select(gamepad_, static_cast<int>(choices_.gamepad));
    const auto flags = behaviour_flags();
    for (size_t i = 0; i < behaviour_.size(); ++i) {
        const QSignalBlocker block(behaviour_[i]);
        behaviour_[i]->setChecked(*flags[i]);
    }
    const QSignalBlocker block(audio_enabled_);
    audio_enabled_->setChecked(choices_.audio_enabled);
}

// In the order of kBehaviourFlags.
std::array<bool*, 7> MirrorSettingsDialog::behaviour_flags() {
    return {&choices_.show_touches, &choices_.stay_awake,    &choices_.turn_screen_off, &choices_.fullscreen,
            &choices_.borderless,   &choices_.always_on_top, &choices_.no_control};
}

// position is the button id given in radio_group; an unknown group id changes nothing but still
// refreshes.
void MirrorSettingsDialog::set_choice(const QString& group_id, int position) {
    if (group_id == QStringLiteral("mirror-video-codec")) choices_.video_codec = static_cast<VideoCodec>(position);
    else if (group_id == QStringLiteral("mirror-audio-codec")) choices_.audio_codec = static_cast<AudioCodec>(position);
    else if (group_id == QStringLiteral("mirror-record-format"))
        choices_.record_format = static_cast<RecordFormat>(position);
    else if (group_id == QStringLiteral("mirror-keyboard")) choices_.keyboard = static_cast<HidMode>(position);
    else if (group_id == QStringLiteral("mirror-mouse")) choices_.mouse = static_cast<HidMode>(position);
    else if (group_id == QStringLiteral("mirror-gamepad")) choices_.gamepad = static_cast<HidMode>(position);
    refresh();
}

// Matches the box's object name against kBehaviourFlags and writes through the pointer at the same
// index; a name that does not match changes nothing.
void MirrorSettingsDialog::set_flag(const QString& check_box_id, bool ticked) {
    const auto flags = behaviour_flags();
    for (size_t i = 0; i < std::size(kBehaviourFlags); ++i) {
        if (check_box_id == QLatin1String(kBehaviourFlags[i].id)) *flags[i] = ticked;
    }
    refresh();
}

// Cleared inputs are read by collect as unset; every other field takes its value from
// MirrorSettings::defaults.
void MirrorSettingsDialog::reset_defaults() {
    for (QLineEdit* edit : inputs_) edit->clear();
    choices_ = choices_of(MirrorSettings::defaults());
    refresh();
}

// Starts from a default-constructed MirrorSettings and sets each field the form edits; any field
// not assigned here keeps its default-constructed value.
MirrorSettings MirrorSettingsDialog::collect() const {
    MirrorSettings s;
    s.max_size = read_number(inputs_[MaxSize]->text());
    s.bit_rate_mbps = read_number(inputs_[BitRate]->text());
    s.max_fps = read_number(inputs_[MaxFps]->text());
    s.new_display = read_text(inputs_[NewDisplay]->text());
    s.window_title = read_text(inputs_[WindowTitle]->text());
    s.record_path = read_text(inputs_[RecordPath]->text());
    s.port = tarvintel_core::parse_u16_trimmed(inputs_[Port]->text().toStdString());
    s.video_codec = choices_.video_codec;
    s.audio_enabled = choices_.audio_enabled;
    s.audio_codec = choices_.audio_codec;
    s.show_touches = choices_.show_touches;
    s.stay_awake = choices_.stay_awake;
    s.turn_screen_off = choices_.turn_screen_off;
    s.fullscreen = choices_.fullscreen;
    s.borderless = choices_.borderless;
    s.always_on_top = choices_.always_on_top;
    s.no_control = choices_.no_control;
    s.record_format = choices_.record_format;
    s.keyboard = choices_.keyboard;
    s.mouse = choices_.mouse;
    s.gamepad = choices_.gamepad;
    return s;
}

// The collected settings are handed over before the dialog closes; for MirrorPage they arrive in
// apply_settings through the guarded callback.
void MirrorSettingsDialog::save() {
    on_save_(collect());
    dialogs::close_dialog_of(this);
}

}  // namespace tarvintel_ui::pages::mirror
