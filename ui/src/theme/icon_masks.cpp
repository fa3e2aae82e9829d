/*
 * Looks up build-time coverage masks and turns one into a colour image. find_prebaked_mask
 * binary-searches the sorted table from prebaked_icon_masks for an exact name and pixel size, and
 * tinted fills a square premultiplied image from the mask's bytes, so a found mask needs no SVG
 * rendering.
 */
#include "theme/icon_masks.h"

#include <algorithm>
#include <cstring>

namespace tarvintel_ui::theme::icons {

const PrebakedMask* find_prebaked_mask(const QString& name, int pixels) {
    const std::span<const PrebakedMask> masks = prebaked_icon_masks();
    const QByteArray wanted = name.toLatin1();
    // Orders by strcmp of the name, then by size, which must match the table's sort order for
    // lower_bound to work.
    const auto before = [](const PrebakedMask& mask, const std::pair<const char*, int>& key) {
        const int order = std::strcmp(mask.name, key.first);
        return order < 0 || (order == 0 && mask.pixels < key.second);
    };
    const auto found = std::lower_bound(masks.begin(), masks.end(), std::pair{wanted.constData(), pixels}, before);
    // lower_bound only gives the first entry not before the key, so both size and name are checked
    // for an exact match; a known name at a size with no mask gives null.
    if (found == masks.end() || found->pixels != pixels || wanted != found->name) return nullptr;
    return &*found;
}

QImage tinted(const PrebakedMask& mask, const QColor& colour) {
    QImage image(mask.pixels, mask.pixels, QImage::Format_ARGB32_Premultiplied);
    const int red = colour.red();
    const int green = colour.green();
    const int blue = colour.blue();
    const int alpha = colour.alpha();
    const unsigned char* coverage = mask.coverage;
    for (int y = 0; y < mask.pixels; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mask.pixels; ++x) {
            // Coverage scaled by the colour's alpha, rounded to nearest: coverage 128 at alpha 128
            // gives (16384 + 127) / 255 = 64.
            const int covered = (*coverage++ * alpha + 127) / 255;
            line[x] = qPremultiply(qRgba(red, green, blue, covered));
        }
    }
    return image;
}

}  // namespace tarvintel_ui::theme::icons
