#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "net/discovery.h"

class QWidget;

// One row of the connect dialog's list of discovered wireless-debugging
// services: what it shows and the click that fills the form or pairs.
namespace tarvintel_ui::dialogs {

struct DiscoveredRow {
    QString target;  // the address, else the host name
    uint16_t port = 0;
    bool pairing = false;
    QString label;  // "TARGET:PORT  [badge]"
    QString hint;   // "点击配对" or "点击填入"
    QString id;     // "disc-TARGET:PORT"

    bool operator==(const DiscoveredRow&) const = default;
};

// The row of a service, or none for a service of another kind or without a
// usable target (an empty address does not fall back to the host name).
std::optional<DiscoveredRow> discovered_row(const tarvintel_core::DiscoveredService& service);

// The clickable row widget; `on_click` runs on a left click anywhere in it.
QWidget* discovered_row_widget(const DiscoveredRow& row, std::function<void()> on_click);

}  // namespace tarvintel_ui::dialogs
