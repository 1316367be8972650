/*
 * Keeps the statement in progress in one variable for the whole process, empty until the first
 * enterStatement.
 */
#include "errors/program_end.h"

namespace tarvelo {
namespace {
std::optional<ScriptLocation> statementInProgress;
}  // namespace

void enterStatement(ScriptLocation location) { statementInProgress = location; }
std::optional<ScriptLocation> currentStatement() { return statementInProgress; }

}  // namespace tarvelo
