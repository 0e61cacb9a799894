#pragma once
// Shelter containers and their loot: every crate, locker and bag a room places becomes a
// container filled from its loot table ("Loot/<lootTable>") when the room is made; a saved
// container on the object restores its contents instead.
#include <string>
#include <vector>

namespace hd {
class Engine;
class GameObject;
}

namespace hd::app {

/// Turns every shelter container of the running level that has no contents side yet into a
/// filled container, and its traders and TVs into usable ones. A table that cannot be read is
/// logged and leaves the container (stock, gift) empty.
void FillShelterContainers(Engine& engine);

/// Makes `object` a container filled from the loot table `table` ("Loot/<table>") when it wakes;
/// a table that cannot be read is logged and leaves it empty.
void MakeLootContainer(GameObject& object, const std::string& table);

/// Makes `object` a trader whose stock is drawn from the loot table `table` when it wakes.
void MakeTrader(GameObject& object, const std::string& table);

/// Errors for every authored container whose loot table does not exist or cannot be read.
std::vector<std::string> CheckContainerTables();

}  // namespace hd::app
