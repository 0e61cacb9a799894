/*
 * Keeps shown texts in step with the language: each component localises once in Start, then again
 * whenever LocalizationChanged is raised, until OnDestroy removes its listener.
 */
#include "core/localized_text.h"

#include "core/localization.h"

namespace hd {

namespace {
// Listens to language changes for as long as the component lives.
template <typename T>
int Follow(T& component) {
    // The handler tests this reference on each call rather than relying on a raw pointer to the
    // component.
    Ref<T> self(component);
    return LocalizationManager::LocalizationChanged.Add([self] {
        if (self) self->Localize();
    });
}
}  // namespace

void LocalizedText::Localize() {
    text = LocalizationManager::Localize(LocalizationKey);
    if (onText) onText(text);
}

void LocalizedText::Start() {
    Localize();
    listener_ = Follow(*this);
}

void LocalizedText::OnDestroy() { LocalizationManager::LocalizationChanged.Remove(listener_); }

void LocalizedDropdown::Localize() {
    // Rebuilt from empty, or each language change would append another set.
    options.clear();
    for (const std::string& key : LocalizationKeys) options.push_back(LocalizationManager::Localize(key));
    // With three options, a `value` of 3 or -1 gives an empty caption.
    caption = value >= 0 && size_t(value) < options.size() ? options[size_t(value)] : std::string();
}

void LocalizedDropdown::Start() {
    Localize();
    listener_ = Follow(*this);
}

void LocalizedDropdown::OnDestroy() { LocalizationManager::LocalizationChanged.Remove(listener_); }

}  // namespace hd
