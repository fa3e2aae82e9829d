#pragma once

#include <QString>
#include <QWidget>

namespace tarvintel_ui::components {

// A turning arc in the accent colour; turns only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int timer_id_ = 0;
    int angle_ = 0;
};

// Fills the free space of its parent: a spinner above a muted 12 px label,
// centred both ways.
class Loading : public QWidget {
    Q_OBJECT
public:
    explicit Loading(const QString& label, QWidget* parent = nullptr);
};

}  // namespace tarvintel_ui::components
