#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "store/mirror_settings.h"

class QButtonGroup;
class QCheckBox;
class QDialog;
class QLineEdit;

namespace tarvintel_ui::pages::mirror {

// "投屏设置": edits a copy of the mirroring options. Only "保存" hands one
// complete record to `on_save` (then closes); reset, cancel and closing the
// dialog change nothing outside it.
class MirrorSettingsDialog : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<void(const tarvintel_core::MirrorSettings&)>;

    static QDialog* open(QWidget* window, tarvintel_core::MirrorSettings settings, OnSave on_save);

    // The typed options read as the save reads them: Unicode white space
    // trimmed; empty or unreadable gives none.
    static std::optional<uint32_t> read_number(const QString& text);
    static std::optional<std::string> read_text(const QString& text);

private:
    // The options chosen by radio groups and checkboxes; the typed options
    // live only in their inputs.
    struct Choices {
        tarvintel_core::VideoCodec video_codec;
        bool audio_enabled;
        tarvintel_core::AudioCodec audio_codec;
        bool show_touches, stay_awake, turn_screen_off, fullscreen, borderless, always_on_top, no_control;
        tarvintel_core::RecordFormat record_format;
        tarvintel_core::HidMode keyboard, mouse, gamepad;
    };
    enum Input { MaxSize, BitRate, MaxFps, NewDisplay, WindowTitle, RecordPath, Port, kInputCount };

    explicit MirrorSettingsDialog(const tarvintel_core::MirrorSettings& settings);

    void build_ui(const tarvintel_core::MirrorSettings& settings);
    QWidget* build_form(const tarvintel_core::MirrorSettings& settings);
    QWidget* build_footer();
    QWidget* radio_group(const QString& id, const QStringList& options, QButtonGroup*& group);
    QCheckBox* check_box(const QString& id, const QString& label);
    QLineEdit* input(Input which, const QString& text, const QString& placeholder);
    void connect_signals();
    void refresh();

    void set_choice(const QString& group_id, int position);
    void set_flag(const QString& check_box_id, bool ticked);
    void reset_defaults();
    void save();
    tarvintel_core::MirrorSettings collect() const;

    std::array<bool*, 7> behaviour_flags();
    static Choices choices_of(const tarvintel_core::MirrorSettings& settings);

    Choices choices_;
    OnSave on_save_ = [](const tarvintel_core::MirrorSettings&) {};
    std::array<QLineEdit*, kInputCount> inputs_{};
    QButtonGroup* video_codec_ = nullptr;
    QButtonGroup* audio_codec_ = nullptr;
    QButtonGroup* record_format_ = nullptr;
    QButtonGroup* keyboard_ = nullptr;
    QButtonGroup* mouse_ = nullptr;
    QButtonGroup* gamepad_ = nullptr;
    QCheckBox* audio_enabled_ = nullptr;
    std::vector<QCheckBox*> behaviour_;
};

}  // namespace tarvintel_ui::pages::mirror
