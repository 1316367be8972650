// The program's own script: title screen, ten statements, verdict, closing advice.
#pragma once

#include "console/console.h"

namespace tarvelo {

void runQuestionnaire(Console& console);

}  // namespace tarvelo
