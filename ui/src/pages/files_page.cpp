/*
 * Builds the files page as a 文件 placeholder with the folder icon, keeping the app state.
 */
#include "pages/files_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::files {

FilesPage::FilesPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("文件"), QStringLiteral("folder"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::files
