// A deliberate offence: a command may not include the dispatcher that calls it.
#include "apps/desktop/backend/dispatch.h"
