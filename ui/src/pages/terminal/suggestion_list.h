#pragma once

#include <QScrollArea>

#include <vector>

#include "completion/library.h"

class QVBoxLayout;

namespace tarvintel_ui::pages::terminal {

// The completion offers under the output ("terminal-suggestions"): one row
// per offer ("terminal-suggestion:" + index) with its text and description,
// at most 180 px high and scrolling beyond. Hidden while there is none.
class SuggestionList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 180;

    explicit SuggestionList(QWidget* parent = nullptr);

    void show_suggestions(const std::vector<tarvintel_core::specs::CompletionSuggestion>& suggestions);

    // As high as the rows, up to kMaxHeight.
    QSize sizeHint() const override;

signals:
    void accept_requested(int index);

private:
    void clear_rows();

    QVBoxLayout* rows_ = nullptr;
    std::vector<tarvintel_core::specs::CompletionSuggestion> shown_;
};

}  // namespace tarvintel_ui::pages::terminal
