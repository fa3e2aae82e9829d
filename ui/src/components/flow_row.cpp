/*
 * A layout that places items left to right on right-aligned lines, starting a new line when the
 * next item would pass the width. arrange does both jobs: with apply false it only measures the
 * height for heightForWidth, and with apply true it also sets each item's geometry. Empty items
 * are skipped in every measure.
 */
#include "components/flow_row.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace tarvintel_ui::components {

FlowRow::FlowRow(QWidget* parent, int spacing) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

// The layout owns its items, so it deletes each one it takes out.
FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addItem(QLayoutItem* item) { items_.append(item); }
int FlowRow::count() const { return static_cast<int>(items_.size()); }
QLayoutItem* FlowRow::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}
QLayoutItem* FlowRow::takeAt(int index) { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }
Qt::Orientations FlowRow::expandingDirections() const { return {}; }
bool FlowRow::hasHeightForWidth() const { return true; }
int FlowRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// As wide as its widest item: narrower than that something would be cut.
QSize FlowRow::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Everything on one line.
QSize FlowRow::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowRow::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Starts with one empty line, so lines.back() exists for the first item.
    std::vector<std::vector<QLayoutItem*>> lines(1);
    int line_width = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const int width = item->sizeHint().width();
        const int needed = line_width == 0 ? width : line_width + spacing() + width;
        // Only a line that already holds something is broken, so the first item of a line stays
        // there even when it is wider than the area.
        if (line_width > 0 && needed > area.width()) {
            lines.emplace_back();
            line_width = width;
        } else {
            line_width = needed;
        }
        lines.back().push_back(item);
    }
    int y = area.top();
    for (const auto& line : lines) {
        if (line.empty()) continue;
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : line) {
            width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        // Each line is right-aligned: it starts where its total width would end at the right edge.
        // For example, area right 299 and line width 120 give x = 180.
        int x = area.right() + 1 - width;
        for (QLayoutItem* item : line) {
            const QSize hint = item->sizeHint();
            // Items shorter than the line are centred vertically in it.
            if (apply) item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
            x += hint.width() + spacing();
        }
        y += height + spacing();
    }
    const QMargins m = contentsMargins();
    // The spacing added after the last line is taken back; with no lines y never moved, so the
    // height is zero.
    const int used = y == area.top() ? 0 : y - spacing() - area.top();
    return used + m.top() + m.bottom();
}

}  // namespace tarvintel_ui::components
