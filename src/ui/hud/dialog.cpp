/*
 * Builds the shared frame of a dialog, hidden at first, with the title between 12 and 52 units
 * from the top; callers add their content below that and set visible.
 */
#include "ui/hud/dialog.h"

#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

namespace hd {

ui::Panel& AddDialog(ui::Widget& layer, const std::string& name, const std::string& title, Vec2 size) {
    ui::Panel& p = layer.Add<ui::Panel>(name);
    p.Place(Vec2(0.5f), size, Vec2(0.5f));
    p.modal = p.focusScope = true;
    p.visible = false;
    ui::Label& t = p.Add<ui::Label>("title", title);
    t.style.size = ui::theme::kTitleSize;
    t.style.shrink = true;
    t.style.align = Vec2(0.5f);
    t.Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 12), Vec2(-16, 52));
    return p;
}

}  // namespace hd
