// A deliberate offence: a folder of sources that no layer rule names.
#include "core/result.h"
