#pragma once
// The intro story, level "Store": slides of a picture and a line of text, each shown for its
// time, then the game moves on to its first level. Holding the pointer, "Use" or pad A for
// three seconds skips the story; a ring fills while held. The move on happens once however
// the story ends.
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <functional>
#include <string>
#include <vector>

namespace hd {
namespace ui {
class Widget;
class Image;
class Label;
class HoldButton;
}  // namespace ui

class Store : public Component {
public:
    struct StoreMod {
        std::string key;     ///< localisation key of the line
        std::string sprite;  ///< picture
        float timeAlive = 2;
        Color color{1, 1, 1, 1};
    };
    std::vector<StoreMod> storeMods;
    float holdSeconds = 3;
    /// What ending the story does; the default moves the game manager on to its first level.
    std::function<void()> moveOn;

    /// The eight slides the game ships.
    static std::vector<StoreMod> DefaultSlides();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Ends the story and moves on (once).
    void Finish();
    bool finished() const { return finished_; }
    int slide() const { return slide_; }

private:
    Routine Slides();
    void ShowSlide(int index);

    ui::Widget* layer_ = nullptr;
    ui::Image* image_ = nullptr;
    ui::Label* text_ = nullptr;
    ui::HoldButton* skip_ = nullptr;
    int slide_ = -1;
    bool finished_ = false;
};

}  // namespace hd
