#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

#include "pages/terminal/output_line.h"
#include "pages/terminal/terminal_tab.h"

namespace tarvintel_ui::pages::terminal {

// The rows of the output area: the active tab's complete lines, then its
// partial line when it is not empty, or the hint alone while the tab has no
// output. show() applies a new snapshot as row insertions and removals at
// the ends, so a steady stream costs only the rows that changed. A row holds
// at most kMaxRowChars of its line and "…" after a cut: more than the widest
// window shows, as the view neither wraps nor scrolls sideways.
class OutputModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kLineKindRole = Qt::UserRole + 1;
    static constexpr qsizetype kMaxRowChars = 2000;

    explicit OutputModel(QObject* parent = nullptr);

    // `source` tells tabs apart: a different one replaces every row.
    void show(const void* source, const OutputSnapshot& snapshot);
    // How far the rows reach into `source`'s output; none for another source.
    std::optional<OutputPosition> position_for(const void* source) const;
    // The rows of a tab with no output.
    void show_empty();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString row_text(int row) const;
    LineKind row_kind(int row) const;

private:
    struct Row {
        QString text;
        LineKind kind;
    };
    struct Tail {
        QString text;
        LineKind kind;
        bool operator==(const Tail&) const = default;
    };

    void replace_all(const OutputSnapshot& snapshot);
    void drop_front(size_t count);
    void append_lines(const std::vector<std::string>& lines, size_t from);
    void set_tail(std::optional<Tail> tail);
    static std::optional<Tail> tail_for(const OutputSnapshot& snapshot);
    static Row make_row(const std::string& line);

    std::deque<Row> rows_;  // the complete lines
    std::optional<Tail> tail_;
    const void* source_ = nullptr;
    uint64_t clear_count_ = 0;
    uint64_t first_line_ = 0;
};

}  // namespace tarvintel_ui::pages::terminal
