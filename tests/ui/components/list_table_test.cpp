#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "components/list_table.h"
#include "theme/theme.h"

using namespace tarvintel_ui;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

namespace {

// Three rows; the model tints the middle one as the pages tint their
// selected row.
class TintedRows : public QStandardItemModel {
public:
    TintedRows() : QStandardItemModel(3, 2) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) setItem(row, column, new QStandardItem(QStringLiteral("名")));
        }
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && index.row() == 1) return theme::colour(&theme::Palette::accent, 0.15f);
        if (role == Qt::ForegroundRole) return theme::colour(&theme::Palette::foreground);
        return QStandardItemModel::data(index, role);
    }
};

// A pixel near the right end of the row, away from the text.
QColor row_pixel(QTableView* table, int row) {
    const QImage image = table->viewport()->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    return image.pixelColor(cell.right() - 4, cell.center().y());
}

}  // namespace

TEST(ListTable, TheTintedRowShowsInBothThemesAndAfterSwitching) {
    TintedRows model;
    QTableView* table =
        components::make_list_table(QStringLiteral("test-list"), &model, 30, {{0, 80}, {1, 0}}, nullptr);
    std::unique_ptr<QTableView> owner(table);
    table->resize(400, 200);
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));

    for (ThemePreference preference : {ThemePreference::Light, ThemePreference::Dark, ThemePreference::Light}) {
        theme::apply_theme(preference, Skin::ClassicBlue, std::nullopt);
        const theme::Palette& p = theme::current_palette();
        SCOPED_TRACE(p.background);
        EXPECT_EQ(row_pixel(table, 0).rgb(), theme::to_qcolor(p.background).rgb());
        EXPECT_EQ(row_pixel(table, 2).rgb(), theme::to_qcolor(p.background).rgb());
        const QColor tinted = row_pixel(table, 1);
        EXPECT_NE(tinted.rgb(), theme::to_qcolor(p.background).rgb());
        // Blended towards the accent: more blue than red.
        EXPECT_GT(tinted.blue() - tinted.red(), 10);
    }
}

// After a click the arrows move on from the clicked row and report it, Enter
// reports the current row; while the keyboard is in use the current row is
// ringed in the focus colour, after a click it is not.
TEST(ListTable, ArrowsMoveOnFromAClickAndEnterReportsTheRow) {
    theme::apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    TintedRows model;
    components::ListTable* table =
        components::make_list_table(QStringLiteral("test-list"), &model, 30, {{0, 80}, {1, 0}}, nullptr);
    std::unique_ptr<QTableView> owner(table);
    table->resize(400, 200);
    table->show();
    table->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table));
    QSignalSpy moved(table, &components::ListTable::row_moved);
    QSignalSpy entered(table, &components::ListTable::row_entered);
    const auto ring_drawn = [table](int row) {
        const QImage image = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        return image.pixelColor(cell.right() - 1, cell.center().y()).rgb() ==
               theme::to_qcolor(theme::current_palette().ring).rgb();
    };

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model.index(0, 1)).center());
    EXPECT_TRUE(table->hasFocus());
    EXPECT_FALSE(ring_drawn(0));
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_TRUE(ring_drawn(1));
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(moved.count(), 1);  // Enter moves nothing
}
