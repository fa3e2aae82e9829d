/*
 * Implements the endpoint tab's device list on RowListView, with its own model and painting
 * delegate. show_devices clears the hover and resets the model; the reset then triggers a geometry
 * update so the size hints are re-read. Mouse moves track which enabled row button is under the
 * pointer and repaint only the rows that change. Clicks and keys reach activate, which emits
 * connect_requested only for enabled rows.
 */
#include "dialogs/connection/discover/api_list_view.h"

#include <QMouseEvent>

#include <algorithm>

#include "dialogs/connection/discover/api_list_model.h"
#include "dialogs/connection/discover/api_row_delegate.h"

namespace tarvintel_ui::dialogs::discover {

ApiListView::ApiListView(int max_height, QWidget* parent)
    : RowListView(QStringLiteral("discover-api-list"), parent),
      model_(new ApiListModel(this)),
      delegate_(new ApiRowDelegate(this)),
      max_height_(max_height) {
    // Model and delegate are children of the view, so they live exactly as long as it does.
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setMaximumHeight(max_height_);
    // Without this, the layout would keep the height computed for the previous row count.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
}

void ApiListView::show_devices(const std::vector<tarvintel_core::LanApiDevice>& devices) {
    // The hover is cleared first, because row numbers mean other devices after the reset.
    set_hovered(-1);
    model_->show(devices);
}

int ApiListView::rows_height() const {
    const int rows = model_->rowCount();
    if (rows == 0) return 0;
    // The gap below the last row is not needed; the count is capped first, so
    // a long list cannot overflow the product.
    const int shown = std::min(rows, max_height_ / ApiRowDelegate::kRowHeight + 1);
    return std::min(max_height_,
                    shown * (ApiRowDelegate::kRowHeight + ApiRowDelegate::kRowGap) - ApiRowDelegate::kRowGap);
}

QSize ApiListView::sizeHint() const { return {QListView::sizeHint().width(), rows_height()}; }

QSize ApiListView::minimumSizeHint() const {
    // Lets the tab shrink the list down to one row, or to zero when there are no rows.
    return {QListView::minimumSizeHint().width(), std::min(rows_height(), int{ApiRowDelegate::kRowHeight})};
}

QModelIndex ApiListView::target_at(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    // Rows whose button is disabled are never a target, so they get no hover or click.
    if (!index.isValid() || !index.data(ApiListModel::EnabledRole).toBool()) return {};
    // Only a position inside the row's button counts; the rest of the row returns an invalid
    // index.
    return ApiRowDelegate::button_rect(visualRect(index), font()).contains(position) ? index : QModelIndex();
}

void ApiListView::activate(const QModelIndex& index) {
    // Keyboard activation checks the enabled state too, since it does not pass through target_at.
    if (index.data(ApiListModel::EnabledRole).toBool()) emit connect_requested(index.row());
}

void ApiListView::mouseMoveEvent(QMouseEvent* event) {
    // An invalid index has row -1, which clears the hover.
    set_hovered(target_at(event->position().toPoint()).row());
    QListView::mouseMoveEvent(event);
}

void ApiListView::leaveEvent(QEvent* event) {
    set_hovered(-1);
    QListView::leaveEvent(event);
}

void ApiListView::set_hovered(int row) {
    if (row == hovered_) return;
    const int before = hovered_;
    hovered_ = row;
    delegate_->set_hovered_button(row);
    // Only the previous and the new row are repainted. -1 and rows past the model's end are
    // skipped.
    for (int changed : {before, row}) {
        if (changed >= 0 && changed < model_->rowCount()) viewport()->update(visualRect(model_->index(changed)));
    }
}

}  // namespace tarvintel_ui::dialogs::discover
