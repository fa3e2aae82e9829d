#pragma once

#include <QFrame>
#include <QString>

class QAbstractButton;
class QLabel;

namespace tarvintel_ui::components {

// A danger-tinted bar: the triangle-alert icon, the message (12 px, taking
// the remaining width, wrapped) and an optional trailing widget, which stays
// visible at the right end however long the message is.
class ErrorBar : public QFrame {
    Q_OBJECT
public:
    // `trailing` (a button, a row of buttons, or null) becomes the bar's child.
    explicit ErrorBar(const QString& message, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    static ErrorBar* with_button(const QString& message, QAbstractButton* button, QWidget* parent = nullptr);

    void set_message(const QString& message);
    QString message() const;

private:
    QLabel* message_ = nullptr;
};

}  // namespace tarvintel_ui::components
