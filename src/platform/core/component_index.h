#pragma once
// The engine's components in creation order, with one bit per component for each question a
// frame asks of them (on an active object? enabled? does its Update need a call?), and for
// each class family a caller asked about. The per-frame loops walk these bits, so a frame
// costs what the components it calls cost, not every component ever created.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hd {

class Component;

/// The sets a component may belong to; the engine keeps each one true as states change.
enum class ComponentSet : uint8_t {
    Active,       ///< its object is active in the hierarchy, not queued for destruction
    Enabled,      ///< OnEnable was called and OnDisable not since (not queued for destruction)
    Update,       ///< enabled, started, and its class has an Update of its own
    FixedUpdate,  ///< the same for FixedUpdate
    LateUpdate,   ///< the same for LateUpdate
    Count,
};

constexpr uint8_t SetBit(ComponentSet set) { return uint8_t(1u << unsigned(set)); }

class ComponentIndex {
public:
    using FamilyTest = bool (*)(const Component&);

    /// Appends a component (last in the order) with no set bits; returns its slot.
    size_t Add(Component& component);
    /// Empties a slot; the order of the others is kept.
    void Remove(size_t slot);
    /// Makes the slot's membership of every set equal to `sets` (a mask of SetBit).
    void Assign(size_t slot, uint8_t sets);

    size_t size() const { return slots_.size(); }
    Component* at(size_t slot) const { return slots_[slot]; }

    /// Drops empty slots once they are a quarter of the list; calls `moved(component, slot)`
    /// for each component whose slot changed. Not while a walk is under way.
    template <typename Moved>
    void CompactIfSparse(Moved&& moved) {
        if (holes_ == 0 || holes_ * 4 < slots_.size()) return;
        const std::vector<Component*> old = std::move(slots_);
        std::vector<std::vector<uint64_t>> oldBits(std::move(bits_));
        std::vector<std::vector<uint64_t>> oldFamilies;
        for (Family& f : families_) oldFamilies.push_back(std::move(f.bits));
        slots_.clear();
        bits_.assign(size_t(ComponentSet::Count), {});
        for (Family& f : families_) f.bits.clear();
        holes_ = 0;
        for (size_t i = 0; i < old.size(); ++i) {
            if (!old[i]) continue;
            const size_t slot = slots_.size();
            slots_.push_back(old[i]);
            GrowBits();
            for (size_t s = 0; s < bits_.size(); ++s) Put(bits_[s], slot, Test(oldBits[s], i));
            for (size_t f = 0; f < families_.size(); ++f) Put(families_[f].bits, slot, Test(oldFamilies[f], i));
            if (slot != i) moved(*old[i], slot);
        }
    }

    /// Calls `visit(component)` for the members of `set`, in creation order, stopping when it
    /// returns true. Membership is read as the walk reaches each slot, so a component that
    /// joins further on is visited and one that leaves before its turn is not; components added
    /// during the walk are not.
    template <typename Visit>
    bool VisitUntil(ComponentSet set, Visit&& visit) const {
        return Walk(bits_[size_t(set)], kNoFamily, visit);
    }
    /// The same for the members of `set` in a class family (see `FamilyOf`).
    template <typename Visit>
    bool VisitFamilyUntil(size_t family, ComponentSet set, Visit&& visit) const {
        return Walk(bits_[size_t(set)], family, visit);
    }

    /// The family of components that pass `test` (a class check), made on the first call for
    /// `key` by testing every component once; later components are tested as they are added,
    /// once per class.
    size_t FamilyOf(std::type_index key, FamilyTest test) const;

private:
    struct Family {
        std::type_index key;
        FamilyTest test;
        std::vector<uint64_t> bits;
    };

    static constexpr size_t kNoFamily = ~size_t(0);

    static bool Test(const std::vector<uint64_t>& words, size_t slot) {
        return (words[slot / 64] >> (slot % 64)) & 1u;
    }
    static void Put(std::vector<uint64_t>& words, size_t slot, bool on) {
        const uint64_t bit = uint64_t(1) << (slot % 64);
        if (on)
            words[slot / 64] |= bit;
        else
            words[slot / 64] &= ~bit;
    }
    void GrowBits();
    uint32_t FamiliesOfClass(const Component& component) const;

    template <typename Visit>
    bool Walk(const std::vector<uint64_t>& set, size_t family, Visit& visit) const {
        const size_t end = slots_.size();
        for (size_t w = 0; w * 64 < end; ++w) {
            // Words are read again after each visit: the visit may change membership further on
            // (and may add components or families, which can move the word arrays).
            auto word = [&] { return family == kNoFamily ? set[w] : set[w] & families_[family].bits[w]; };
            for (uint64_t bits = word(); bits;) {
                const unsigned bit = unsigned(std::countr_zero(bits));
                const size_t slot = w * 64 + bit;
                if (slot >= end) return false;
                if (Component* c = slots_[slot]; c && visit(*c)) return true;
                bits = bit == 63 ? 0 : word() & (~uint64_t(0) << (bit + 1));
            }
        }
        return false;
    }

    std::vector<Component*> slots_;
    size_t holes_ = 0;
    std::vector<std::vector<uint64_t>> bits_ = std::vector<std::vector<uint64_t>>(size_t(ComponentSet::Count));
    mutable std::vector<Family> families_;
    mutable std::unordered_map<std::type_index, uint32_t> classFamilies_;  // class -> family mask
};

}  // namespace hd
