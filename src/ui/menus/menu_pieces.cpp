#include "ui/menus/menu_pieces.h"

namespace hd {

void Tips::Start(Random& random) {
    time = 0;
    index = tips.empty() ? 0 : random.Range(0, int(tips.size()));
}

void Tips::Update(float dt) {
    if (tips.empty()) return;
    time += dt;
    if (time <= kSecondsPerTip) return;
    index = (index + 1) % int(tips.size());
    time = 0;
}

std::string Tips::current() const {
    return index >= 0 && size_t(index) < tips.size() ? tips[size_t(index)] : std::string();
}

}  // namespace hd
