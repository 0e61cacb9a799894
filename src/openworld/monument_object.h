#pragma once
// Monuments: points of interest guarded by enemies and holding loot, refreshed a day (or, for
// one-time monuments, while never cleared) after they were last refreshed; the entrance to the
// shelter; and the marker contract of the maps.
#include "openworld/world_content.h"
#include "openworld/world_host.h"
#include "persistence/date_text.h"
#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace hd {

class ProceduralOpenWorld;

/// A point of interest shown on the world map and the minimap.
class IPointOnMap {
public:
    virtual ~IPointOnMap() = default;
    virtual TypeOnFog typeOnFog() const = 0;
    /// World (x, z).
    virtual Vec2 position() const = 0;
    virtual std::string sprite() const = 0;
    virtual std::string textName() const = 0;
    virtual void AddPointOnMap() = 0;
};

class MonumentObject : public Component, public IPointOnMap {
public:
    /// Monuments of the running single-player world, in registration order.
    static inline std::vector<MonumentObject*> monuments;

    int idObject = 0;
    DateTime timeNext = MinDateTime();
    std::string _sprite;
    std::string _textName;
    TypeOnFog _typeOnFog = TypeOnFog::downFog;
    bool onceEnemy = false;
    std::vector<std::string> enemyes;
    std::vector<Vec3> PointSpawnEnemy;  ///< relative to the monument
    int countEnemy = 0;
    int lastCountEnemy = 1;
    std::vector<std::string> lootPref;
    std::vector<Vec3> pointslootSpawn;  ///< relative to the monument
    int countLoot = 0;
    std::vector<Ref<GameObject>> enemiesInWorld;
    std::vector<Ref<GameObject>> lootsInWorld;

    void Setup(const MonumentKind& kind, WorldHost& host);

    TypeOnFog typeOnFog() const override { return _typeOnFog; }
    Vec2 position() const override;
    std::string sprite() const override { return _sprite; }
    std::string textName() const override { return _textName; }
    void AddPointOnMap() override;
    std::string GetID() const { return _textName + std::to_string(idObject); }

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    void Init();
    void SpawnEnemy();
    void SpawnLoot();
    void RemoveEnemy(GameObject& enemy);
    /// Living enemies (ones destroyed since are dropped first).
    int LivingEnemies();
    /// Stores every monument's state in the saved game (SaveLocal runs it).
    static void SaveObjects();
    /// Drops the monuments of a world that goes away.
    static void ForgetWorld(ProceduralOpenWorld& world);

private:
    WorldHost* host_ = nullptr;
    bool savedRead_ = false;  // the saved record is read once per world load
    bool registered_ = false;
    bool warnedEmpty_ = false;
    void Refresh();
};

/// The way down into the shelter: walking into it moves the player to the shelter level.
class ShelterEntrance : public Component {
public:
    void Setup(ProceduralOpenWorld& world, std::string level);
    void OnTriggerEnter(Collider& other) override;

private:
    ProceduralOpenWorld* world_ = nullptr;
    std::string level_;
};

}  // namespace hd
