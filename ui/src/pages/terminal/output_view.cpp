#include "pages/terminal/output_view.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>

#include "pages/terminal/output_model.h"
#include "theme/terminal_colors.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::terminal {
namespace {

namespace colors = theme::terminal_colors;

QColor colour_of(LineKind kind) {
    switch (kind) {
    case LineKind::Echo: return theme::to_qcolor(colors::kEcho);
    case LineKind::Rule: return theme::with_alpha(colors::kText, colors::kDimAlpha);
    case LineKind::Hint: return theme::to_qcolor(colors::kHint);
    case LineKind::Default:
    case LineKind::Partial: break;
    }
    return theme::to_qcolor(colors::kText);
}

// Characters per digit's width: room for characters narrower than a digit
// when the font falls back to a proportional one, and for marks that take no
// width of their own (an accent written after its letter).
constexpr int kUnitsPerColumn = 3;
constexpr int kSpareUnits = 8;

// The beginning of `text` that can reach across `width` pixels: the rest
// would be clipped at the row's right edge, and laying it out at every paint
// is what makes a long line slow.
QString visible_part(const QString& text, const QFontMetrics& metrics, int width) {
    if (width <= 0) return text;
    const int column = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    qsizetype units = static_cast<qsizetype>(width / column + 1) * kUnitsPerColumn + kSpareUnits;
    if (text.size() <= units) return text;
    if (text[units - 1].isHighSurrogate()) --units;
    return text.left(units);
}

class OutputDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto kind = static_cast<LineKind>(index.data(OutputModel::kLineKindRole).toInt());
        option->palette.setColor(QPalette::Text, colour_of(kind));
        option->font.setBold(kind == LineKind::Echo);
        option->textElideMode = Qt::ElideNone;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option->features &= ~QStyleOptionViewItem::WrapText;
        option->text = visible_part(option->text, QFontMetrics(option->font), option->rect.width());
    }
};

QString view_style() {
    return QStringLiteral("QTableView { background: %1; border: none; padding: 12px; }")
        .arg(theme::to_qcolor(colors::kBackground).name(QColor::HexRgb));
}

}  // namespace

OutputView::OutputView(OutputModel* model, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("terminal-output"));
    setModel(model);
    setItemDelegate(new OutputDelegate(this));
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(view_style());
    set_font_px(13.0f);
}

void OutputView::set_font_px(float px) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    setFont(font);
    const int row_height = std::max(1, static_cast<int>(std::lround(px * 1.4f)));
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(row_height);
}

void OutputView::request_scroll_to_bottom() {
    scroll_pending_ = true;
    updateGeometries();
}

void OutputView::updateGeometries() {
    QTableView::updateGeometries();
    if (!scroll_pending_) return;
    scrollToBottom();
    if (isVisible()) scroll_pending_ = false;
}

}  // namespace tarvintel_ui::pages::terminal
