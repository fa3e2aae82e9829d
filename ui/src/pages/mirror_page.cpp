/*
 * Makes the mirroring page a titled placeholder with the frame icon that holds the app state.
 */
#include "pages/mirror_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::mirror {

MirrorPage::MirrorPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("投屏"), QStringLiteral("frame"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::mirror
