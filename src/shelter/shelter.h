#pragma once
// Shelter generation: what the rest of the game includes.
#include "shelter/layout_dump.h"
#include "platform/render/mesh_merge.h"
#include "shelter/procedural_door.h"
#include "shelter/procedural_generate.h"
#include "shelter/procedural_room.h"
#include "shelter/room_records_io.h"
#include "shelter/shelter_content.h"
#include "shelter/shelter_host.h"
#include "shelter/shelter_objects.h"
