#pragma once

#include <QString>

class QWidget;
class QPushButton;

namespace tarvintel_ui::components {
class BusyButton;
}

// Small widgets shared by the devices page's list and preview panel.
namespace tarvintel_ui::pages::devices {

enum class ButtonSize { ExtraSmall, Small };

// A button with an icon (by name) and a label (empty for an icon-only one).
components::BusyButton* make_button(const QString& id, const QString& icon, const QString& label, ButtonSize size,
                                    QWidget* parent = nullptr);

}  // namespace tarvintel_ui::pages::devices
