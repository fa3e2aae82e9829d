#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tarvintel_ui::pages::terminal {

// The row above the output: clear, copy, paste, interrupt, then the font
// size with its two steps. Only paste and interrupt are ever disabled (for a
// tab whose shell has ended).
class TerminalToolbar : public QWidget {
    Q_OBJECT
public:
    explicit TerminalToolbar(QWidget* parent = nullptr);

    // Shows the size as a whole number (the fraction dropped).
    void show_font_size(float px);
    // Paste and interrupt write into the shell: off once it has ended.
    void set_input_enabled(bool enabled);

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

    QPushButton* paste_ = nullptr;
    QPushButton* interrupt_ = nullptr;
    QLabel* font_size_ = nullptr;
};

}  // namespace tarvintel_ui::pages::terminal
