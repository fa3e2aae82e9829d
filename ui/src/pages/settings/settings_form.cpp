/*
 * Builds the whole settings view: a header, a scrolling, width-capped column of five sections, and
 * a footer. The text inputs come in through TextInputs and are only placed into the sections;
 * their edits are not connected here. Clicks on the theme radios, skin swatches, top-most checkbox
 * and action buttons are forwarded as this widget's signals. refresh and refresh_adb_status write
 * stored settings back into the choices. They use setChecked, which does not emit clicked, so
 * refreshing never echoes a choice back as a signal. The constructor must build the form before
 * connecting, because the controls it connects are created while the sections are built.
 */
#include "pages/settings/settings_form.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "components/text_label.h"
#include "components/toolbar.h"
#include "pages/settings/form_rows.h"
#include "pages/settings/setting_inputs.h"
#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::settings {
namespace {

using components::text_label;

// Side of each square skin swatch in px. It fills the min and max widths and heights in
// swatch_style.
constexpr int kSwatchSize = 28;
// Cap on the form's width. Past it, the spare space goes to the trailing stretch in the holder
// row.
constexpr int kFormMaxWidth = 760;

// Index i names swatches_[i], takes its colour from theme::skin_accents[i] and stands for Skin
// value i through the cast in the constructor. All three must keep the same order.
const std::array<QString, 6> kSkinNames = {
    QStringLiteral("经典蓝"), QStringLiteral("商务绿"), QStringLiteral("典雅紫"),
    QStringLiteral("活力橙"), QStringLiteral("中国红"), QStringLiteral("深邃蓝"),
};

// The fill is the skin's own accent, whatever the theme; the ring follows it.
QString swatch_style(size_t index, bool selected) {
    // index must be below the size of theme::skin_accents. {ring} is a palette name, not a colour;
    // the sheet is handed to theme::set_palette_style_sheet.
    const QString fill = theme::to_qcolor(theme::skin_accents[index]).name();
    const QString border = selected ? QStringLiteral("2px solid {ring}") : QStringLiteral("none");
    // arg(fill, border) fills %1 and %2. The later arg(kSwatchSize) then replaces every %3, so all
    // four size bounds become 28px and the button is fixed to a square.
    return QStringLiteral(
               "QPushButton { background: %1; border: %2; border-radius: 6px; padding: 0;"
               " min-width: %3px; max-width: %3px; min-height: %3px; max-height: %3px; }")
        .arg(fill, border)
        .arg(kSwatchSize);
}

// The selected skin's name takes the ring colour; the rest stay muted.
QString swatch_name_style(bool selected) {
    return selected ? QStringLiteral("color: {ring};") : QStringLiteral("color: {muted_foreground};");
}

// The stored path itself, untrimmed, names an existing file that is not a folder.
bool names_existing_file(const std::string& path) {
    // The error_code overloads keep filesystem errors from throwing. When exists fails it gives
    // false, so an unreadable path shows as not found. A relative path is checked against the
    // working directory.
    std::error_code ec;
    const std::filesystem::path target(path);
    return std::filesystem::exists(target, ec) && !std::filesystem::is_directory(target, ec);
}

}  // namespace

// The header, then the scroll area with stretch 1, then the footer. Only the middle part grows
// with the page.
SettingsForm::SettingsForm(const TextInputs& inputs, QWidget* parent) : QWidget(parent), inputs_(inputs) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(build_header());

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings-scroll"));
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    // The holder follows the viewport's width. With the horizontal bar off, the form wraps or
    // shrinks instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    auto* holder_row = new QHBoxLayout(holder);
    holder_row->setContentsMargins(16, 16, 16, 16);
    holder_row->addWidget(build_form(), 1, Qt::AlignTop);
    holder_row->addStretch(0);
    scroll->setWidget(holder);
    root->addWidget(scroll, 1);

    root->addWidget(build_footer());

    // These connections need theme_group_, swatches_ and always_on_top_, which are null until
    // build_form has run above. The group id sent is the radio's index, 0 to 2.
    connect(theme_group_, &QButtonGroup::idClicked, this, &SettingsForm::theme_chosen);
    for (size_t i = 0; i < swatches_.size(); ++i) {
        // Swatch i reports Skin value i, matching the order of kSkinNames.
        connect(swatches_[i], &QPushButton::clicked, this,
                [this, skin = static_cast<tarvintel_core::Skin>(i)] { emit skin_chosen(skin); });
    }
    // clicked rather than toggled, so the setChecked in refresh does not emit
    // always_on_top_clicked.
    connect(always_on_top_, &QCheckBox::clicked, this, &SettingsForm::always_on_top_clicked);
}

// The button starts without a parent and is reparented when a layout takes it. Its click re-emits
// the given member signal of this form. The "danger" variant property is there for the style
// sheet.
QPushButton* SettingsForm::action_button(const QString& id, const QString& text, bool danger,
                                         void (SettingsForm::*clicked)()) {
    auto* button = new QPushButton(text);
    button->setObjectName(id);
    if (danger) button->setProperty("variant", QStringLiteral("danger"));
    connect(button, &QPushButton::clicked, this, clicked);
    return button;
}

QWidget* SettingsForm::build_header() {
    QFrame* header = components::make_bar(this, 48);
    QHBoxLayout* row = components::bar_layout(header);
    row->setContentsMargins(16, 0, 16, 0);
    // The page title at 15 px, kept to the left by the stretch.
    row->addWidget(text_label(QStringLiteral("设置"), 15));
    row->addStretch(1);
    return header;
}

// QLabel derives from QFrame, so the object name in the selector keeps the top border off the note
// inside.
QWidget* SettingsForm::build_footer() {
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("settings-footer-bar"));
    footer->setFixedHeight(30);
    theme::set_palette_style_sheet(
        footer, QStringLiteral("QFrame#settings-footer-bar { border: none; border-top: 1px solid {border}; }"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 0, 16, 0);
    QLabel* note = text_label(QStringLiteral("所有更改即时保存并生效"), 11);
    theme::set_text_role(note, theme::TextRole::Muted);
    note->setObjectName(QStringLiteral("settings-footer"));
    row->addWidget(note, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return footer;
}

// The sections stack 20 px apart in this order. The final stretch keeps them at the top when the
// view is taller than the form.
QWidget* SettingsForm::build_form() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("settings-form"));
    form->setMaximumWidth(kFormMaxWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(build_appearance_section());
    column->addWidget(build_window_section());
    column->addWidget(build_terminal_section());
    column->addWidget(build_device_section());
    column->addWidget(build_advanced_section());
    column->addStretch(1);
    return form;
}

QWidget* SettingsForm::build_appearance_section() {
    auto* themes = new QWidget(this);
    themes->setObjectName(QStringLiteral("settings-theme"));
    auto* theme_row = new QHBoxLayout(themes);
    theme_row->setContentsMargins(0, 0, 0, 0);
    theme_row->setSpacing(12);
    // The radio ids 0, 1, 2 are the indices theme_index and theme_from_index use. The group keeps
    // only one radio checked.
    theme_group_ = new QButtonGroup(themes);
    const QString theme_texts[] = {QStringLiteral("跟随系统"), QStringLiteral("浅色"), QStringLiteral("深色")};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(theme_texts[i], themes);
        option->setObjectName(QStringLiteral("settings-theme:%1").arg(i));
        theme_group_->addButton(option, i);
        theme_row->addWidget(option);
    }

    auto* skins = new QWidget(this);
    auto* skin_row = new QHBoxLayout(skins);
    skin_row->setContentsMargins(0, 0, 0, 0);
    skin_row->setSpacing(12);
    // Swatches get no fill here; refresh_swatches sets their style and icon. Until the first
    // refresh they are plain buttons.
    for (size_t i = 0; i < swatches_.size(); ++i) {
        swatches_[i] = new QPushButton(skins);
        swatches_[i]->setObjectName(QStringLiteral("skin-swatch:%1").arg(i));
        swatches_[i]->setToolTip(kSkinNames[i]);
        swatches_[i]->setCursor(Qt::PointingHandCursor);
        swatches_[i]->setIconSize(QSize(16, 16));
        swatch_names_[i] = text_label(kSkinNames[i], 11);
        // The alignment is set after tight_column, once the swatch is in that column's layout.
        QWidget* swatch_column = tight_column({swatches_[i], swatch_names_[i]});
        swatch_column->layout()->setAlignment(swatches_[i], Qt::AlignHCenter);
        swatch_names_[i]->setAlignment(Qt::AlignHCenter);
        skin_row->addWidget(swatch_column);
    }
    skin_row->addStretch(1);

    // Its visibility is set by refresh from accent_invalid.
    accent_warning_ = text_label(QStringLiteral("格式无效，已回退默认品牌蓝（示例：#0F6CBD）"), 12);
    accent_warning_->setObjectName(QStringLiteral("settings-accent-invalid"));
    theme::set_text_role(accent_warning_, theme::TextRole::Danger);

    return section(QStringLiteral("外观"),
                   {labeled_row(QStringLiteral("主题"), themes), labeled_field(QStringLiteral("皮肤"), skins),
                    tight_column({labeled_field(QStringLiteral("强调色（#RRGGBB，留空用默认品牌蓝）"), inputs_.accent),
                                  accent_warning_}),
                    labeled_field(QStringLiteral("界面字体缩放（0.8 – 1.5，重启后生效）"), inputs_.font_scale)});
}

QWidget* SettingsForm::build_window_section() {
    // Left empty until refresh writes the stored or default window title into it.
    window_title_ = text_label(QString(), 13);
    window_title_->setObjectName(QStringLiteral("settings-window-title"));
    always_on_top_ = new QCheckBox(this);
    always_on_top_->setObjectName(QStringLiteral("settings-always-on-top"));
    return section(QStringLiteral("窗口"),
                   {labeled_row(QStringLiteral("窗口标题（不可修改）"), window_title_),
                    labeled_row(QStringLiteral("窗口置顶"), always_on_top_),
                    text_label(QStringLiteral("说明：窗口置顶已持久化，当前渲染后端暂不支持运行时置顶。"), 11,
                               theme::TextRole::Muted, nullptr, {.wrap = true})});
}

QWidget* SettingsForm::build_terminal_section() {
    return section(QStringLiteral("终端"),
                   {labeled_field(QStringLiteral("终端字号（10 – 24）"), inputs_.terminal_font_size)});
}

QWidget* SettingsForm::build_device_section() {
    auto* path_row = new QWidget(this);
    auto* row = new QHBoxLayout(path_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The path input takes the row's spare width; the pick button keeps its own size.
    row->addWidget(inputs_.adb_path, 1, Qt::AlignVCenter);
    row->addWidget(action_button(QStringLiteral("settings-pick-adb"), QStringLiteral("选择文件…"), false,
                                 &SettingsForm::pick_adb_clicked),
                   0, Qt::AlignVCenter);

    adb_status_ = text_label(QString(), 12);
    adb_status_->setObjectName(QStringLiteral("settings-adb-status"));
    // Its space stays while it is hidden, so a settled adb path moves nothing.
    QSizePolicy keep_space = adb_status_->sizePolicy();
    keep_space.setRetainSizeWhenHidden(true);
    adb_status_->setSizePolicy(keep_space);

    // The status label sits right under the path row, 4 px apart, inside one cell of the section.
    return section(
        QStringLiteral("设备"),
        {tight_column({labeled_field(QStringLiteral("adb 可执行文件路径（留空自动查找）"), path_row), adb_status_}),
         labeled_field(QStringLiteral("历史保留天数（0 = 不清理）"), inputs_.history_days),
         labeled_row(QStringLiteral("设备历史"),
                     action_button(QStringLiteral("settings-clear-history"), QStringLiteral("清空设备历史"), true,
                                   &SettingsForm::clear_history_clicked))});
}

QWidget* SettingsForm::build_advanced_section() {
    return section(QStringLiteral("高级"),
                   {labeled_row(QStringLiteral("配置目录"), action_button(QStringLiteral("settings-open-config-dir"),
                                                                          QStringLiteral("打开配置目录"), false,
                                                                          &SettingsForm::open_config_dir_clicked)),
                    labeled_row(QStringLiteral("恢复默认"),
                                action_button(QStringLiteral("settings-reset"), QStringLiteral("重置设置"), true,
                                              &SettingsForm::reset_clicked))});
}

// theme_index only yields 0, 1 or 2, all ids added in build_appearance_section, so button() finds
// a radio. The text inputs are not touched here.
void SettingsForm::refresh(const tarvintel_core::Settings& settings, bool accent_invalid) {
    theme_group_->button(theme_index(settings.theme))->setChecked(true);
    refresh_swatches(settings.skin);
    accent_warning_->setVisible(accent_invalid);
    window_title_->setText(QString::fromStdString(settings.window_title_or_default()));
    always_on_top_->setChecked(settings.always_on_top);
    refresh_adb_status(settings);
}

// The skin's value is the swatch index. The selected swatch gets a 2 px ring border, a check icon
// in the accent foreground colour and a ring-coloured name. Every other swatch loses its border
// and icon. A value of 6 or more selects none.
void SettingsForm::refresh_swatches(tarvintel_core::Skin skin) {
    const auto selected = static_cast<size_t>(skin);
    for (size_t i = 0; i < swatches_.size(); ++i) {
        const bool on = i == selected;
        theme::set_palette_style_sheet(swatches_[i], swatch_style(i, on));
        swatches_[i]->setIcon(on ? theme::icons::icon(QStringLiteral("check"), &theme::Palette::accent_foreground)
                                 : QIcon());
        theme::set_palette_style_sheet(swatch_names_[i], swatch_name_style(on));
    }
}

void SettingsForm::refresh_adb_status(const tarvintel_core::Settings& settings) {
    // The label shows only when the settings report an adb path override. Without one it is hidden
    // but keeps its space.
    const bool shown = settings.adb_path_override().has_value();
    adb_status_->setVisible(shown);
    if (!shown) return;
    // The stored adb_path string is checked as it is, without trimming.
    const bool found = names_existing_file(*settings.adb_path);
    adb_status_->setText(found ? QStringLiteral("已找到") : QStringLiteral("路径不存在"));
    theme::set_text_role(adb_status_, found ? theme::TextRole::Success : theme::TextRole::Danger);
}

}  // namespace tarvintel_ui::pages::settings
