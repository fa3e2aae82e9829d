#pragma once

#include <QScrollArea>
#include <QString>

#include <optional>
#include <string>

class QHBoxLayout;

namespace tarvintel_ui::pages::files {

// The crumbs of a device path ("/", then one per segment), "/" between them;
// the current folder in the text colour, the others muted. Takes the free
// width of its row and clips what does not fit.
class BreadcrumbBar : public QScrollArea {
    Q_OBJECT
public:
    explicit BreadcrumbBar(QWidget* parent = nullptr);

    // Rebuilds the crumbs when `path` differs from the one shown.
    void show_path(const std::string& path);

signals:
    void crumb_clicked(const std::string& path);

private:
    void clear_crumbs();

    QWidget* strip_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    std::optional<std::string> shown_;
};

}  // namespace tarvintel_ui::pages::files
