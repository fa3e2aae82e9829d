/*
 * Builds and updates the preview card. Its parts are a header of action buttons, a screen area
 * that stacks empty states over the picture, floating quick-figure pills, and an information
 * section that switches between a message and an eight-cell grid. show_view is the entry point: it
 * compares the new PreviewView with what the buttons, screen and info last showed, and touches
 * only the widgets whose input changed. The capture hint, the figure pills and the info grid are
 * each built on first need and then kept. Button clicks are relayed as the panel's own signals.
 */
#include "pages/devices/preview_panel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/busy_button.h"
#include "components/card.h"
#include "components/elided_label.h"
#include "components/empty_state.h"
#include "components/flow_row.h"
#include "components/qs.h"
#include "components/text_label.h"
#include "components/widget_stack.h"
#include "pages/devices/layout_boundary.h"
#include "pages/devices/page_widgets.h"
#include "pages/devices/preview_text.h"
#include "pages/devices/screen_image.h"
#include "theme/css_colour.h"
#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::devices {
namespace {

using components::qs;

// A palette colour, looked up whenever the theme changes.
struct Tint {
    // field names a palette entry, such as &Palette::accent. colour() reads it from the current
    // palette at each call, so a Tint captured in a palette callback yields the new theme's value.
    theme::Colour field = nullptr;

    QColor colour() const { return theme::colour(field); }
};

constexpr Tint palette_tint(theme::Colour field) { return {field}; }

// The pixmap is redrawn through follow_palette, so the icon's tint follows theme changes. The
// fixed size keeps the label a px-by-px square whatever pixmap it holds.
QLabel* icon_label(const QString& icon, int px, Tint tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    theme::follow_palette(label,
                          [label, icon, px, tint] { label->setPixmap(theme::icons::pixmap(icon, px, tint.colour())); });
    label->setFixedSize(px, px);
    return label;
}

// key ties a cell to its entry in info_values and to its value label in info_values_. label is
// UTF-8 text shown muted above the value.
struct InfoCellSpec {
    const char* key;
    const char* label;
    const char* icon;
    Tint tint;
};

// Two rows of four cells each. Every key that info_values returns must appear here, because
// show_info looks up each value label with at(), which throws for a key never built.
std::vector<std::vector<InfoCellSpec>> info_rows() {
    using theme::Palette;
    return {{{"model", "型号", "microchip", palette_tint(&Palette::accent)},
             {"system", "系统", "bot", palette_tint(&Palette::success)},
             {"kernel", "内核", "layers", palette_tint(&Palette::figure_violet)},
             {"cpu", "CPU", "cpu", palette_tint(&Palette::warning)}},
            {{"gpu", "GPU", "monitor", palette_tint(&Palette::danger)},
             {"memory", "内存", "memory-stick", palette_tint(&Palette::figure_teal)},
             {"storage", "存储", "hard-drive", palette_tint(&Palette::success)},
             {"serial", "序列号", "hash", palette_tint(&Palette::figure_violet)}}};
}

// The text for each cell key, formatted from one overview. show_info copies these into the labels
// on each change of the shown info.
std::map<std::string, std::string> info_values(const tarvintel_core::DeviceOverview& o) {
    return {{"model", value_or_dash(o.model)},
            {"system", system_text(o.android_version, o.sdk)},
            {"kernel", value_or_dash(o.kernel)},
            {"cpu", value_or_dash(o.cpu)},
            {"gpu", value_or_dash(o.gpu)},
            {"memory", tarvintel_core::format_used_total(o.mem_used, o.mem_total)},
            {"storage", tarvintel_core::format_used_total(o.data_used, o.data_total)},
            {"serial", value_or_dash(o.serial)}};
}

}  // namespace

// The screen boundary is added with stretch 1, so spare height goes to the picture while the info
// section keeps its hinted height.
PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preview-panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame* card = components::card::container(this);
    outer->addWidget(card);
    auto* inner = new QWidget(card);
    card->layout()->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(build_header(inner));
    // What the screen area and the information show changes neither's size:
    // a change within stops at its boundary instead of laying out the page.
    // Both lie on the card's own colour, inside its margins and clear of its
    // rounded corners: a new picture, text or figure is drawn from there.
    const theme::Colour card_colour = &theme::Palette::card;
    // The content is built with the boundary as its parent before hold, which asserts that
    // parentage.
    auto* screen_boundary = new LayoutBoundary(inner, card_colour);
    screen_boundary->hold(build_screen_area(screen_boundary));
    column->addWidget(screen_boundary, 1);
    info_boundary_ = new LayoutBoundary(inner, card_colour);
    info_boundary_->hold(build_info(info_boundary_));
    column->addWidget(info_boundary_);
    connect_signals();
}

// The title sits at the left and the flow of buttons takes the remaining width with stretch 1.
QWidget* PreviewPanel::build_header(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(components::text_label(QStringLiteral("设备信息"), 13, theme::TextRole::Normal, header));
    // The buttons, at the right end, move to a second line rather than be cut when narrow.
    auto* buttons = new QWidget(header);
    buttons->setObjectName(QStringLiteral("preview-actions"));
    auto* flow = new components::FlowRow(buttons, 4);
    // Each button is first created under header and then moved into the flow holder by the loop
    // below, before anything lays it out.
    quick_mirror_ = make_button(QStringLiteral("preview-quick-mirror"), QStringLiteral("monitor-play"),
                                QStringLiteral("极速投屏"), ButtonSize::Small, header);
    install_ = make_button(QStringLiteral("preview-install-apk"), QStringLiteral("package"), QStringLiteral("安装应用"),
                           ButtonSize::Small, header);
    power_ = make_button(QStringLiteral("preview-power"), QStringLiteral("power"), QStringLiteral("电源"),
                         ButtonSize::Small, header);
    remote_ = make_button(QStringLiteral("preview-remote"), QStringLiteral("gamepad"), QStringLiteral("遥控器"),
                          ButtonSize::Small, header);
    screenshot_ = make_button(QStringLiteral("preview-screenshot"), QStringLiteral("camera"), QStringLiteral("截图"),
                              ButtonSize::Small, header);
    refresh_ = make_button(QStringLiteral("preview-refresh"), QStringLiteral("refresh-cw"), QString(),
                           ButtonSize::ExtraSmall, header);
    clear_ = make_button(QStringLiteral("preview-clear"), QStringLiteral("trash"), QString(), ButtonSize::ExtraSmall,
                         header);
    // Icon only: the tooltip names what they do.
    refresh_->setToolTip(QStringLiteral("刷新画面"));
    clear_->setToolTip(QStringLiteral("清除画面"));
    // The order of this list is the order the buttons appear in the flow.
    for (QPushButton* button : {quick_mirror_, install_, power_, remote_, screenshot_, refresh_, clear_}) {
        button->setParent(buttons);
        flow->addWidget(button);
    }
    row->addWidget(buttons, 1);
    return header;
}

// The stack starts with the offline empty state and the picture; the capture hint joins later, on
// demand. screen_ is set here before capture_hint or build_figures can use it.
QWidget* PreviewPanel::build_screen_area(QWidget* parent) {
    auto* area = new components::WidgetStack(parent);
    area->setObjectName(QStringLiteral("preview-screen"));
    area->setMinimumHeight(200);
    theme::set_palette_style_sheet(
        area, QStringLiteral("QFrame#preview-screen { border-radius: 6px; background: {muted@0.5 over card};"
                             " border: 1px solid {border}; }"));
    screen_ = area;
    empty_offline_ = new components::EmptyState(QStringLiteral("frame"), QStringLiteral("请选择一台已连接的设备"),
                                                QStringLiteral("在左侧列表中选择已连接的设备后即可预览"), area);
    empty_offline_->setObjectName(QStringLiteral("preview-empty-offline"));
    image_ = new ScreenImage(area);
    area->add(empty_offline_);
    area->add(image_);
    return area;
}

// The first call creates the hint and adds it to the stack; every later call returns that same
// widget.
QWidget* PreviewPanel::capture_hint() {
    if (empty_capture_ == nullptr) {
        empty_capture_ = new components::EmptyState(QStringLiteral("eye"), QStringLiteral("点击刷新获取屏幕画面"),
                                                    QStringLiteral("点右上角刷新按钮截取当前屏幕"), screen_);
        empty_capture_->setObjectName(QStringLiteral("preview-empty-capture"));
        screen_->add(empty_capture_);
    }
    return empty_capture_;
}

// Called from show_figures only, on the first online view. The holder is a child of the stack but
// not one of its pages, so it floats at (8, 8) and is raised above whichever page is current. The
// returned row becomes figures_, and show_figures sizes the holder to it.
QWidget* PreviewPanel::build_figures() {
    // The row sits in a holder without a layout: a pill measured again with
    // its new text stops there, instead of asking the screen area, and with
    // it the whole page, to be laid out again.
    figures_holder_ = new QWidget(screen_);
    figures_holder_->setObjectName(QStringLiteral("preview-figures-holder"));
    auto* figures = new QWidget(figures_holder_);
    figures->setObjectName(QStringLiteral("preview-figures"));
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Each pill's style sheet is rebuilt on palette changes, with the background at 0.85 alpha
    // over the picture. The lambda returns the pill's text label so the caller can keep it.
    auto pill = [&](const char* key, const char* icon, Tint tint) {
        auto* frame = new QFrame(figures);
        frame->setObjectName(QStringLiteral("preview-figure:") + QLatin1String(key));
        theme::follow_palette(frame, [frame, tint] {
            const theme::Palette& p = theme::current_palette();
            frame->setStyleSheet(QStringLiteral("QFrame { border-radius: 6px; border: 1px solid %1; background: %2; }"
                                                "QLabel { border: none; background: transparent; color: %3; }")
                                     .arg(theme::css_colour(theme::to_qcolor(p.border)),
                                          theme::css_colour(theme::with_alpha(p.background, 0.85F)),
                                          theme::css_colour(tint.colour())));
        });
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(4);
        layout->addWidget(icon_label(QLatin1String(icon), 12, tint, frame));
        // Each pill shows the dash until a sample gives it a value.
        auto* text = components::text_label(QString::fromUtf8(kDash), 11, theme::TextRole::Normal, frame);
        text->setObjectName(QStringLiteral("figure-text"));
        layout->addWidget(text);
        row->addWidget(frame);
        return text;
    };
    temperature_ = pill("temperature", "thermometer", palette_tint(&theme::Palette::success));
    memory_ = pill("memory", "memory-stick", palette_tint(&theme::Palette::figure_violet));
    battery_ = pill("battery", "battery-full", palette_tint(&theme::Palette::figure_teal));
    figures_holder_->move(8, 8);
    figures_holder_->raise();
    return figures;
}

// Starts with only the message, fixed at 68 pixels tall; the grid is added below it the first time
// an overview is shown.
QWidget* PreviewPanel::build_info(QWidget* parent) {
    auto* info = new QWidget(parent);
    info_ = info;
    info->setObjectName(QStringLiteral("preview-info"));
    theme::set_palette_style_sheet(info, QStringLiteral("QWidget#preview-info { border-top: 1px solid {border}; }"));
    info->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(info);
    column->setContentsMargins(0, 8, 0, 0);
    info_message_ = components::text_label(QString(), 12, theme::TextRole::Normal, info);
    info_message_->setObjectName(QStringLiteral("preview-info-message"));
    info_message_->setAlignment(Qt::AlignCenter);
    info_message_->setFixedHeight(68);
    theme::set_text_role(info_message_, theme::TextRole::Muted);
    column->addWidget(info_message_);
    return info;
}

// Runs once, from show_info. Cells ignore their horizontal size hint and share the row through
// stretch 1, so a long value is elided instead of widening the card.
QWidget* PreviewPanel::build_info_grid() {
    auto* grid = new QWidget(info_);
    grid->setObjectName(QStringLiteral("preview-info-grid"));
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const auto& specs : info_rows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const InfoCellSpec& spec : specs) {
            auto* cell = new QWidget(grid);
            cell->setObjectName(QStringLiteral("preview-info:") + QLatin1String(spec.key));
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* layout = new QHBoxLayout(cell);
            layout->setContentsMargins(8, 4, 8, 4);
            layout->setSpacing(8);
            layout->addWidget(icon_label(QLatin1String(spec.icon), 16, spec.tint, cell));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* label = components::text_label(QString::fromUtf8(spec.label), 10, theme::TextRole::Normal, cell);
            theme::set_text_role(label, theme::TextRole::Muted);
            auto* value = components::elided_text_label(QString(), 12, theme::TextRole::Normal, cell,
                                                        QStringLiteral("info-value"));
            texts->addWidget(label);
            texts->addWidget(value);
            layout->addLayout(texts, 1);
            row->addWidget(cell, 1);
            info_values_[spec.key] = value;
        }
        rows->addLayout(row);
    }
    // Appended after the message in the info column; show_info keeps only one of the two visible.
    static_cast<QVBoxLayout*>(info_->layout())->addWidget(grid);
    // From now on the message takes the grid's height: showing one in place
    // of the other leaves the screen area above as it is, so that neither
    // it nor the picture is laid out and drawn again.
    info_message_->setFixedHeight(grid->sizeHint().height());
    info_boundary_->updateGeometry();  // the one change of the section's height
    return grid;
}

void PreviewPanel::connect_signals() {
    connect(quick_mirror_, &QPushButton::clicked, this, &PreviewPanel::quick_mirror_clicked);
    connect(install_, &QPushButton::clicked, this, &PreviewPanel::install_clicked);
    connect(power_, &QPushButton::clicked, this, &PreviewPanel::power_clicked);
    connect(remote_, &QPushButton::clicked, this, &PreviewPanel::remote_clicked);
    connect(screenshot_, &QPushButton::clicked, this, &PreviewPanel::screenshot_clicked);
    connect(refresh_, &QPushButton::clicked, this, &PreviewPanel::refresh_clicked);
    connect(clear_, &QPushButton::clicked, this, &PreviewPanel::clear_clicked);
}

void PreviewPanel::show_view(const PreviewView& view) {
    // The buttons are left out of this comparison because their repaints are their own.
    const std::optional<ShownScreen> screen_was = shown_screen_;
    const std::optional<ShownInfo> info_was = shown_info_;
    show_buttons(view);
    show_screen(view);
    show_info(view);
    if (shown_screen_ == screen_was && shown_info_ == info_was) return;
    // A widget that shows asks for its paint by a posted event; taken now, it
    // is drawn in the same frame as the rest of the change instead of the
    // area being drawn twice, once per frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

// The picture fills the screen area inside its frame.
QSize PreviewPanel::picture_area() const {
    // The result is in device pixels: for example, a 400 by 300 contents rect at ratio 1.5 gives
    // 600 by 450.
    return (QSizeF(screen_->contentsRect().size()) * screen_->devicePixelRatioF()).toSize();
}

// Each button is set only when what it follows changed: a new state of a
// button costs its repaint, and nothing else does.
void PreviewPanel::show_buttons(const PreviewView& view) {
    const ShownButtons now{view.device_online, view.quick_mirror_running, view.installing, view.capturing};
    if (shown_buttons_ == now) return;
    // On the first call was is a default value and first is true, so every branch below runs once.
    const bool first = !shown_buttons_.has_value();
    const ShownButtons was = shown_buttons_.value_or(ShownButtons{});
    shown_buttons_ = now;
    const bool online = now.online;
    const bool online_changed = first || was.online != online;
    if (first || was.quick_mirror_running != now.quick_mirror_running) {
        const bool running = now.quick_mirror_running;
        quick_mirror_->setText(running ? QStringLiteral("停止投屏") : QStringLiteral("极速投屏"));
        quick_mirror_->set_icon_name(running ? QStringLiteral("square") : QStringLiteral("monitor-play"));
        theme::set_button_variant(quick_mirror_, running ? QStringLiteral("danger") : QStringLiteral("primary"));
    }
    if (online_changed) {
        // These four are never shown busy; only whether the device is offline is passed to them.
        for (components::BusyButton* button : {quick_mirror_, power_, remote_, screenshot_}) {
            button->set_busy(false, !online);
        }
    }
    // Install and refresh carry their busy flags from the page, and they are also refreshed when
    // online changes so their offline state stays current.
    if (online_changed || was.installing != now.installing) install_->set_busy(now.installing, !online);
    if (online_changed || was.capturing != now.capturing) refresh_->set_busy(now.capturing, !online);
}

void PreviewPanel::show_screen(const PreviewView& view) {
    // A picture counts only when the pointer is set and the picture itself is not null.
    const bool has_image = view.preview != nullptr && !view.preview->is_null();
    // The cache key stands for the picture, and 0 is used when there is none. Passing the same
    // picture again therefore skips the page switch and set_picture.
    const ShownScreen now{view.device_online, has_image ? view.preview->full.cacheKey() : 0};
    if (shown_screen_ != now) {
        shown_screen_ = now;
        // Offline wins over everything; online without a picture shows the capture hint, which is
        // created here if needed.
        if (!view.device_online) screen_->set_current(empty_offline_);
        else if (!has_image) screen_->set_current(capture_hint());
        else screen_->set_current(image_);
        image_->set_picture(has_image ? *view.preview : ScreenPicture());
    }
    // The figures are checked on every call, because a new sample can arrive while the screen
    // stays unchanged.
    show_figures(view);
}

void PreviewPanel::show_figures(const PreviewView& view) {
    // Before the first online view nothing is built. Once built, the holder is only hidden while
    // the device is offline.
    if (figures_ == nullptr && !view.device_online) return;
    const bool built = figures_ == nullptr;
    if (built) figures_ = build_figures();
    figures_holder_->setVisible(view.device_online);
    // changed starts true when the pills were just built, so their first sizing happens even
    // without figures.
    bool changed = built;
    // With no figures in the view, the pills keep whatever text they showed last.
    if (view.figures != nullptr) {
        changed |= set_figure_text(temperature_, qs(temperature_text(view.figures->temperature)));
        changed |= set_figure_text(memory_, qs(memory_text(view.figures->memory_percent)));
        changed |= set_figure_text(battery_, qs(battery_text(view.figures->battery_percent)));
    }
    if (!changed) return;
    // The figures float over the screen, outside any layout: the row takes
    // the size of its pills, measured again with their new texts, now.
    figures_->adjustSize();
    // The holder has no layout, so it is resized here by hand to the row's new size.
    figures_holder_->resize(figures_->size());
}

// Only a text that changes costs a new measure and a redraw of its pill.
bool PreviewPanel::set_figure_text(QLabel* label, const QString& text) {
    // If the text is equal, nothing is set, measured or redrawn.
    if (label->text() == text) return false;
    label->setText(text);
    // The parent is the pill frame, whose width follows the new text.
    label->parentWidget()->updateGeometry();
    return true;
}

void PreviewPanel::show_info(const PreviewView& view) {
    // The overview and error are copied in, so a later comparison with an equal view returns
    // early. A null pointer leaves the field empty.
    ShownInfo now;
    now.online = view.device_online;
    if (view.overview != nullptr) now.overview = *view.overview;
    if (view.overview_error != nullptr) now.error = *view.overview_error;
    if (shown_info_ == now) return;
    shown_info_ = std::move(now);
    const ShownInfo& info = *shown_info_;
    // The grid shows only when the device is online and an overview exists. In every other case
    // the message shows.
    const bool grid = info.online && info.overview.has_value();
    if (grid && info_grid_ == nullptr) info_grid_ = build_info_grid();
    // The one going hides first: shown together for a moment, they would lay
    // out the whole card twice.
    QWidget* going = grid ? static_cast<QWidget*>(info_message_) : info_grid_;
    QWidget* coming = grid ? info_grid_ : static_cast<QWidget*>(info_message_);
    // going is null while the grid has never been built, such as on the first offline view.
    if (going != nullptr) going->setVisible(false);
    coming->setVisible(true);
    if (grid) {
        // info_values_.at throws if info_values returns a key that info_rows did not build.
        for (const auto& [key, text] : info_values(*info.overview)) info_values_.at(key)->set_full_text(qs(text));
        return;
    }
    // The message is chosen by priority: offline first, then a read error (shown with its text
    // appended), and otherwise the loading message while the overview is awaited.
    if (!info.online) info_message_->setText(QStringLiteral("请选择一台已连接的设备后查看信息"));
    else if (info.error) info_message_->setText(QStringLiteral("读取设备信息失败：") + qs(*info.error));
    else info_message_->setText(QStringLiteral("正在读取设备信息…"));
}

}  // namespace tarvintel_ui::pages::devices
