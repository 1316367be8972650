// The program's own script: title screen, ten statements, verdict, closing advice.
#pragma once

#include "console/console.h"
#include "errors/program_end.h"

namespace tarvelo {

// Runs the script on the console; `progress` follows the statement in progress.
void runQuestionnaire(Console& console, ScriptProgress& progress);

}  // namespace tarvelo
