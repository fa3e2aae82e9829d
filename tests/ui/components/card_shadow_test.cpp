#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "components/card.h"
#include "components/card_shadow.h"
#include "theme/theme.h"

using namespace tarvintel_ui::components;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

namespace {

constexpr qreal kCorner = 12;

// An opaque rounded tile, the outline a card paints.
class Tile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCorner, kCorner);
        painter.fillPath(shape, QColor(0x20, 0x60, 0xC0));
    }
};

// A white area with a `tile` tile at (80, 60) and 80 px of room on each side.
struct Scene {
    QWidget area;
    Tile* tile = new Tile(&area);
    explicit Scene(QSize tile_size) {
        area.resize(tile_size + QSize(160, 140));
        area.setAutoFillBackground(true);
        QPalette palette = area.palette();
        palette.setColor(QPalette::Window, Qt::white);
        area.setPalette(palette);
        tile->setGeometry(QRect(QPoint(80, 60), tile_size));
    }
};

int largest_difference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

QWidget* shadow_of(QWidget* parent) { return parent->findChild<QWidget*>(QStringLiteral("card-shadow")); }

}  // namespace

// In a dark colour, so that a shadow out of place or blurred differently
// shows; the cached one must match Qt's drop-shadow filter, for a card drawn
// from an image of its own size and for cards whose edges are repeated.
TEST(CardShadow, LooksLikeTheDropShadowFilter) {
    const struct {
        QSize tile;
        bool sliced;
    } cases[] = {{{200, 120}, false}, {{152, 152}, true}, {{151, 400}, false},
                 {{640, 420}, true},  {{700, 90}, false}, {{30, 30}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.width() << " x " << c.tile.height());
        Scene filtered(c.tile);
        auto* effect = new QGraphicsDropShadowEffect(filtered.tile);
        effect->setOffset(0, 4);
        effect->setBlurRadius(24);
        effect->setColor(QColor(0, 0, 0, 200));
        filtered.tile->setGraphicsEffect(effect);

        Scene cached(c.tile);
        auto* shadow = new CardShadow(cached.tile,
                                      {QPoint(0, 4), 24, [] { return QColor(0, 0, 0, 200); }, [] { return kCorner; }});

        const QImage expected = filtered.area.grab().toImage();
        const QImage drawn = cached.area.grab().toImage();
        EXPECT_EQ(shadow->sliced(), c.sliced);
        ASSERT_EQ(expected.size(), drawn.size());
        EXPECT_LE(largest_difference(expected, drawn), 6);
        const int below = 60 + c.tile.height() + 15;
        EXPECT_NE(drawn.pixel(80 + c.tile.width() / 2, below), qRgb(255, 255, 255));  // below the tile: shadow
        EXPECT_EQ(drawn.pixel(5, 5), qRgb(255, 255, 255));                            // far away: none

        // A repaint of a part, across an edge into the middle, draws what the whole paint drew there.
        QImage whole(shadow->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        shadow->render(&whole);
        const QRect part(shadow->width() / 3, shadow->height() - 40, shadow->width() / 2, 30);
        QImage piece(part.size(), QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        shadow->render(&piece, QPoint(), QRegion(part));
        EXPECT_EQ(largest_difference(piece, whole.copy(part)), 0);
    }
}

// The blurred image is made again for a new palette, or a new size of a card
// too small to slice; a repaint inside the card copies it, and large cards
// of one look share one image.
TEST(CardShadow, TheImageIsRemadeOnlyForANewPaletteOrSmallSize) {
    using tarvintel_ui::theme::apply_theme;
    apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    QWidget area;
    auto* layout = new QVBoxLayout(&area);
    layout->setContentsMargins(30, 30, 30, 30);
    QFrame* card = card::container(&area);
    layout->addWidget(card);
    auto* label = new QLabel(QStringLiteral("温度"), card);
    card->layout()->addWidget(label);
    area.resize(400, 300);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    auto* shadow = static_cast<CardShadow*>(shadow_of(&area));
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shadow->image().isNull(); }));
    EXPECT_TRUE(shadow->sliced());
    const qint64 first = shadow->image().cacheKey();

    label->setText(QStringLiteral("36.5°C"));
    area.repaint();
    EXPECT_EQ(shadow->image().cacheKey(), first);

    const auto painted_after = [&](auto change) {
        shadow->repaint();
        const qint64 before = shadow->image().cacheKey();
        change();
        return QTest::qWaitFor([&] { return !shadow->image().isNull() && shadow->image().cacheKey() != before; });
    };
    QFrame* twin = card::container(&area);
    twin->setGeometry(40, 40, 300, 200);
    twin->show();
    auto* twin_shadow = static_cast<CardShadow*>(area.findChildren<QWidget*>(QStringLiteral("card-shadow")).last());
    ASSERT_NE(twin_shadow, shadow);
    twin_shadow->repaint();
    EXPECT_EQ(twin_shadow->image().cacheKey(), first);
    delete twin;

    area.resize(600, 300);
    QTest::qWait(50);
    shadow->repaint();
    EXPECT_EQ(shadow->image().cacheKey(), first);
    EXPECT_EQ(shadow->size(), card->size() + QSize(48, 48));

    ASSERT_TRUE(painted_after([&] { area.resize(160, 140); }));
    EXPECT_FALSE(shadow->sliced());
    EXPECT_EQ(shadow->image().size(), card->size() + QSize(48, 48));
    const QRgb blue_shade = shadow->image().pixel(shadow->width() / 2, shadow->height() - 20);

    ASSERT_TRUE(painted_after([&] { apply_theme(ThemePreference::Light, Skin::Red, std::nullopt); }));
    EXPECT_NE(shadow->image().pixel(shadow->width() / 2, shadow->height() - 20), blue_shade);
    apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
}

TEST(CardShadow, FollowsTheCardsPlaceVisibilityAndLife) {
    QWidget first, second;
    QFrame* card = card::container(&first);
    card->setGeometry(40, 50, 100, 60);
    first.show();
    QWidget* shadow = shadow_of(&first);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->geometry(), QRect(16, 30, 148, 108));  // 24 px around, 4 px lower
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    const auto siblings = first.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(siblings.indexOf(shadow), siblings.indexOf(card));  // drawn first, below the card

    card->hide();
    EXPECT_TRUE(shadow->isHidden());
    card->show();
    EXPECT_FALSE(shadow->isHidden());

    card->setParent(&second);
    EXPECT_EQ(shadow->parentWidget(), &second);
    EXPECT_EQ(shadow_of(&first), nullptr);
    card->move(10, 10);
    second.show();
    EXPECT_EQ(shadow->isVisible(), card->isVisible());
    EXPECT_EQ(shadow->geometry(), card->geometry().adjusted(-24, -20, 24, 28));

    delete card;
    EXPECT_EQ(shadow_of(&second), nullptr);
}
