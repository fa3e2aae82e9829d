/*
 * Builds the terminal page as a placeholder page with its label and icon, and keeps a reference to
 * the shared application state.
 */
#include "pages/terminal_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::terminal {

TerminalPage::TerminalPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("终端"), QStringLiteral("square-terminal"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::terminal
