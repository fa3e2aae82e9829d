/*
 * Builds the screenshot dialog: a device row with the capture button, an auto-capture row whose
 * options are saved through save_config, a stacked preview and a status row. Both capture() and
 * the AutoCaptureLoop tick start capture_screenshot on the job pool, and apply_capture_result
 * turns the outcome into last_shot_ and a status. busy_, last_shot_, status_ and config_ are the
 * shared state; handlers change them and then call refresh() or set_status(), which redraw every
 * widget from them. Each shot carries a running number so a later save is matched to the shot it
 * came from.
 */
#include "dialogs/controls/screenshot_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "adb/screenshot.h"
#include "base/numbers.h"
#include "base/unicode.h"
#include "components/controls.h"
#include "components/elided_label.h"
#include "components/fitted_image.h"
#include "components/safe_open.h"
#include "components/save_error.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/footer_row.h"
#include "dialogs/common/view_dialog.h"
#include "dialogs/controls/auto_capture_loop.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "state/store_writers.h"
#include "store/app_log.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using tarvintel_core::LogLevel;

using components::text_label;

// The least height of a preview box, on a short screen.
constexpr int kLeastPreviewHeight = 140;

// A box on the muted background, `height` high where the dialog has the room
// and lower, down to kLeastPreviewHeight, where the screen is short.
class PreviewBox : public QFrame {
public:
    // The maximum height stops growth at `height`, while minimumSizeHint lets a short screen
    // squeeze the box down to kLeastPreviewHeight.
    explicit PreviewBox(int height) : height_(height) {
        setBackgroundRole(QPalette::AlternateBase);
        setAutoFillBackground(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setMaximumHeight(height);
    }
    // Only the height is set here; the width comes from the frame's contents.
    QSize sizeHint() const override { return {QFrame::sizeHint().width(), height_}; }
    QSize minimumSizeHint() const override { return {QFrame::minimumSizeHint().width(), kLeastPreviewHeight}; }

private:
    int height_;
};

// Shared by the device and auto rows: no margins and 8 px between widgets.
QHBoxLayout* row_layout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

QString path_text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The desktop's file manager needs an absolute path; a relative folder is
// taken from the current one, as the file was written.
std::filesystem::path absolute_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // On error the path is used as given.
    return error ? path : absolute;
}

// Sends dialog messages to the app log as std::string.
void log(LogLevel level, const QString& text) { tarvintel_core::app_log(level, text.toStdString()); }

}  // namespace

// load may fill config_set_aside_ with a message, which open() shows once the dialog is up.
ScreenshotDialog::ScreenshotDialog(AppState& state)
    : state_(state), config_(tarvintel_core::AutoScreenshotConfig::load(state.data_dir, &config_set_aside_)) {
    build_ui();
    connect_signals();
    // A stored "on" must mean captures come, not just a ticked box.
    follow_auto_switch();
    refresh();
}

void ScreenshotDialog::open(QWidget* window, AppState& state) {
    auto* dialog = new ScreenshotDialog(state);
    // The message is taken out so it is shown once, after the dialog exists in the window that
    // hosts the toast.
    const std::optional<std::string> set_aside = std::exchange(dialog->config_set_aside_, std::nullopt);
    open_view_dialog(window, QStringLiteral("截图"), 520, dialog);
    if (set_aside) components::toast(window, components::ToastKind::Info, QString::fromStdString(*set_aside));
}

void ScreenshotDialog::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);
    root->addWidget(build_device_row());
    root->addWidget(build_auto_row());
    root->addWidget(build_preview());
    root->addWidget(build_bottom_row());
}

QWidget* ScreenshotDialog::build_device_row() {
    auto* row = new QWidget;
    QHBoxLayout* layout = row_layout(row);
    device_text_ = text_label(QString(), 12, theme::TextRole::Normal, nullptr, {.id = QStringLiteral("shot-device")});
    capture_ =
        components::push_button(QStringLiteral("shot-capture"), QStringLiteral("camera"), QStringLiteral("立即截图"));
    layout->addWidget(device_text_);
    layout->addStretch(1);
    layout->addWidget(capture_);
    return row;
}

QWidget* ScreenshotDialog::build_auto_row() {
    auto* row = new QWidget;
    QHBoxLayout* layout = row_layout(row);
    auto_switch_ = new QCheckBox(QStringLiteral("自动截图"));
    auto_switch_->setObjectName(QStringLiteral("shot-auto"));
    // The box starts from the stored state; follow_auto_switch in the constructor then starts the
    // loop to match.
    auto_switch_->setChecked(config_.enabled);
    // As stored, unclamped: Enter shows the value in use.
    interval_input_ = new QLineEdit(QString::number(config_.interval_secs));
    interval_input_->setObjectName(QStringLiteral("shot-interval"));
    interval_input_->setPlaceholderText(QStringLiteral("2–3600"));
    interval_input_->setFixedWidth(90);
    dir_input_ = new QLineEdit(QString::fromStdString(config_.dir.value_or(std::string())));
    dir_input_->setObjectName(QStringLiteral("shot-dir"));
    dir_input_->setPlaceholderText(QStringLiteral("留空使用默认目录"));
    dir_input_->setMinimumWidth(0);
    // Ignored horizontally with no minimum width, so a long folder path does not widen the row and
    // takes only the width left over.
    dir_input_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    layout->addWidget(auto_switch_);
    layout->addWidget(text_label(QStringLiteral("间隔"), 12, theme::TextRole::Muted));
    layout->addWidget(interval_input_);
    layout->addWidget(text_label(QStringLiteral("秒"), 12, theme::TextRole::Muted));
    layout->addWidget(dir_input_, 1);
    auto* open_dir = components::push_button(QStringLiteral("shot-open-dir"), QStringLiteral("folder-open"),
                                             QStringLiteral("打开目录"));
    connect(open_dir, &QPushButton::clicked, this, [this] { this->open_dir(); });
    layout->addWidget(open_dir);
    return row;
}

QWidget* ScreenshotDialog::build_preview() {
    auto* preview = new QWidget;
    auto* layout = new QVBoxLayout(preview);
    layout->setContentsMargins(0, 0, 0, 0);

    // The empty box asks for 340 px and the shot frame for 320, and both can shrink to
    // kLeastPreviewHeight.
    empty_preview_ = new PreviewBox(340);
    empty_preview_->setObjectName(QStringLiteral("shot-empty"));
    auto* empty_layout = new QVBoxLayout(empty_preview_);
    empty_text_ = text_label(QString(), 12, theme::TextRole::Muted, nullptr, {.id = QStringLiteral("shot-empty-text")});
    empty_layout->addWidget(empty_text_, 0, Qt::AlignCenter);

    shot_preview_ = new QWidget;
    shot_preview_->setObjectName(QStringLiteral("shot-preview"));
    auto* shot_layout = new QVBoxLayout(shot_preview_);
    shot_layout->setContentsMargins(0, 0, 0, 0);
    shot_layout->setSpacing(8);
    QFrame* frame = new PreviewBox(320);
    auto* frame_layout = new QVBoxLayout(frame);
    image_ = new components::FittedImage(QSize(360, 300));
    image_->setObjectName(QStringLiteral("shot-image"));
    frame_layout->addWidget(image_);
    shot_layout->addWidget(frame);
    size_line_ = text_label(QString(), 11, theme::TextRole::Muted, nullptr, {.id = QStringLiteral("shot-size")});
    // One line, cut with "…" (the whole path as tooltip); the saved line and
    // its button keep their room while hidden, so nothing below them moves.
    saved_line_ =
        components::elided_text_label(QString(), 11, theme::TextRole::Muted, nullptr, QStringLiteral("shot-saved"));
    saved_line_->setAlignment(Qt::AlignHCenter);
    reveal_ = components::push_button(QStringLiteral("shot-reveal"), QStringLiteral("folder-open"),
                                      QStringLiteral("打开所在文件夹"));
    // Each line keeps one line's height even with empty text, so the layout does not jump when
    // text arrives.
    for (QLabel* line : {size_line_, static_cast<QLabel*>(saved_line_)})
        line->setMinimumHeight(components::text_line_height(line->font()));
    for (QWidget* kept : {static_cast<QWidget*>(saved_line_), static_cast<QWidget*>(reveal_)}) {
        QSizePolicy policy = kept->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        kept->setSizePolicy(policy);
    }
    shot_layout->addWidget(size_line_, 0, Qt::AlignHCenter);
    shot_layout->addWidget(saved_line_);
    shot_layout->addWidget(reveal_, 0, Qt::AlignHCenter);
    // Both previews in one stack: as tall as the taller, whichever shows.
    previews_ = new QStackedWidget;
    previews_->addWidget(empty_preview_);
    previews_->addWidget(shot_preview_);
    layout->addWidget(previews_);
    return preview;
}

QWidget* ScreenshotDialog::build_bottom_row() {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Takes the free width and cuts a long path with "…" rather than widen the dialog.
    status_text_ =
        components::elided_text_label(QString(), 12, theme::TextRole::Muted, nullptr, QStringLiteral("shot-status"));
    save_ = components::push_button(QStringLiteral("shot-save"), QStringLiteral("save"), QStringLiteral("保存到文件"));
    clear_ = components::push_button(QStringLiteral("shot-clear"), QStringLiteral("trash"), QStringLiteral("清空"));
    layout->addWidget(status_text_, 1);
    layout->addWidget(save_);
    layout->addWidget(clear_);
    return footer_row(layout);
}

void ScreenshotDialog::connect_signals() {
    connect(&state_, &AppState::changed, this, [this] { refresh(); });
    connect(capture_, &QPushButton::clicked, this, [this] { capture(); });
    // clicked fires only on user clicks, not on the setChecked in refresh(), so redrawing never
    // changes the setting.
    connect(auto_switch_, &QCheckBox::clicked, this, [this](bool on) { set_auto_capture(on); });
    // textEdited ignores setText, so rewriting the field on Enter does not save again.
    connect(interval_input_, &QLineEdit::textEdited, this, [this] { set_interval(); });
    connect(interval_input_, &QLineEdit::returnPressed, this, [this] { on_interval_enter(); });
    connect(dir_input_, &QLineEdit::textEdited, this, [this](const QString& text) { on_dir_input(text); });
    connect(reveal_, &QPushButton::clicked, this, [this] { reveal_in_explorer(); });
    connect(save_, &QPushButton::clicked, this, [this] { save_to_file(); });
    connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
}

// Redraws everything from active_serial, busy_, config_, last_shot_ and status_. It has no other
// effects, so handlers call it after every change.
void ScreenshotDialog::refresh() {
    const std::optional<std::string>& serial = state_.active_serial;
    device_text_->setText(
        QStringLiteral("设备：%1").arg(serial ? QString::fromStdString(*serial) : QStringLiteral("未选择设备")));
    // Capturing needs a device and no capture under way; the icon shows the loader while busy.
    capture_->setEnabled(serial.has_value() && !busy_);
    capture_->setIcon(theme::icons::icon(busy_ ? QStringLiteral("loader") : QStringLiteral("camera")));
    auto_switch_->setChecked(config_.enabled);

    // The shot page shows whenever a shot is held; otherwise the empty page shows with its hint.
    previews_->setCurrentWidget(last_shot_ ? shot_preview_ : empty_preview_);
    empty_text_->setText(serial ? QStringLiteral("点击「立即截图」获取设备画面") : QStringLiteral("请先连接设备"));
    if (last_shot_) {
        const QString size = last_shot_->size
                                 ? QStringLiteral("%1 × %2").arg(last_shot_->size->first).arg(last_shot_->size->second)
                                 : QStringLiteral("尺寸未知");
        // A 183402-byte shot of 1080 × 2400 reads "183402 字节 · 1080 × 2400".
        size_line_->setText(QStringLiteral("%1 字节 · %2").arg(last_shot_->png.size()).arg(size));
        saved_line_->setVisible(last_shot_->saved_path.has_value());
        reveal_->setVisible(last_shot_->saved_path.has_value());
        // Without a saved path the line keeps its old text but is hidden, and its space is still
        // held.
        if (last_shot_->saved_path)
            saved_line_->set_full_text(QStringLiteral("已保存：%1").arg(path_text(*last_shot_->saved_path)));
    }

    const QString fallback = serial ? QStringLiteral("就绪") : QStringLiteral("请先连接设备");
    // A status set by a handler takes precedence; before any is set, the line reads ready or asks
    // for a device.
    status_text_->set_full_text(status_.value_or(fallback));
    save_->setEnabled(last_shot_.has_value());
    clear_->setEnabled(last_shot_.has_value());
}

std::filesystem::path ScreenshotDialog::target_dir() const {
    // No folder, or one that is only white space, means the default screenshot folder; " shots "
    // gives "shots".
    if (!config_.dir) return tarvintel_core::screenshot_dir();
    const std::string_view dir = tarvintel_core::unicode::trim(*config_.dir);
    return dir.empty() ? tarvintel_core::screenshot_dir() : std::filesystem::path(std::string(dir));
}

// config_ and data_dir are copied into the job, so later edits do not touch the write in progress.
// The outcome is reported on this dialog.
void ScreenshotDialog::save_config() {
    // Written off the UI thread; a file that cannot be written costs only the remembered options.
    run_on_writer(
        store_writer(StoreFile::Screenshot), this,
        [config = config_, dir = state_.data_dir] { return config.save(dir); },
        [this](const tarvintel_core::Result<void>& saved) {
            components::report_save_error(this, QStringLiteral("截图设置"), saved);
        });
}

void ScreenshotDialog::set_status(const QString& text) {
    status_ = text;
    refresh();
}

void ScreenshotDialog::capture() {
    if (!state_.active_serial) {
        set_status(QStringLiteral("请先连接设备"));
        return;
    }
    // busy_ is set before the job starts so refresh() disables the button and the auto tick skips.
    // The folder is read from the options now, so later edits apply to the next capture.
    busy_ = true;
    set_status(QStringLiteral("正在截图…"));
    run_job(
        this,
        [adb = state_.adb_path.string(), serial = *state_.active_serial, folder = target_dir()] {
            return capture_screenshot(adb, serial, folder);
        },
        [this](tarvintel_core::Result<CaptureOutcome> result) { apply_capture_result(std::move(result)); });
}

void ScreenshotDialog::apply_capture_result(tarvintel_core::Result<CaptureOutcome> result) {
    // Cleared first so both outcomes re-enable capturing.
    busy_ = false;
    if (!result) {
        const QString text = QStringLiteral("截图失败：%1").arg(QString::fromStdString(result.error().fmt()));
        log(LogLevel::Error, text);
        set_status(text);
        return;
    }
    // Each capture takes the next number, which later saves compare against.
    CapturedScreenshot shot{++shots_taken_, std::nullopt, std::move(result->png),
                            QPixmap::fromImage(std::move(result->image)), std::nullopt};
    // The size comes from the PNG's IHDR; when there is none, the size shows as unknown.
    shot.size = png_size(shot.png);
    if (result->saved) shot.saved_path = std::move(*result->saved);
    // The preview is replaced even when saving failed, since the image decoded.
    image_->set_pixmap(shot.image);
    const QString text =
        result->saved
            ? QStringLiteral("截图成功，已保存：%1").arg(path_text(*shot.saved_path))
            : QStringLiteral("截图成功，但保存失败：%1").arg(QString::fromStdString(result->saved.error().fmt()));
    // last_shot_ is replaced as a whole, dropping any saved path of the previous shot.
    last_shot_ = std::move(shot);
    // A failed write is logged as a warning, not an error, because the shot itself arrived.
    log(result->saved ? LogLevel::Info : LogLevel::Warn, text);
    set_status(text);
}

void ScreenshotDialog::save_to_file() {
    if (!last_shot_) {
        set_status(QStringLiteral("尚无截图可保存"));
        return;
    }
    // Writes the held bytes through save_screenshot with the current time. A copy of the PNG goes
    // to the job, so clearing the preview meanwhile does not affect it.
    run_job(
        this,
        [png = last_shot_->png, folder = target_dir()] {
            return tarvintel_core::save_screenshot(png, folder, unix_seconds_now());
        },
        [this, shot = last_shot_->number](tarvintel_core::Result<std::filesystem::path> saved) {
            // Only the shot's number is kept for the reply, not a reference into last_shot_.
            apply_save_result(shot, std::move(saved));
        });
}

void ScreenshotDialog::apply_save_result(uint64_t shot, tarvintel_core::Result<std::filesystem::path> saved) {
    // A failed save only reports; the shot keeps whatever path it had.
    if (!saved) {
        const QString error = QString::fromStdString(saved.error().fmt());
        log(LogLevel::Error, QStringLiteral("截图保存失败：%1").arg(error));
        set_status(QStringLiteral("保存失败：%1").arg(error));
        return;
    }
    // The file belongs to the shot it was written from: one cleared or
    // replaced meanwhile keeps what it shows.
    if (last_shot_ && last_shot_->number == shot) last_shot_->saved_path = *saved;
    log(LogLevel::Info, QStringLiteral("截图已保存：%1").arg(path_text(*saved)));
    set_status(QStringLiteral("已保存：%1").arg(path_text(*saved)));
}

// The path is made absolute before taking its parent, so a relative "a.png" gives the current
// folder rather than an empty path.
void ScreenshotDialog::reveal_in_explorer() {
    if (!last_shot_ || !last_shot_->saved_path) {
        set_status(QStringLiteral("尚未保存到文件"));
        return;
    }
    // The desktop's opener cannot select a file: it shows the folder holding it.
    components::open_local_path(path_text(absolute_path(*last_shot_->saved_path).parent_path()));
}

void ScreenshotDialog::open_dir() {
    const std::filesystem::path folder = target_dir();
    std::error_code ignored;
    // Errors are ignored because the folder may already exist; opening is tried either way.
    std::filesystem::create_directories(folder, ignored);
    components::open_local_path(path_text(absolute_path(folder)));
    // The status shows the folder as configured, which may be relative.
    set_status(QStringLiteral("已打开目录：%1").arg(path_text(folder)));
}

void ScreenshotDialog::clear() {
    // Only the preview is cleared; files already written stay.
    last_shot_.reset();
    image_->set_pixmap(QPixmap());
    set_status(QStringLiteral("已清空预览"));
}

void ScreenshotDialog::set_auto_capture(bool on) {
    config_.enabled = on;
    // The setting is saved before the loop is restarted to match it.
    save_config();
    follow_auto_switch();
    set_status(on ? QStringLiteral("已开启自动截图") : QStringLiteral("已停止自动截图"));
}

void ScreenshotDialog::follow_auto_switch() {
    // Deleting the old loop stops its pending wait. A new loop starts only when enabled, and it
    // waits a full interval before its first capture.
    delete auto_task_;
    auto_task_ = nullptr;
    if (!config_.enabled) return;
    // The interval is re-read and clamped before each wait, so set_interval needs no restart.
    auto_task_ = new AutoCaptureLoop(
        this, [this] { return tarvintel_core::clamp_screenshot_interval(config_.interval_secs); },
        [this] { auto_capture_tick(); });
    auto_task_->start();
}

void ScreenshotDialog::auto_capture_tick() {
    // A pass that comes while a capture is still running is skipped, so the
    // preview and the busy state always belong to the one capture under way.
    if (config_.enabled && !busy_) capture();
}

void ScreenshotDialog::set_interval() {
    const std::string text = interval_input_->text().toStdString();
    // Text that does not parse, such as "abc" or empty text, leaves the interval as it was; a
    // number is clamped and saved at once.
    if (auto value = tarvintel_core::numbers::parse_u64(tarvintel_core::unicode::trim(text))) {
        config_.interval_secs = tarvintel_core::clamp_screenshot_interval(*value);
        save_config();
    }
    refresh();
}

void ScreenshotDialog::on_interval_enter() {
    set_interval();
    // Enter replaces the text with the clamped value in use, so an out-of-range entry shows the
    // bound it was clamped to.
    interval_input_->setText(QString::number(tarvintel_core::clamp_screenshot_interval(config_.interval_secs)));
}

void ScreenshotDialog::on_dir_input(const QString& text) {
    const std::string trimmed(tarvintel_core::unicode::trim(text.toStdString()));
    // Each edit saves. Empty or white-space text stores none, so target_dir uses the default
    // folder.
    config_.dir = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    save_config();
}

}  // namespace tarvintel_ui::dialogs
