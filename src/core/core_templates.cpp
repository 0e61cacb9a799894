/*
 * Binds the component and field names used in level templates to the C++ types and members that
 * receive the values. The quoted strings are the lookup keys, so they must keep matching the
 * templates letter for letter, odd spellings such as "sptites" included, even when a member is
 * renamed.
 */
#include "core/core_templates.h"

#include "core/loading_overlay.h"
#include "core/localized_text.h"
#include "core/seved_object_inventory.h"
#include "core/test_room.h"
#include "platform/template/template.h"

namespace hd {

void RegisterCoreTemplates(Registry& registry) {
    registry.Component<LocalizedText>("LocalizedText").Field("LocalizationKey", &LocalizedText::LocalizationKey);
    registry.Component<LocalizedDropdown>("LocalizedDropdown")
        .Field("LocalizationKeys", &LocalizedDropdown::LocalizationKeys)
        .Field("value", &LocalizedDropdown::value);
    registry.Component<SevedObjectInventory>("SevedObjectInventory")
        .Field("idObject", &SevedObjectInventory::idObject)
        .Field("updateTime", &SevedObjectInventory::updateTime)
        .Field("waitStart", &SevedObjectInventory::waitStart)
        .Method("WaitStart", &SevedObjectInventory::WaitStart);
    registry.Component<TestRoom>("TestRoom").Field("godMode", &TestRoom::godMode);
    registry.Component<LoadingOnScene>("LoadingOnScene")
        .Field("sptites", &LoadingOnScene::sptites)
        .Field("timer", &LoadingOnScene::timer);
}

}  // namespace hd
