#pragma once

#include "kit/app_glyphs.h"

class QPainter;

namespace velmora {

// Draws the glyphs of the preference screens. The painter is already scaled to
// a 24 × 24 box and carries the glyph's line pen; paintGlyph() calls it.
void paintPreferenceGlyph(QPainter& painter, AppGlyph glyph, const QColor& color);

}  // namespace velmora
