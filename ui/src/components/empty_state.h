#pragma once

#include <QString>
#include <QWidget>

namespace tarvintel_ui::components {

// Fills the free space of its parent with a centred column: the icon (when
// `icon` names one; empty for none) in the muted colour, the title (14 px)
// and the description (12 px, muted).
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& icon, const QString& title, const QString& description, QWidget* parent = nullptr);
};

}  // namespace tarvintel_ui::components
