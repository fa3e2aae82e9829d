/*
 * Builds the page's icon buttons under one sizing rule: ExtraSmall gets a 12-pixel icon, text size
 * 11 and a fixed 24-pixel height, while Small gets 14 and 12 and keeps its natural height.
 */
#include "pages/devices/page_widgets.h"

#include <QPushButton>
#include <QStyle>

#include "components/busy_button.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::devices {

components::BusyButton* make_button(const QString& id, const QString& icon, const QString& label, ButtonSize size,
                                    QWidget* parent) {
    auto* button = new components::BusyButton(id, label, icon, parent);
    const int icon_px = size == ButtonSize::ExtraSmall ? 12 : 14;
    button->setIconSize(QSize(icon_px, icon_px));
    theme::set_text_size(button, size == ButtonSize::ExtraSmall ? 11 : 12);
    if (size == ButtonSize::ExtraSmall) button->setFixedHeight(24);
    return button;
}

}  // namespace tarvintel_ui::pages::devices
