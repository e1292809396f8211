// A deliberate offence: the backend may not include the local server, which sits on top of it.
#include "apps/desktop/server/router.h"
