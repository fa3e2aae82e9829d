#include "widget_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

#include "components/elided_label.h"
#include "painted_text.h"
#include "store/settings.h"
#include "text_shown_check.h"
#include "theme/palette.h"
#include "theme/theme.h"

namespace tarvintel_test::ui_walk {
namespace {

using tarvintel_ui::theme::current_palette;
using tarvintel_ui::theme::Rgb;

constexpr double kBodyContrast = 4.5;
// Status and accent colours only have to stand out from their background.
constexpr double kVisibleContrast = 1.5;
constexpr int kColourTolerance = 12;

bool near(QRgb a, QRgb b, int tolerance = kColourTolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool near_any(QRgb colour, std::initializer_list<Rgb> palette_colours) {
    return std::any_of(palette_colours.begin(), palette_colours.end(),
                       [colour](Rgb rgb) { return near(colour, 0xFF000000u | rgb); });
}

bool is_palette_status_colour(QRgb colour) {
    const auto& p = current_palette();
    return near_any(colour, {p.accent, p.accent_hover, p.danger, p.success, p.warning, p.ring});
}

// The accent and status colours of the palette, and the fixed hues of
// figures and cards: every clearly coloured (saturated) colour.
bool is_status_colour(QRgb colour) {
    return is_palette_status_colour(colour) || QColor(colour).hsvSaturationF() > 0.35;
}

// The text colours of the other theme: an icon in one of them was coloured
// before the last theme switch.
bool is_stale_text_colour(QRgb colour) {
    using tarvintel_ui::theme::Mode;
    const auto& now = current_palette();
    const auto other = tarvintel_ui::theme::build_palette(tarvintel_ui::theme::current_mode() == Mode::Dark
                                                              ? tarvintel_core::ThemePreference::Light
                                                              : tarvintel_core::ThemePreference::Dark,
                                                          tarvintel_core::Skin::ClassicBlue, std::nullopt);
    return near_any(colour, {other.foreground, other.muted_foreground}) &&
           !near_any(colour, {now.foreground, now.muted_foreground, now.accent, now.accent_foreground});
}

double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

QString hex(QRgb c) { return QColor(c).name(QColor::HexRgb); }

QRgb most_frequent(const std::vector<QRgb>& colours) {
    std::map<QRgb, int> counts;
    for (QRgb colour : colours) ++counts[colour];
    QRgb best = 0xFF000000u;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) best = colour, most = count;
    }
    return best;
}

// The most frequent colour of `rect` in `image`, counted in shades 16 steps
// wide: every pixel of a gradient differs a little from the next one, and
// the text's one colour must not win over it (at scale 2 above all).
QRgb dominant_colour(const QImage& image, const QRect& rect) {
    std::map<QRgb, std::vector<QRgb>> shades;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            shades[pixel & 0xFFF0F0F0u].push_back(pixel);
        }
    }
    const std::vector<QRgb>* widest = nullptr;
    for (const auto& [shade, pixels] : shades) {
        if (widest == nullptr || pixels.size() > widest->size()) widest = &pixels;
    }
    return widest != nullptr ? most_frequent(*widest) : 0xFF000000u;
}

// The pixel of `rect` that differs most from `background`: the core of the text.
QRgb strongest_ink(const QImage& image, const QRect& rect, QRgb background) {
    QRgb ink = background;
    double best = 1.0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            const double ratio = contrast_ratio(pixel, background);
            if (ratio > best) best = ratio, ink = pixel;
        }
    }
    return ink;
}

// The widget's rectangle in `top`'s coordinates, scaled to the shot.
QRect shot_rect(const QWidget* widget, const QWidget* top, const QImage& shot, QRect local) {
    const double scale = top->width() > 0 ? static_cast<double>(shot.width()) / top->width() : 1.0;
    const QRect in_top(widget->mapTo(top, local.topLeft()), local.size());
    return QRect(QPoint(std::lround(in_top.x() * scale), std::lround(in_top.y() * scale)),
                 QSize(std::lround(in_top.width() * scale), std::lround(in_top.height() * scale)));
}

// Drawn where it is, without a scroll area or window edge cutting it.
bool fully_shown(const QWidget* widget) { return widget->visibleRegion().boundingRect() == widget->rect(); }

QString shown_text(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->pixmap().isNull() ? label->text() : QString();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* input = qobject_cast<const QLineEdit*>(widget)) return input->text();
    return {};
}

bool elides_with_tooltip(const QWidget* widget, const QString& text) {
    return text.endsWith(QChar(0x2026)) && !widget->toolTip().isEmpty();
}

void check_text_fits(QWidget* widget, std::vector<Fault>& faults) {
    auto fault = [&](const QString& detail) {
        faults.push_back({widget_name(widget), QStringLiteral("text fits"), detail});
    };
    if (auto* elided = qobject_cast<tarvintel_ui::components::ElidedLabel*>(widget)) {
        if (elided->text() != elided->full_text() && elided->toolTip() != elided->full_text()) {
            fault(QStringLiteral("elided \"%1\" without the full text as tooltip").arg(elided->text()));
        }
        return;
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        // The bar's size hint is the sum of its tabs' hints: narrower, some tab is cut.
        if (tabs->sizeHint().width() > tabs->width() + 1 || tabs->sizeHint().height() > tabs->height() + 1) {
            QStringList labels;
            for (int i = 0; i < tabs->count(); ++i) labels << tabs->tabText(i);
            fault(QStringLiteral("tabs \"%1\" need %2×%3, have %4×%5")
                      .arg(labels.join(QStringLiteral("|")))
                      .arg(tabs->sizeHint().width())
                      .arg(tabs->sizeHint().height())
                      .arg(tabs->width())
                      .arg(tabs->height()));
        }
        return;
    }
    const QString text = shown_text(widget);
    if (text.isEmpty() || qobject_cast<QLineEdit*>(widget)) return;
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + 1) {
            fault(
                QStringLiteral("wrapped \"%1\" needs %2 px height, has %3").arg(text).arg(needed).arg(label->height()));
        }
        return;
    }
    // What the text needs; a preferred size beyond it may shrink.
    const QSize hint = widget->minimumSizeHint();
    if ((hint.width() > widget->width() + 1 || hint.height() > widget->height() + 1) &&
        !elides_with_tooltip(widget, text)) {
        fault(QStringLiteral("\"%1\" needs %2×%3, has %4×%5")
                  .arg(text)
                  .arg(hint.width())
                  .arg(hint.height())
                  .arg(widget->width())
                  .arg(widget->height()));
    }
}

// The item view whose viewport `widget` is, if it is one.
QAbstractItemView* item_view_of(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    return view && view->viewport() == widget ? view : nullptr;
}

// Text editors scroll their text in both directions: a line cut at an edge is
// scrolled, not cut.
bool scrolls_text(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return true;
    }
    return false;
}

// The texts `painted` was drawn from: the widget's own, or the item's under it.
QStringList source_texts(QWidget* widget, const PaintedText& painted) {
    QAbstractItemView* view = item_view_of(widget);
    if (view == nullptr) return {shown_text(widget)};
    const QModelIndex index = view->indexAt(painted.box.center().toPoint());
    QStringList texts{index.data().toString()};
    for (int role = Qt::UserRole; role < Qt::UserRole + 32; ++role) {
        const QVariant value = index.data(role);
        if (value.typeId() == QMetaType::QString) texts << value.toString();
    }
    return texts;
}

// A painted text with "…" (at its end or, cut in the middle, inside it)
// drawn from texts none of which holds one was cut. (A line is painted in
// runs of one font each: "…" may be a run alone.)
bool cut_with_ellipsis(QWidget* widget, const PaintedText& painted) {
    const QChar ellipsis(0x2026);
    if (!painted.text.contains(ellipsis)) return false;
    const QStringList sources = source_texts(widget, painted);
    return std::none_of(sources.begin(), sources.end(),
                        [ellipsis](const QString& text) { return text.contains(ellipsis); });
}

// Hovering the text shows a tooltip that holds at least what is shown of it.
bool shows_full_text_on_hover(QWidget* widget, const PaintedText& painted) {
    const QPoint at = painted.box.center().toPoint();
    QHelpEvent hover(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &hover);
    const QString shown_part = painted.text.section(QChar(0x2026), 0, 0).trimmed();
    const bool full = QToolTip::isVisible() && QToolTip::text().contains(shown_part) &&
                      QToolTip::text().trimmed() != painted.text.trimmed();
    QToolTip::hideText();
    return full;
}

// What a widget paints itself (item delegates, custom-painted labels, and the
// standard widgets alike): each text lies inside the widget and the painter's
// clip with its font's whole height (no descender cut off), and a text cut
// with "…" shows its whole text as tooltip under the pointer.
void check_painted_texts(QWidget* widget, std::vector<Fault>& faults) {
    if (scrolls_text(widget)) return;
    const bool in_view = item_view_of(widget) != nullptr;
    const bool scrolls_sideways = qobject_cast<QLineEdit*>(widget) != nullptr;
    const QRectF bounds = QRectF(widget->rect()).adjusted(-1, -1, 1, 1);
    for (const PaintedText& painted : painted_texts(widget)) {
        if (painted.text.trimmed().isEmpty()) continue;
        // A row scrolled partly out of the view is not cut.
        if (in_view && !QRectF(widget->rect()).contains(painted.box)) continue;
        QRectF allowed = bounds;
        if (painted.clip) allowed &= painted.clip->adjusted(-1, -1, 1, 1);
        QRectF b = painted.box;
        if (scrolls_sideways) {
            allowed.setLeft(std::min(allowed.left(), b.left()));
            allowed.setRight(std::max(allowed.right(), b.right()));
            // A field lines its text up by its own font's ascent: Chinese
            // glyphs of a fallback font reach above it into empty leading.
            b.setTop(painted.baseline - QFontMetricsF(painted.font).ascent());
        }
        if (!allowed.contains(b)) {
            faults.push_back({widget_name(widget), QStringLiteral("painted text"),
                              QStringLiteral("\"%1\" (%2 px) needs %3,%4 %5×%6, is cut to %7,%8 %9×%10")
                                  .arg(painted.text)
                                  .arg(painted.font.pixelSize())
                                  .arg(b.x(), 0, 'f', 1)
                                  .arg(b.y(), 0, 'f', 1)
                                  .arg(b.width(), 0, 'f', 1)
                                  .arg(b.height(), 0, 'f', 1)
                                  .arg(allowed.x() + 1, 0, 'f', 1)
                                  .arg(allowed.y() + 1, 0, 'f', 1)
                                  .arg(allowed.width() - 2, 0, 'f', 1)
                                  .arg(allowed.height() - 2, 0, 'f', 1)});
        } else if (cut_with_ellipsis(widget, painted) && !shows_full_text_on_hover(widget, painted)) {
            faults.push_back({widget_name(widget), QStringLiteral("painted text"),
                              QStringLiteral("\"%1\" is cut without its whole text as tooltip").arg(painted.text)});
        }
    }
}

// A disabled button against the same button enabled. A busy button shows
// its loader instead and is not judged.
void check_disabled_look(QPushButton* button, std::vector<Fault>& faults) {
    if (button->isEnabled() || (button->parentWidget() && !button->parentWidget()->isEnabled())) return;
    if (button->property("loading").toBool()) return;
    const QImage disabled = button->grab().toImage();
    button->setEnabled(true);
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    if (enabled == disabled) {
        faults.push_back({widget_name(button), QStringLiteral("disabled look"),
                          QStringLiteral("\"%1\" is drawn the same enabled and disabled").arg(button->text())});
    }
}

void check_contrast(QWidget* widget, QWidget* top, const QImage& shot, std::vector<Fault>& faults) {
    if (shown_text(widget).isEmpty() || !widget->isEnabled() || !fully_shown(widget)) return;
    const QRgb text = widget->palette().color(QPalette::Active, widget->foregroundRole()).rgb();
    const QRgb background = dominant_colour(shot, shot_rect(widget, top, shot, widget->rect()));
    const bool status = is_status_colour(text) || is_status_colour(background);
    const double needed = status ? kVisibleContrast : kBodyContrast;
    const double ratio = contrast_ratio(text, background);
    if (ratio < needed) {
        faults.push_back({widget_name(widget), QStringLiteral("contrast"),
                          QStringLiteral("\"%1\" %2 on %3: %4:1, needs %5:1")
                              .arg(shown_text(widget), hex(text), hex(background))
                              .arg(ratio, 0, 'f', 2)
                              .arg(needed)});
    }
}

// Body text of the visible table cells, judged on the drawn pixels (the
// delegates and style sheets choose the colours). Only the palette's status
// colours may stand out less: a cell's text in a hue of its own is body text.
void check_table_text(QTableView* table, QWidget* top, const QImage& shot, std::vector<Fault>& faults) {
    QAbstractItemModel* model = table->model();
    if (!model || !fully_shown(table)) return;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QRect cell = table->visualRect(index).intersected(table->viewport()->rect());
            if (cell.height() < table->verticalHeader()->defaultSectionSize() || index.data().toString().isEmpty())
                continue;
            const QRect area = shot_rect(table->viewport(), top, shot, cell);
            const QRgb background = dominant_colour(shot, area);
            const QRgb ink = strongest_ink(shot, area, background);
            const double needed = is_palette_status_colour(ink) ? kVisibleContrast : kBodyContrast;
            if (contrast_ratio(ink, background) < needed) {
                faults.push_back({widget_name(table), QStringLiteral("contrast"),
                                  QStringLiteral("cell %1,%2 \"%3\" %4 on %5: %6:1")
                                      .arg(row)
                                      .arg(column)
                                      .arg(index.data().toString(), hex(ink), hex(background))
                                      .arg(contrast_ratio(ink, background), 0, 'f', 2)});
                return;
            }
        }
    }
}

// A one-colour line icon must be drawn in the current theme: not in a text
// colour of the other theme, and not in its background's colour. Pictures of
// several colours (screenshots, app icons) are not judged.
void check_icon_image(QWidget* widget, const QImage& picture, QRgb background, std::vector<Fault>& faults) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    }
    if (strongest == 0) {
        faults.push_back(
            {widget_name(widget), QStringLiteral("icon colour"), QStringLiteral("the icon draws nothing")});
        return;
    }
    std::vector<QRgb> inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) * 10 >= strongest * 6) inked.push_back(image.pixel(x, y) | 0xFF000000u);
        }
    }
    const QRgb main = most_frequent(inked);
    const auto alike = std::count_if(inked.begin(), inked.end(), [main](QRgb c) { return near(c, main); });
    if (alike * 10 < static_cast<long>(inked.size()) * 7) return;
    if (is_stale_text_colour(main)) {
        faults.push_back({widget_name(widget), QStringLiteral("icon colour"),
                          QStringLiteral("drawn in %1, a text colour of the other theme").arg(hex(main))});
    } else if (contrast_ratio(main, background) < kVisibleContrast) {
        faults.push_back({widget_name(widget), QStringLiteral("icon colour"),
                          QStringLiteral("drawn in %1 on %2: invisible").arg(hex(main), hex(background))});
    }
}

void check_icon(QWidget* widget, QWidget* top, const QImage& shot, std::vector<Fault>& faults) {
    if (!fully_shown(widget)) return;  // scrolled out of view: its background is not in the shot
    QImage picture;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->icon().isNull() || qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) return;
        picture = button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::Off).toImage();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QPixmap pixmap = label->pixmap();
        if (pixmap.isNull() || pixmap.deviceIndependentSize().width() > 64 ||
            pixmap.deviceIndependentSize().height() > 64)
            return;
        picture = pixmap.toImage();
    } else {
        return;
    }
    check_icon_image(widget, picture, dominant_colour(shot, shot_rect(widget, top, shot, widget->rect())), faults);
}

// A button that shows only an icon says in its tooltip what it does.
void check_icon_only_tooltip(QAbstractButton* button, std::vector<Fault>& faults) {
    if (button->icon().isNull() || !button->text().trimmed().isEmpty() || !button->toolTip().trimmed().isEmpty())
        return;
    if (qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) return;
    faults.push_back({widget_name(button), QStringLiteral("icon only"), QStringLiteral("an icon without a tooltip")});
}

QString table_fingerprint(QTableView* table) {
    QAbstractItemModel* model = table->model();
    const QModelIndex first = model->index(0, 0);
    return QStringLiteral("%1|%2").arg(model->rowCount()).arg(first.data().toString());
}

QRgb row_colour(QTableView* table, int row) {
    const QImage image = table->viewport()->grab().toImage();
    const QRect rect = table->visualRect(table->model()->index(row, table->model()->columnCount() - 1));
    const double scale =
        table->viewport()->width() > 0 ? static_cast<double>(image.width()) / table->viewport()->width() : 1.0;
    return dominant_colour(image, QRect(QPoint(std::lround(rect.x() * scale), std::lround(rect.y() * scale)),
                                        QSize(std::lround(rect.width() * scale), std::lround(rect.height() * scale))));
}

void move_pointer_away(QTableView* table) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table->viewport(), &leave);
    table->viewport()->update();
    QApplication::processEvents();
}

}  // namespace

QString widget_name(const QWidget* widget) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
    const QWidget* named = widget->parentWidget();
    while (named && named->objectName().isEmpty()) named = named->parentWidget();
    return QStringLiteral("%1 in %2")
        .arg(QString::fromLatin1(widget->metaObject()->className()),
             named ? named->objectName() : QStringLiteral("(unnamed)"));
}

double contrast_ratio(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<Fault> check_widgets(QWidget* top, const QImage& shot) {
    std::vector<Fault> faults;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible()) continue;
        check_text_fits(widget, faults);
        check_painted_texts(widget, faults);
        check_text_shown(widget, faults);
        check_contrast(widget, top, shot, faults);
        check_icon(widget, top, shot, faults);
        if (auto* button = qobject_cast<QPushButton*>(widget)) check_disabled_look(button, faults);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) check_icon_only_tooltip(button, faults);
        if (auto* table = qobject_cast<QTableView*>(widget)) check_table_text(table, top, shot, faults);
    }
    return faults;
}

std::vector<Fault> check_tooltip(QWidget* anchor) {
    const auto& p = current_palette();
    QToolTip::showText(anchor->mapToGlobal(anchor->rect().center()), QStringLiteral("提示：跟随主题"), anchor);
    QWidget* tip = nullptr;
    const bool shown = QTest::qWaitFor([&tip] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
        }
        return tip != nullptr;
    });
    if (!shown) return {{widget_name(anchor), QStringLiteral("tooltip"), QStringLiteral("no tooltip shows")}};
    const QImage image = tip->grab().toImage();
    QToolTip::hideText();
    const QRgb background = dominant_colour(image, image.rect());
    const QRgb ink = strongest_ink(image, image.rect(), background);
    std::vector<Fault> faults;
    if (!near(background, 0xFF000000u | p.card)) {
        faults.push_back({QStringLiteral("QTipLabel"), QStringLiteral("tooltip"),
                          QStringLiteral("drawn on %1, the palette's surface is %2")
                              .arg(hex(background), hex(0xFF000000u | p.card))});
    }
    if (contrast_ratio(ink, background) < kBodyContrast) {
        faults.push_back({QStringLiteral("QTipLabel"), QStringLiteral("tooltip"),
                          QStringLiteral("text %1 on %2: %3:1")
                              .arg(hex(ink), hex(background))
                              .arg(contrast_ratio(ink, background), 0, 'f', 2)});
    }
    return faults;
}

std::vector<Fault> check_selected_row(QTableView* table) {
    QAbstractItemModel* model = table->model();
    if (!model || !table->isVisible()) return {};
    auto shown = [&](int row) {
        return table->viewport()->rect().contains(table->visualRect(model->index(row, model->columnCount() - 1)));
    };
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        if (!shown(row)) continue;
        const QRect rect = table->visualRect(model->index(row, model->columnCount() - 1));
        const QString before_click = table_fingerprint(table);
        const QRgb before = row_colour(table, row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::qWait(50);
        if (!table->isVisible() || table_fingerprint(table) != before_click) return {};  // the row opened a folder
        move_pointer_away(table);
        const QRgb selected = row_colour(table, row);
        // Once this row is selected every other row is not; without another
        // row in view, the row's own colour before the click stands in (it may
        // have been selected already).
        int other = row - 1;
        while (other >= 0 && !shown(other)) --other;
        const QRgb unselected = other >= 0 ? row_colour(table, other) : before;
        if (selected == unselected) {
            return {{widget_name(table), QStringLiteral("selected row"),
                     QStringLiteral("row %1 is drawn %2 selected and unselected").arg(row).arg(hex(selected))}};
        }
        return {};
    }
    return {};
}

}  // namespace tarvintel_test::ui_walk
