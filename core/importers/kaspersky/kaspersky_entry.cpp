/*
 * Resets an entry by assigning a fresh one, restoring the default country.
 */
#include "core/importers/kaspersky/kaspersky_entry.h"

namespace tarvek::core {

void reset_kaspersky_entry(KasperskyEntry& entry) { entry = KasperskyEntry{}; }

}  // namespace tarvek::core
