#include "pages/deferred_page.h"

namespace tarvintel_ui::pages {

DeferredPage::DeferredPage(PageBuild when, QWidget* parent) : QWidget(parent), when_(when) {}

void DeferredPage::build_when_due() {
    if (when_ == PageBuild::Now) ensure_built();
}

void DeferredPage::ensure_built() {
    if (built_) return;
    built_ = true;
    build();
}

// Building before the show lets the new widgets be shown with the page.
void DeferredPage::setVisible(bool visible) {
    if (visible) ensure_built();
    QWidget::setVisible(visible);
}

}  // namespace tarvintel_ui::pages
