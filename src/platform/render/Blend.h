#pragma once

#include <cstdint>

#include "platform/display/BlendMode.h"

namespace platform::render {

// Composites n premultiplied source pixels onto n premultiplied destination pixels.
// With `coverage` (0..255 per pixel, may be null) each source pixel counts only that much.
//
// Modes: normal/layer/shader: source over; add: channel sums, clamped; subtract: destination
// minus source colour; multiply, screen, lighten, darken, difference, overlay, hardlight and
// invert: the separable blend of the two colours where both are present (source over
// elsewhere); alpha: the destination keeps the source's alpha share; erase: the destination
// loses the source's alpha share.
void blendSpan(BlendMode mode, uint32_t* dst, const uint32_t* src, const uint8_t* coverage, int n);

}  // namespace platform::render
