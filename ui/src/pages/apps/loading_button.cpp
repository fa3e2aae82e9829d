/*
 * Keeps the button's own icon and swaps in the loader icon while loading.
 */
#include "pages/apps/loading_button.h"

#include "icons.h"

namespace tarvintel_ui::pages::apps {

LoadingButton::LoadingButton(const QString& id, const QString& label, const QString& icon, QWidget* parent)
    : QPushButton(label, parent), icon_(icon) {
    setObjectName(id);
    if (!icon_.isEmpty()) setIcon(icons::icon(icon_));
}

void LoadingButton::set_state(bool disabled, bool loading) {
    // The icon and the "loading" style property change only on a real transition, so repeated
    // calls with the same state leave them alone.
    if (loading != loading_) {
        loading_ = loading;
        setProperty("loading", loading);
        if (loading) {
            setIcon(icons::icon(QStringLiteral("loader")));
        } else if (!icon_.isEmpty()) {
            setIcon(icons::icon(icon_));
        } else {
            setIcon(QIcon());
        }
    }
    setEnabled(!disabled && !loading);
}

}  // namespace tarvintel_ui::pages::apps
