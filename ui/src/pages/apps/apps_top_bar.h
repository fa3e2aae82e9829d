#pragma once

#include <QString>
#include <QWidget>

#include "pages/apps/app_row.h"

class QLabel;
class QLineEdit;
class QTabBar;

namespace tarvintel_ui::components {
class BusyButton;
class ElidedLabel;
}  // namespace tarvintel_ui::components

namespace tarvintel_ui::pages::apps {

// What the top bar shows; built by the page from its state and AppState.
struct TopBarState {
    QString count_text;  // empty: no count is shown
    QString agent_text;
    bool agent_running = false;  // the agent text in the accent colour
    AppFilter filter = AppFilter::User;
    bool enable_disabled = false;
    bool enable_loading = false;
    QString enable_tooltip;  // why the button is disabled for good, if it is
    bool disable_disabled = true;
    bool refresh_loading = false;
    bool install_disabled = true;
    bool install_loading = false;
};

// The 48 px bar of the apps page: title, count, filter tabs, agent state,
// search box and the four page buttons.
class AppsTopBar : public QWidget {
    Q_OBJECT
public:
    explicit AppsTopBar(QWidget* parent = nullptr);

    void show_state(const TopBarState& state);

signals:
    void filter_selected(int index);
    void query_edited(const QString& text);
    void enable_agent_clicked();
    void disable_agent_clicked();
    void refresh_clicked();
    void install_clicked();

private:
    void build_ui();
    void connect_signals();

    components::ElidedLabel* count_ = nullptr;
    QTabBar* tabs_ = nullptr;
    components::ElidedLabel* agent_ = nullptr;
    QLineEdit* search_ = nullptr;
    components::BusyButton* enable_ = nullptr;
    components::BusyButton* disable_ = nullptr;
    components::BusyButton* refresh_ = nullptr;
    components::BusyButton* install_ = nullptr;
};

}  // namespace tarvintel_ui::pages::apps
