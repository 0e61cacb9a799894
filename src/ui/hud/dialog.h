#pragma once
// The HUD's dialogs (name, gift, rating, the tutorial's panels): a centred modal panel with its
// title across the top.
#include "platform/core/math.h"

#include <string>

namespace hd {
namespace ui {
class Widget;
class Panel;
}  // namespace ui

/// A hidden panel of `size` reference units in the middle of `layer`, modal and holding the
/// focus while shown, titled by the text key `title`.
ui::Panel& AddDialog(ui::Widget& layer, const std::string& name, const std::string& title, Vec2 size);

}  // namespace hd
