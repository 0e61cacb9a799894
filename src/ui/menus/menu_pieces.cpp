/*
 * Advances the small screen pieces by frame time and opens links through a replaceable function.
 * An empty tip list, an unset address or a missing picture is accepted.
 */
#include "ui/menus/menu_pieces.h"

#include "platform/core/log.h"
#include "platform/ui/widgets.h"
#include "platform/web/web.h"

#include <cmath>

namespace hd {

void Tips::Start(Random& random) {
    time = 0;
    index = tips.empty() ? 0 : random.Range(0, int(tips.size()));
}

void Tips::Update(float dt) {
    if (tips.empty()) return;
    time += dt;
    // Strictly greater, so a tip still stands at exactly five seconds.
    if (time <= kSecondsPerTip) return;
    index = (index + 1) % int(tips.size());
    time = 0;
}

std::string Tips::current() const {
    return index >= 0 && size_t(index) < tips.size() ? tips[size_t(index)] : std::string();
}

std::function<Result<void>(const std::string&)> URLButton::open = web::OpenInBrowser;

bool URLButton::ClickURL() const {
    if (urlAndroid.empty() || !open) return false;
    auto opened = open(urlAndroid);
    if (!opened) log::Error("Link: {}", opened.error());
    return opened.ok();
}

void UIImageOffset::Update(float dt) {
    // The floor below also wraps backward scrolling: −0.25 becomes 0.75.
    offset += vector * speed * dt;
    // Whole turns of a repeating texture change nothing; keeping the fraction keeps precision.
    offset -= glm::floor(offset);
    if (!image) return;
    // Taken before `min` moves, so the picture scrolls without stretching.
    const Vec2 size = image->uv.size();
    image->uv.min = offset;
    image->uv.max = offset + size;
}

}  // namespace hd
