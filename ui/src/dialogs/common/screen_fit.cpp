#include "dialogs/common/screen_fit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "theme/focus_ring.h"

namespace tarvintel_ui::dialogs {
namespace {

// A title bar and borders, which the window manager adds around a dialog.
constexpr QSize kFrameAllowance(16, 40);

// Prefers its content's whole height (a plain scroll area stops at a few
// hundred pixels) and gives way down to a few lines of it.
class ScrollingBody : public QScrollArea {
public:
    explicit ScrollingBody(QWidget* body) {
        setObjectName(QStringLiteral("dialog-scroll"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside
        // Room for the focus ring of a control at the body's edge: the viewport clips.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        const int ring = theme::kFocusRingOutset;
        layout->setContentsMargins(ring, ring, ring, ring);
        layout->addWidget(body);
        setWidget(holder);
    }

    QSize sizeHint() const override {
        const QSize content = widget()->sizeHint();
        return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
    }
    QSize minimumSizeHint() const override {
        const QSize content = widget()->minimumSizeHint();
        return {content.width() + verticalScrollBar()->sizeHint().width(), std::min(content.height(), 120)};
    }
};

}  // namespace

QSize dialog_room(const QWidget* from) {
    const QScreen* screen =
        from != nullptr && from->screen() != nullptr ? from->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().size() - kFrameAllowance;
}

int body_room(const QWidget* from) { return dialog_room(from).height() - 2 * kViewDialogMargin; }

QWidget* scrolled_if_taller(QWidget* body, int height) {
    if (body->minimumSizeHint().height() <= height) return body;
    return new ScrollingBody(body);
}

// As high as its content asks for, as Qt's adjustSize() measures it, up to
// the room (adjustSize() itself stops at two thirds of the screen).
void keep_in_screen(QDialog* dialog, const QWidget* from) {
    const QSize room = dialog_room(from).expandedTo(dialog->minimumSize());
    dialog->setMaximumHeight(std::min(dialog->maximumHeight(), room.height()));
    dialog->adjustSize();
    const QSize hint = dialog->sizeHint();
    const QLayout* layout = dialog->layout();
    const int wanted =
        layout != nullptr && layout->hasHeightForWidth() ? layout->totalHeightForWidth(hint.width()) : hint.height();
    dialog->resize(dialog->width(),
                   std::clamp(std::max(wanted, dialog->height()), dialog->minimumHeight(), room.height()));
}

}  // namespace tarvintel_ui::dialogs
