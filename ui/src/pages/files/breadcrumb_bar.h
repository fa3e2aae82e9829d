#pragma once

#include <QScrollArea>
#include <QString>

#include <optional>
#include <string>

class QHBoxLayout;
class QPushButton;

namespace tarvintel_core::files {
struct Breadcrumb;
}

namespace tarvintel_ui::pages::files {

// The crumbs of a device path ("/", then one per segment), "/" between them;
// the current folder in the text colour, the others muted. Takes the free
// width of its row and clips what does not fit. Tab walks the crumbs in
// order, before the buttons beside the bar; the bar itself takes no focus.
class BreadcrumbBar : public QScrollArea {
    Q_OBJECT
public:
    explicit BreadcrumbBar(QWidget* parent = nullptr);

    // Rebuilds the crumbs when `path` differs from the one shown.
    void show_path(const std::string& path);

signals:
    void crumb_clicked(const std::string& path);

private:
    QPushButton* make_crumb(const tarvintel_core::files::Breadcrumb& crumb, size_t index);
    static void mark_current(QPushButton* crumb, bool current);
    // Removes every crumb but the root's.
    void clear_crumbs();

    QWidget* strip_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    QPushButton* root_ = nullptr;
    std::optional<std::string> shown_;
};

}  // namespace tarvintel_ui::pages::files
