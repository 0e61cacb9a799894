#pragma once
// A container whose contents survive in the saved game. The inventory behaviour (adding,
// stacking, weight) comes with the inventories; this is the saved side.
#include "core/fast_item.h"
#include "core/time_manager.h"
#include "platform/core/object.h"

#include <string>
#include <string_view>
#include <vector>

namespace hd {

/// The container whose contents a saved container keeps (the inventory component on the
/// same object binds itself).
class SavedContents {
public:
    virtual ~SavedContents() = default;
    virtual std::vector<FastItem>& Contents() = 0;
    /// Takes stored contents, dropping (and logging) entries the catalogue does not accept.
    virtual void Restore(std::vector<FastItem> stored, std::string_view id) = 0;
    virtual void SetInitGenerate(bool generated) = 0;
};

class SevedObjectInventory : public Component {
public:
    /// Every such container alive in the current level, plus the mail box.
    static inline std::vector<SevedObjectInventory*> sevedObjects;

    std::string idObject;
    /// The contents are renewed once a day.
    bool updateTime = false;
    /// When the contents are next renewed.
    DateTime timeLast = MinDateTime();
    /// The owner calls WaitStart itself (the mail box).
    bool waitStart = false;
    /// The contents while no container is bound.
    std::vector<FastItem> items;
    /// Set when the stored contents stand; cleared when the container must generate fresh ones.
    bool initGenerate = false;
    /// The container on the same object; null keeps the contents in the fields above.
    SavedContents* contents = nullptr;

    std::vector<FastItem>& Items() { return contents ? contents->Contents() : items; }
    const std::vector<FastItem>& Items() const { return contents ? contents->Contents() : items; }
    /// Stored contents in: checked by the bound container; kept as they are while none is bound.
    void RestoreItems(std::vector<FastItem> stored);
    /// Makes `container` (a component of the same object) the holder of the contents, taking
    /// the ones kept so far. Either side may be added to the object first.
    void Bind(SavedContents* container);
    void SetInitGenerate(bool generated);

    /// Restores the stored contents and decides whether they are renewed.
    void WaitStart();
    /// Every live container's contents into the saved state.
    static void SaveObjects();
    /// "<buildIndex>_<random 0..999>".
    void SetIDObject(int buildIndex);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace hd
