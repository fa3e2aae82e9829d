#pragma once

#include <QSize>

class QDialog;
class QWidget;

// Dialogs stay inside the screen: on a small or highly scaled screen a
// dialog opens no larger than the screen's free area, its flexible parts
// (a preview, a list) give way first, and a body that still needs more
// height scrolls.
namespace tarvintel_ui::dialogs {

// The most a dialog over the window of `from` may take: the available area
// of its screen, less what a window frame adds around the dialog.
QSize dialog_room(const QWidget* from);

// The margins of a view dialog around its body.
inline constexpr int kViewDialogMargin = 16;

// The most height the body of a view dialog over `from` may take: the room
// less the dialog's margins. A body that grows after it opened (rows that
// arrive) keeps its least height within it.
int body_room(const QWidget* from);

// `body` itself when it fits in `height`, else a scroll area holding it
// (its width kept, its height scrolling).
QWidget* scrolled_if_taller(QWidget* body, int height);

// Bounds `dialog` by dialog_room(`from`) and shrinks it into it when larger.
void keep_in_screen(QDialog* dialog, const QWidget* from);

}  // namespace tarvintel_ui::dialogs
