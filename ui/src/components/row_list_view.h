#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace tarvintel_ui::components {

// The look every list of painted rows shares: named `object_name`, no frame,
// no selection or editing, pixel scrolling without a horizontal bar, a
// viewport that fills no background, and the delegate ringing the current row.
void set_up_row_list(QListView* view, const QString& object_name);

// A list of painted rows on a transparent background that acts on a click (a
// press and a release on the same target) or on Enter or Space on the current
// row.
class RowListView : public QListView {
public:
    explicit RowListView(const QString& object_name, QWidget* parent = nullptr);

protected:
    // The row a press at `position` aims at: by default the row under it.
    virtual QModelIndex target_at(const QPoint& position) const;
    // What a click or Enter/Space on `index` (never invalid) does.
    virtual void activate(const QModelIndex& index) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void activate_valid(const QModelIndex& index);

    QPersistentModelIndex pressed_;
};

}  // namespace tarvintel_ui::components
