#pragma once
// A deliberate offence: the layer-rule test checks that this include is reported.
#include "apps/desktop/backend/log.h"
