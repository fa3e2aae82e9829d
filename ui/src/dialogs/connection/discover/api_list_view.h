#pragma once

#include <vector>

#include "components/row_list_view.h"

#include "net/lan_devices.h"

namespace tarvintel_ui::dialogs::discover {

class ApiListModel;
class ApiRowDelegate;

// The endpoint tab's list ("discover-api-list"): one painted row per
// device, as high as its rows up to `max_height` and scrolling beyond; where
// the tab has less room it gives way down to one row. A click on a row's
// "连接" (a press and a release on it) reports connect_requested with the
// row; from the keyboard the arrows move over the rows and Enter or Space
// presses the current row's button.
class ApiListView : public components::RowListView {
    Q_OBJECT
public:
    explicit ApiListView(int max_height, QWidget* parent = nullptr);

    void show_devices(const std::vector<tarvintel_core::LanApiDevice>& devices);
    ApiListModel* list_model() const { return model_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void connect_requested(int row);

protected:
    // The row whose enabled button is under `position`, or an invalid index.
    QModelIndex target_at(const QPoint& position) const override;
    void activate(const QModelIndex& index) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rows_height() const;
    void set_hovered(int row);

    ApiListModel* model_ = nullptr;
    ApiRowDelegate* delegate_ = nullptr;
    int max_height_ = 0;
    int hovered_ = -1;
};

}  // namespace tarvintel_ui::dialogs::discover
