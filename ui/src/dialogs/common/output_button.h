#pragma once

#include <QPushButton>
#include <QString>

namespace tarvintel_ui::dialogs {

// A "查看输出" button: holds a copy of the title and text of a view's last
// command output, set when the view shows it, and opens them in the output
// dialog when clicked, so the dialog shows what the view showed.
class OutputButton : public QPushButton {
    Q_OBJECT
public:
    // `id` is the element id, such as "proc-view-output".
    explicit OutputButton(const QString& id, QWidget* parent = nullptr);

    void set_output(const QString& title, const QString& text);
    const QString& output_title() const { return title_; }
    const QString& output_text() const { return text_; }

private:
    QString title_;
    QString text_;
};

}  // namespace tarvintel_ui::dialogs
