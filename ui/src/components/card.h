#pragma once

#include <QFrame>
#include <QString>

#include <cstdint>
#include <optional>

class QLabel;

namespace tarvintel_ui::components {
class ElidedLabel;
}

namespace tarvintel_ui::components::card {

// A card: card surface, 1 px border, large radius and a faint accent shadow.
// Its content goes in its layout, built as a child of the card: a widget built
// elsewhere and moved in is styled again, with all its children.
QFrame* container(QWidget* parent);

// Colour pair of a metric card: 0 follows the accent (read when painting, so
// a new skin shows at once), 1 green, 2 orange, 3 red, 4 violet.
enum class Tone : uint8_t { Accent = 0, Green = 1, Orange = 2, Red = 3, Violet = 4 };

// A gradient tile with a title (12 px), a value (22 px) and, only when one is
// given, a detail line (11 px), all white. Grows with its row.
class MetricCard : public QFrame {
    Q_OBJECT
public:
    MetricCard(const QString& title, const QString& value, const std::optional<QString>& detail, Tone tone,
               QWidget* parent = nullptr);

    void set_value(const QString& value);
    // A detail of none removes the third line.
    void set_detail(const std::optional<QString>& detail);
    Tone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_ = nullptr;
    ElidedLabel* detail_ = nullptr;
    Tone tone_;
};

MetricCard* metric_card(const QString& title, const QString& value, const std::optional<QString>& detail, Tone tone,
                        QWidget* parent = nullptr);

}  // namespace tarvintel_ui::components::card
