/*
 * A placeholder about page that passes "关于" and "info" to PagePlaceholder and adds nothing else.
 */
#include "pages/about_page.h"


namespace tarvintel_ui::pages::about {

AboutPage::AboutPage(QWidget* parent) : PagePlaceholder(QStringLiteral("关于"), QStringLiteral("info"), parent) {}

}  // namespace tarvintel_ui::pages::about
