#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>
#include <vector>

#include "dialogs/connection/discover/connect.h"
#include "dialogs/connection/mdns/discovery.h"
#include "net/discovery.h"

class QPushButton;
class QVBoxLayout;

namespace tarvintel_ui::dialogs::discover {

// The "mDNS 发现" tab of the discover dialog: the browse for wireless
// debugging services, which runs from its start until the dialog closes,
// and a row per service found.
class MdnsPanel : public QWidget {
    Q_OBJECT
public:
    explicit MdnsPanel(ConnectRequest on_connect, QWidget* parent = nullptr);

    void start_mdns();

    // Writes the state into the widgets, the rows disabled while
    // `connecting`. The results take the room below the fields, so the
    // fields stay where they are whatever arrives.
    void refresh(bool connecting);

signals:
    // The browse started, or found more: the dialog redraws.
    void changed();
    // The browse could not start; `message` is the dialog's status line.
    void start_failed(const QString& message);

private:
    void build_ui();
    QWidget* results_view(const std::vector<tarvintel_core::DiscoveredService>& services, bool connecting);

    ConnectRequest on_connect_;
    mdns::MdnsDiscovery mdns_;

    QPushButton* mdns_start_ = nullptr;
    QVBoxLayout* mdns_area_ = nullptr;

    // What the result area shows now, so a redraw rebuilds it only when that
    // changes (a rebuilt button would lose a click in progress).
    using Shown = std::tuple<bool, std::vector<tarvintel_core::DiscoveredService>, bool>;
    std::optional<Shown> shown_;
};

}  // namespace tarvintel_ui::dialogs::discover
