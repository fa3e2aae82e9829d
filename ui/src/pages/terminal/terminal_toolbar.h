#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tarvintel_ui::pages::terminal {

// The row above the output: clear, copy, paste, interrupt, then the font
// size with its two steps. No control is ever disabled.
class TerminalToolbar : public QWidget {
    Q_OBJECT
public:
    explicit TerminalToolbar(QWidget* parent = nullptr);

    // Shows the size as a whole number (the fraction dropped).
    void show_font_size(float px);

signals:
    void clear_requested();
    void copy_requested();
    void paste_requested();
    void interrupt_requested();
    void font_decrease_requested();
    void font_increase_requested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* add_button(const char* id, const QString& icon, const QString& label, const QString& tooltip);

    QLabel* font_size_ = nullptr;
};

}  // namespace tarvintel_ui::pages::terminal
