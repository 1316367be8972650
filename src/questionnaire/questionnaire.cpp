#include "questionnaire/questionnaire.h"

namespace tarvelo {

void runQuestionnaire(Console&) {}

}  // namespace tarvelo
