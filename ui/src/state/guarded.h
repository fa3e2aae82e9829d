#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

// How views connect their listeners, and guarded(). A button, tab bar or
// row of a view reaches the view through a connection whose context is the
// view itself, so a view that has been destroyed (a closed dialog's body)
// gets nothing and nothing is reported:
//
//   connect(refresh_, &QPushButton::clicked, this, [this] { reload(); });
//
// A listener that stands for one item copies the item's value when the row
// is built, so a click acts on what was shown, not on what the view holds
// by then:
//
//   connect(detail, &QPushButton::clicked, this, [this, package = app.package] { open_detail(package); });
//
// The body either calls one handler of the view, or changes one field and
// calls refresh(); decisions stay in the handlers.
//
// Callbacks that leave the view, to a confirmation or to another dialog, are
// wrapped with guarded(), which holds the view weakly and skips the body when
// the view is gone:
//
//   dialogs::confirm_kill_process(this, name, pid, guarded(this, [this, pid](QWidget*) { kill_selected(pid); }));
namespace tarvintel_ui {

template <class View, class Body>
auto guarded(View* view, Body body) {
    static_assert(std::is_base_of_v<QObject, View>, "the view must be a QObject");
    return [view = QPointer<View>(view), body = std::move(body)](auto&&... args) mutable {
        if (view) body(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace tarvintel_ui
