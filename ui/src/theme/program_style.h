#pragma once

#include <QProxyStyle>

namespace tarvintel_ui::theme {

// Fusion, whose controls draw from the application palette, with check boxes
// and radio buttons drawn from the current Palette: Fusion outlines them in a
// shade of the window colour, which vanishes on the dark base. Controls draw
// no focus rectangle of their own: the focus ring (focus_ring.h) marks them.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    void draw_check_box(const QStyleOption* option, QPainter* painter) const;
    void draw_radio_button(const QStyleOption* option, QPainter* painter) const;
};

}  // namespace tarvintel_ui::theme
