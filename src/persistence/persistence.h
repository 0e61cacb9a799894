#pragma once
// Saved data: record JSON, byte form, cipher and Base64, the JSON front end over the
// preference store, stored date-times, protected numbers, the whole-number vector and
// record files. Include this header; the others are its parts.
#include "persistence/brim_vector.h"
#include "persistence/byte_array.h"
#include "persistence/cipher.h"
#include "persistence/date_text.h"
#include "persistence/file_controller.h"
#include "persistence/json_controller.h"
#include "persistence/record.h"
#include "persistence/safe_number.h"
