#pragma once
// Simple 2D shapes and text drawn over the scene, for code that must not talk to the UI
// toolkit directly. Call these only from a function given to Renderer::AddOverlay.
// Positions are screen pixels, origin bottom-left, y up.
#include "platform/core/math.h"

#include <string_view>

namespace hd::overlay {

void Circle(Vec2 center, float radius, Color color, float thickness = 2);
void FilledCircle(Vec2 center, float radius, Color color);
/// Text centred on `center`.
void Label(Vec2 center, std::string_view text, Color color);

}  // namespace hd::overlay
