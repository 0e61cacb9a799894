#include "items/usable.h"

namespace hd {
namespace {
UsablePlayer* currentPlayer = nullptr;
PlayerRecord* currentRecord = nullptr;
}  // namespace

UsablePlayer* CurrentUsablePlayer() { return currentPlayer; }
void SetCurrentUsablePlayer(UsablePlayer* player) { currentPlayer = player; }
PlayerRecord* CurrentPlayerRecord() { return currentRecord; }
void SetCurrentPlayerRecord(PlayerRecord* record) { currentRecord = record; }

}  // namespace hd
