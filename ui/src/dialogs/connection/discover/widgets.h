#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class QWidget;

// The pieces the discover dialog's tabs are built from.
namespace tarvintel_ui::dialogs::discover {

// The space between the blocks of a tab.
inline constexpr int kGap = 12;

QString count_of(size_t n);

// A wrapping plain-text line in the muted colour.
QLabel* muted_line(const QString& text, int px);

// A vertical layout on `owner` without margins.
QVBoxLayout* column(QWidget* owner, int spacing);

// Choices side by side on one track, the chosen one filled.
QTabBar* segmented(const char* id, const QStringList& labels);

// Busy: disabled and marked loading, so no click reaches the handler.
void set_busy(QPushButton* button, bool busy);

// A scrolling column of rows, at most `max_height` high.
QWidget* result_list(const char* id, const std::vector<QWidget*>& rows, int max_height);

// The empty state of a tab's results, its description on one line.
QWidget* empty_state(const QString& title, const QString& description);

// Puts `content` (or nothing) at the top of `area`, in place of what it
// holds.
void replace_content(QVBoxLayout* area, QWidget* content);

// A row holding `child` at its end.
QWidget* pushed_to_end(QWidget* child);

}  // namespace tarvintel_ui::dialogs::discover
