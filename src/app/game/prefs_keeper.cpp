/*
 * Flushes the preference store; a failure is logged and goes no further.
 */
#include "app/game/prefs_keeper.h"

#include "platform/core/log.h"

namespace hd::app {

void PrefsKeeper::Flush() {
    if (auto flushed = store_.Flush(); !flushed) log::Error("settings not saved: {}", flushed.error());
}

}  // namespace hd::app
