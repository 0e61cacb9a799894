/*
 * Keeps the component slots and their bit sets in step. Every slot has one bit in each state set
 * and in each class family. Add appends, Remove leaves a hole that is not reused, and Assign
 * rewrites only the state bits, since a component's class does not change.
 */
#include "platform/core/component_index.h"

#include "platform/core/object.h"

#include <cassert>

namespace hd {

void ComponentIndex::GrowBits() {
    // Rounded up to whole words: 64 slots need one, 65 need two.
    const size_t words = (slots_.size() + 63) / 64;
    for (auto& set : bits_) set.resize(words, 0);
    for (Family& f : families_) f.bits.resize(words, 0);
}

size_t ComponentIndex::Add(Component& component) {
    const size_t slot = slots_.size();
    slots_.push_back(&component);
    GrowBits();
    if (const uint32_t mask = FamiliesOfClass(component))
        for (size_t f = 0; f < families_.size(); ++f) Put(families_[f].bits, slot, (mask >> f) & 1u);
    return slot;
}

void ComponentIndex::Remove(size_t slot) {
    // A second removal of the same slot must not count another hole.
    if (!slots_[slot]) return;
    slots_[slot] = nullptr;
    ++holes_;
    for (auto& set : bits_) Put(set, slot, false);
    for (Family& f : families_) Put(f.bits, slot, false);
}

void ComponentIndex::Assign(size_t slot, uint8_t sets) {
    for (size_t s = 0; s < bits_.size(); ++s) Put(bits_[s], slot, (sets >> s) & 1u);
}

uint32_t ComponentIndex::FamiliesOfClass(const Component& component) const {
    if (families_.empty()) return 0;
    // Tests run once per concrete class and the answer is kept as a mask, where bit f stands for
    // families_[f].
    auto [entry, added] = classFamilies_.try_emplace(typeid(component), 0u);
    if (added)
        for (size_t f = 0; f < families_.size(); ++f)
            if (families_[f].test(component)) entry->second |= 1u << f;
    return entry->second;
}

size_t ComponentIndex::FamilyOf(std::type_index key, FamilyTest test) const {
    for (size_t f = 0; f < families_.size(); ++f)
        if (families_[f].key == key) return f;
    assert(families_.size() < 32 && "class families are kept in a 32-bit mask");
    const size_t f = families_.size();
    families_.push_back({key, test, std::vector<uint64_t>((slots_.size() + 63) / 64, 0)});
    classFamilies_.clear();  // every class's mask lacks the new family
    // Components added before the family existed get their bits here; later ones get them in Add.
    for (size_t slot = 0; slot < slots_.size(); ++slot)
        if (const Component* c = slots_[slot]; c && FamiliesOfClass(*c) >> f & 1u)
            families_[f].bits[slot / 64] |= uint64_t(1) << (slot % 64);
    return f;
}

}  // namespace hd
