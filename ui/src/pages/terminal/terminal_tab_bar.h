#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QTabBar;

namespace tarvintel_ui::pages::terminal {

// The row of terminal tabs ("terminal-tabs"), each with its close box
// ("terminal-tab-close:" + index), and the new-tab button after them
// ("terminal-new-tab").
class TerminalTabBar : public QWidget {
    Q_OBJECT
public:
    explicit TerminalTabBar(QWidget* parent = nullptr);

    // Shows these tabs with `active` selected (none when there are no tabs).
    void show_tabs(const QStringList& titles, int active);

    QTabBar* tabs() const { return tabs_; }

signals:
    void select_requested(int index);
    void close_requested(int index);
    void new_tab_requested();

private:
    void rebuild(const QStringList& titles);

    QTabBar* tabs_ = nullptr;
    QPushButton* new_tab_ = nullptr;
    QStringList titles_;
};

}  // namespace tarvintel_ui::pages::terminal
