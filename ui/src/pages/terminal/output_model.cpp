/*
 * Keeps a Qt list model of output rows in step with a tab's snapshots. show() compares the
 * snapshot's stream identity (source pointer and clear count) and its line range with the rows
 * held. It then either resets everything, or drops rows at the front, appends new ones at the back
 * and updates the single tail row. position_for() reports where the rows end, so a caller can ask
 * its tab for only the newer lines; first_line_ and clear_count_ are the state both sides share.
 * Each row's text is converted once, cut to kMaxRowChars.
 */
#include "pages/terminal/output_model.h"

#include "base/text.h"

namespace tarvintel_ui::pages::terminal {
namespace {

// A UTF-16 code unit takes at most three bytes of UTF-8.
constexpr size_t kMaxUtf8BytesPerUnit = 3;

const QString& hint_text() {
    static const QString text = QStringLiteral("输入命令并回车执行");
    return text;
}

// The beginning of a line that a row shows, converted without the rest.
QString row_text_of(std::string_view line) {
    // A UTF-16 unit never needs more than three bytes, so a line of at most kMaxRowChars units
    // fits in this prefix whole; only longer lines are converted in part.
    const std::string_view head =
        tarvintel_core::text::utf8_prefix(line, static_cast<size_t>(OutputModel::kMaxRowChars) * kMaxUtf8BytesPerUnit);
    QString text = QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()));
    if (head.size() == line.size() && text.size() <= OutputModel::kMaxRowChars) return text;
    // Cut to one unit under the limit and add "…": a 5000-character ASCII line becomes a 6000-byte
    // prefix, then 1999 characters plus "…", 2000 units in all.
    qsizetype kept = std::min(text.size(), OutputModel::kMaxRowChars - 1);
    // Steps back so a surrogate pair is not split, which would leave a lone high surrogate before
    // the "…".
    if (kept > 0 && text[kept - 1].isHighSurrogate()) --kept;
    text.truncate(kept);
    return text + QStringLiteral("…");
}

}  // namespace

// The hint is the only row until the first snapshot arrives.
OutputModel::OutputModel(QObject* parent) : QAbstractListModel(parent) { tail_ = Tail{hint_text(), LineKind::Hint}; }

int OutputModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(rows_.size()) + (tail_ ? 1 : 0);
}

QString OutputModel::row_text(int row) const {
    if (row >= 0 && static_cast<size_t>(row) < rows_.size()) return rows_[static_cast<size_t>(row)].text;
    return tail_ ? tail_->text : QString();
}

LineKind OutputModel::row_kind(int row) const {
    if (row >= 0 && static_cast<size_t>(row) < rows_.size()) return rows_[static_cast<size_t>(row)].kind;
    return tail_ ? tail_->kind : LineKind::Default;
}

QVariant OutputModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) {
        const QString text = row_text(index.row());
        // An empty line keeps its height as a single blank.
        return text.isEmpty() ? QStringLiteral(" ") : text;
    }
    if (role == kLineKindRole) return static_cast<int>(row_kind(index.row()));
    return {};
}

OutputModel::Row OutputModel::make_row(const std::string& line) { return Row{row_text_of(line), classify_line(line)}; }

std::optional<OutputModel::Tail> OutputModel::tail_for(const OutputSnapshot& snapshot) {
    // A non-empty partial line wins over the hint; the hint shows only when there is neither a
    // partial line nor any held line.
    if (!snapshot.partial_line.empty()) return Tail{row_text_of(snapshot.partial_line), LineKind::Partial};
    if (!snapshot.holds_lines()) return Tail{hint_text(), LineKind::Hint};
    return std::nullopt;
}

void OutputModel::show_empty() { show(nullptr, OutputSnapshot{}); }

std::optional<OutputPosition> OutputModel::position_for(const void* source) const {
    if (source == nullptr || source != source_) return std::nullopt;
    return OutputPosition{clear_count_, first_line_ + rows_.size()};
}

// A snapshot of only the newest lines starts where the rows end: it was asked
// for with position_for.
void OutputModel::show(const void* source, const OutputSnapshot& snapshot) {
    const uint64_t old_end = first_line_ + rows_.size();
    const uint64_t new_end = snapshot.first_line + snapshot.lines.size();
    const uint64_t first_held = snapshot.first_held();
    const bool same_stream = source == source_ && snapshot.clear_count == clear_count_;
    // Any gap, shrink or earlier start means the rows cannot be patched at the ends.
    if (!same_stream || snapshot.first_line > old_end || new_end < old_end || first_held < first_line_) {
        // The source is stored before replace_all so later position_for calls match this tab.
        source_ = source;
        replace_all(snapshot);
        return;
    }
    drop_front(static_cast<size_t>(first_held - first_line_));
    // Lines below old_end are already rows; starting at old_end - snapshot.first_line skips them.
    append_lines(snapshot.lines, static_cast<size_t>(old_end - snapshot.first_line));
    set_tail(tail_for(snapshot));
}

void OutputModel::replace_all(const OutputSnapshot& snapshot) {
    // A reset makes views forget every row, the tail included.
    beginResetModel();
    rows_.clear();
    for (const std::string& line : snapshot.lines) rows_.push_back(make_row(line));
    tail_ = tail_for(snapshot);
    clear_count_ = snapshot.clear_count;
    first_line_ = snapshot.first_line;
    endResetModel();
}

void OutputModel::drop_front(size_t count) {
    if (count == 0) return;
    beginRemoveRows({}, 0, static_cast<int>(count) - 1);
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
    // first_line_ moves with the removed rows, so position_for still points just past the last
    // row.
    first_line_ += count;
    endRemoveRows();
}

void OutputModel::append_lines(const std::vector<std::string>& lines, size_t from) {
    if (from >= lines.size()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size() - from) - 1);
    for (size_t i = from; i < lines.size(); ++i) rows_.push_back(make_row(lines[i]));
    endInsertRows();
}

void OutputModel::set_tail(std::optional<Tail> tail) {
    // Equal tails, including two absent ones, change nothing, so a steady tail emits no signal.
    if (tail == tail_) return;
    const int row = static_cast<int>(rows_.size());
    if (tail_ && tail) {
        tail_ = std::move(tail);
        emit dataChanged(index(row), index(row));
    } else if (tail_) {
        beginRemoveRows({}, row, row);
        tail_.reset();
        endRemoveRows();
    } else {
        beginInsertRows({}, row, row);
        tail_ = std::move(tail);
        endInsertRows();
    }
}

}  // namespace tarvintel_ui::pages::terminal
