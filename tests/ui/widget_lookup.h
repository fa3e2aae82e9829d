#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>

// Looking up elements by id in UI tests. A lookup that finds nothing throws:
// GoogleTest reports the exception as the failure of the case, naming the
// element, and the executable goes on with its other cases instead of
// crashing on a null pointer.
namespace tarvintel_test {

class MissingElement : public std::runtime_error {
public:
    explicit MissingElement(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The child of `root` (a plain or owning pointer) whose objectName is `id`;
// with an empty id, the first child of type T.
template <class T = QWidget, class Root>
T* require(const Root& root, const QString& id = QString()) {
    const char* type = T::staticMetaObject.className();
    const QObject* object = std::to_address(root);
    if (object == nullptr) throw MissingElement(QStringLiteral("no window to look for %1 \"%2\" in").arg(type, id));
    T* found = object->template findChild<T*>(id);
    if (found == nullptr) throw MissingElement(QStringLiteral("no %1 \"%2\"").arg(type, id));
    return found;
}

template <class T = QWidget, class Root>
T* require(const Root& root, const char* id) {
    return require<T>(root, QString::fromUtf8(id));
}

// Whether `id` exists below `root` and is visible within `top`: what a wait
// for an element that is built on first need asks.
inline bool shown_in(const QObject* root, const QString& id, const QWidget* top) {
    const QWidget* widget = root == nullptr ? nullptr : root->findChild<QWidget*>(id);
    return widget != nullptr && widget->isVisibleTo(top);
}

}  // namespace tarvintel_test
