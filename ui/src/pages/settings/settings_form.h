#pragma once

#include <QWidget>

#include <array>

#include "store/settings.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvintel_ui::pages::settings {

// The settings page's five text inputs; the page takes their edits.
struct TextInputs {
    QLineEdit* accent = nullptr;
    QLineEdit* font_scale = nullptr;
    QLineEdit* terminal_font_size = nullptr;
    QLineEdit* history_days = nullptr;
    QLineEdit* adb_path = nullptr;
};

// What the settings page shows: its header, the sections (外观, 窗口, 终端,
// 设备, 高级) in a scrolling column around the page's text inputs, and the
// footer. Clicks are reported; the page decides what they change.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    SettingsForm(const TextInputs& inputs, QWidget* parent = nullptr);

    // Writes the settings into the choices, the window line and the adb status.
    void refresh(const tarvintel_core::Settings& settings, bool accent_invalid);
    // "已找到" or "路径不存在" under an adb path of the user's; nothing without one.
    void refresh_adb_status(const tarvintel_core::Settings& settings);

signals:
    void theme_chosen(int index);
    void skin_chosen(tarvintel_core::Skin skin);
    void always_on_top_clicked(bool on);
    void pick_adb_clicked();
    void clear_history_clicked();
    void open_config_dir_clicked();
    void reset_clicked();

private:
    QWidget* build_header();
    QWidget* build_footer();
    QWidget* build_form();
    QWidget* build_appearance_section();
    QWidget* build_window_section();
    QWidget* build_terminal_section();
    QWidget* build_device_section();
    QWidget* build_advanced_section();
    QPushButton* action_button(const QString& id, const QString& text, bool danger, void (SettingsForm::*clicked)());
    void refresh_swatches(tarvintel_core::Skin skin);

    TextInputs inputs_;
    QButtonGroup* theme_group_ = nullptr;
    std::array<QPushButton*, 6> swatches_{};
    std::array<QLabel*, 6> swatch_names_{};
    QLabel* accent_warning_ = nullptr;
    QLabel* window_title_ = nullptr;
    QCheckBox* always_on_top_ = nullptr;
    QLabel* adb_status_ = nullptr;
};

}  // namespace tarvintel_ui::pages::settings
