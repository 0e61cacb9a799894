#pragma once
// `Core`: the static registry through which the game reaches its long-lived services and
// the objects of the current level. A null entry means the object is absent; every user
// tests for null. Entries are weak handles, so a destroyed object reads as null.
#include "core/level_contracts.h"
#include "core/online_manager.h"
#include "persistence/byte_array.h"

namespace hd {

class GameManager;
class PlayerInformationStatic;
class SoundManager;
class BrimSocialPlatforms;
namespace shelter {
class AssetObjectsRoom;
class ProceduralGenerate;
}  // namespace shelter
// Built by later subsystems; they set their entry when created.
class AssetBundleEnemy;
class InventoryScript;
class TutorialController;
class ProceduralOpenWorld;
class MapSerializable;
class BuildingSystem;

struct Core {
    static inline Ref<GameManager> gameManager;
    static inline Ref<AssetBundleEnemy> enemies;
    /// The room-object catalogue: a plain table owned by the shelter content.
    static inline const shelter::AssetObjectsRoom* assetObjectsRoom = nullptr;
    static inline Ref<InventoryScript> inventory;
    static inline Ref<LocalPlayer> player;
    static inline Ref<PlayerInformationStatic> pis;
    static inline Ref<shelter::ProceduralGenerate> proceduralGenerate;
    static inline Ref<GameHud> hud;
    static inline Ref<SoundManager> sound;
    static inline Ref<OnlineService> online;
    static inline Ref<OnlineGame> onlineGame;
    static inline Ref<TutorialController> tutorial;
    static inline Ref<BrimSocialPlatforms> social;
    static inline Ref<ProceduralOpenWorld> openWorldMap;
    /// The loaded world map: a plain record owned by the open-world loader.
    static inline MapSerializable* mapSerializable = nullptr;
    static inline Ref<BuildingSystem> buildingSystem;
    /// A level is still being generated: spawn points must not place the player yet.
    static inline bool loading = false;

    /// Empties every entry (a fresh engine in the same process).
    static void Clear();

    /// The byte form of a record (network payloads); no record gives no bytes.
    template <Record T>
    static Bytes ToByteArray(const T* record) {
        return hd::ToByteArray(record);
    }
    /// The record held in bytes made by ToByteArray from the same type.
    template <Record T>
    static Result<T> FromByteArray(ByteView bytes) {
        return hd::FromByteArray<T>(bytes);
    }
};

}  // namespace hd
