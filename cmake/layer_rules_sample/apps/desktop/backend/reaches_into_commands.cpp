// A deliberate offence: what the commands stand on may not include a command.
#include "apps/desktop/backend/commands/vault_commands.h"
