#pragma once

#include "components/list_row_delegate.h"

namespace tarvintel_ui::pages::files {

// Draws the name cell as usual and, for a symbolic link, "→ target" after
// the name in the muted colour.
class NameDelegate : public components::ListRowDelegate {
    Q_OBJECT
public:
    using components::ListRowDelegate::ListRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tarvintel_ui::pages::files
