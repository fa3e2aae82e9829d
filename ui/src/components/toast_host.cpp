/*
 * Shows short notifications as frames stacked in a vertical layout on an overlay widget that is a
 * child of a window. show_toast builds a frame, adds it to the stack and arms a timer that removes
 * it again. Every addition, removal and window resize runs place(). place() first drops the oldest
 * frames while the stack is taller than the window, then fits the overlay to the stack's height in
 * the bottom right corner. Each frame carries its kind as a dynamic property, so shown() can read
 * the list back.
 */
#include "components/toast_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "state/start_queue.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {
namespace {

constexpr int kWidth = 340;
constexpr int kMargin = 16;
// Dynamic property that holds the ToastKind as an int, written by make_toast and read back by
// shown().
constexpr const char* kKindProperty = "toastKind";

const char* kind_name(ToastKind kind) {
    switch (kind) {
    case ToastKind::Success: return "success";
    case ToastKind::Error: return "error";
    case ToastKind::Info: break;
    }
    return "info";
}

QString kind_icon(ToastKind kind) {
    switch (kind) {
    case ToastKind::Success: return QStringLiteral("circle-check");
    case ToastKind::Error: return QStringLiteral("circle-x");
    case ToastKind::Info: break;
    }
    return QStringLiteral("info");
}

theme::Colour kind_colour(ToastKind kind) {
    switch (kind) {
    case ToastKind::Success: return &theme::Palette::success;
    case ToastKind::Error: return &theme::Palette::danger;
    case ToastKind::Info: break;
    }
    return &theme::Palette::accent;
}

QWidget* make_toast(ToastKind kind, const QString& text) {
    auto* box = new QFrame;
    box->setProperty("surface", "toast");
    box->setProperty(kKindProperty, static_cast<int>(kind));
    box->setObjectName(QStringLiteral("toast-%1").arg(QString::fromLatin1(kind_name(kind))));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* icon = new QLabel;
    theme::icons::set_label_icon(icon, kind_icon(kind), 16, kind_colour(kind));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("toast-text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (kind == ToastKind::Error) theme::set_text_role(label, theme::TextRole::Danger);
    row->addWidget(label, 1);
    return box;
}

}  // namespace

ToastHost::ToastHost(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("toast-host"));
    // Clicks pass through the overlay to the page beneath, and the gaps between toasts are not
    // painted.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(8);
    // Watching the window lets eventFilter re-place the overlay whenever the window is resized.
    window->installEventFilter(this);
    place();
}

void ToastHost::show_toast(ToastKind kind, const QString& text) {
    QWidget* box = make_toast(kind, text);
    box->setParent(this);
    stack_->addWidget(box);
    box->show();  // now, so that place() measures it
    // The box is the timer's context, so the timer does not fire for a box that drop_oldest_above
    // already deleted. After the removal, place() shrinks the overlay.
    QTimer::singleShot(duration_ms_, box, [this, box] {
        stack_->removeWidget(box);
        box->deleteLater();
        place();
    });
    place();
    // Raised on each toast so that it stays above page widgets created after the host.
    raise();
    show();
}

std::vector<ShownToast> ToastHost::shown() const {
    std::vector<ShownToast> result;
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget* box = stack_->itemAt(i)->widget();
        if (box == nullptr) continue;
        // The text label is found by the object name make_toast gives it; when it is missing, the
        // entry gets an empty text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("toast-text"));
        result.push_back({static_cast<ToastKind>(box->property(kKindProperty).toInt()),
                          label != nullptr ? label->text() : QString()});
    }
    return result;
}

ToastHost* ToastHost::of(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    QWidget* window = widget->window();
    // Only a direct child of the top-level window is found, so a host placed deeper in the window
    // is not returned.
    return window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the window itself matter; the event is always passed on, never filtered out.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ToastHost::place() {
    QWidget* window = parentWidget();
    // The bottom right corner: the title bar's window buttons and the page
    // toolbars stay uncovered, and so does a page's scroll bar along the
    // window's right edge.
    const int right = kMargin + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // For example, with a 600 px window and a scroll bar extent of 16, right is 32 and width is
    // min(340, 600 − 16 − 32 = 552) = 340, which puts the overlay at x = 228. A 300 px window
    // gives width min(340, 252) = 252.
    const int width = std::min(kWidth, std::max(0, window->width() - kMargin - right));
    // The room is the window height less the top and bottom margins.
    drop_oldest_above(width, window->height() - 2 * kMargin);
    const int height = stack_height(width);
    // y is clamped to 0 when the stack, such as a single tall toast, is taller than the window.
    setGeometry(window->width() - width - right, std::max(0, window->height() - height - kMargin), width, height);
    raise();
}

int ToastHost::stack_height(int width) const {
    if (stack_->count() == 0) return 0;
    // heightForWidth counts the lines of wrapped labels at this width; the size hint is used only
    // when the layout has no height-for-width.
    return stack_->hasHeightForWidth() ? stack_->heightForWidth(width) : stack_->sizeHint().height();
}

// The newest toast stays even when it alone is taller than the room.
void ToastHost::drop_oldest_above(int width, int room) {
    // Each pass removes item 0, the oldest toast, and measures again. Hiding it at once keeps it
    // off screen until deleteLater runs.
    while (stack_->count() > 1 && stack_height(width) > room) {
        QWidget* oldest = stack_->itemAt(0)->widget();
        stack_->removeWidget(oldest);
        oldest->hide();
        oldest->deleteLater();
    }
}

void toast(const QWidget* from, ToastKind kind, const QString& text) {
    if (ToastHost* host = ToastHost::of(from)) host->show_toast(kind, text);
}

void toast_when_up(QWidget* from, ToastKind kind, const QString& text) {
    // The kind and text are captured by value, so the caller's strings may be gone before the
    // toast shows.
    start_soon(from, [from, kind, text] { toast(from, kind, text); });
}

}  // namespace tarvintel_ui::components
