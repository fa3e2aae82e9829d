#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <span>

// The icons' coverage at the sizes views use most, made at build time from
// the same drawings (tools/icon_masks): an icon of such a size is its mask in
// the wanted colour, with no drawing to parse and render at run time.
namespace tarvintel_ui::theme::icons {

// `pixels` × `pixels` coverage bytes, row by row.
struct PrebakedMask {
    const char* name;
    int pixels;
    const unsigned char* coverage;
};

// Every mask, sorted by name, then by size.
std::span<const PrebakedMask> prebaked_icon_masks();

// The mask of the drawing `name` (its file name) at `pixels`, or null.
const PrebakedMask* find_prebaked_mask(const QString& name, int pixels);

// The mask in `colour`, its alpha taken into the coverage.
QImage tinted(const PrebakedMask& mask, const QColor& colour);

}  // namespace tarvintel_ui::theme::icons
