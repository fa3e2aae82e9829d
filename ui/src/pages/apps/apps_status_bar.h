#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QProgressBar;

namespace tarvintel_ui::components {
class ElidedLabel;
}
namespace tarvintel_ui::dialogs {
class OutputButton;
}

namespace tarvintel_ui::pages::apps {

// What the apps page's status bar shows: whether an operation runs, the
// line saying what runs or how the last run ended (in the error colour when
// it failed), and the output kept for "查看输出".
struct OpStatus {
    bool busy = false;
    std::optional<QString> text;
    bool failed = false;
    std::optional<std::pair<QString, QString>> output;  // title, text

    void set(QString line, bool is_failure = false) {
        text = std::move(line);
        failed = is_failure;
    }
};

// The bar under the apps page's top bar: a progress bar while an operation
// runs, its status line and the "查看输出" button; hidden with nothing to show.
class AppsStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit AppsStatusBar(QWidget* parent = nullptr);

    void show_status(const OpStatus& status);

private:
    QWidget* progress_box_ = nullptr;
    QProgressBar* progress_ = nullptr;
    components::ElidedLabel* status_label_ = nullptr;
    dialogs::OutputButton* output_button_ = nullptr;
};

}  // namespace tarvintel_ui::pages::apps
