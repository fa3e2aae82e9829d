#pragma once

class QWidget;

namespace tarvintel_ui::pages::apps {

// A 1 px line across its row in the theme's border colour.
QWidget* separator(QWidget* parent);

}  // namespace tarvintel_ui::pages::apps
