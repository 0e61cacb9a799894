#pragma once
// The render module: what the rest of the game includes.
#include "platform/render/camera.h"
#include "platform/render/color_grade.h"
#include "platform/render/decals.h"
#include "platform/render/dust_motes.h"
#include "platform/render/hit_flash.h"
#include "platform/render/lighting.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/outline.h"
#include "platform/render/overlay.h"
#include "platform/render/particles.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"
#include "platform/render/surfaces.h"
#include "platform/render/texture.h"

namespace hd::render {

/// A small lit scene for checking a renderer by eye: ground, lit boxes throwing shadows, a
/// highlighted box, a particle fountain, a line, and a camera looking down at it all.
void BuildDemoScene(Engine& engine);

}  // namespace hd::render
