// Failures of a standard stream, mapped from errno onto the numbered device errors.
#pragma once

#include "errors/run_time_error.h"

namespace tarvelo {

RunTimeError deviceErrorFor(int errnoValue);

}  // namespace tarvelo
