// The process's entry: the command line, the terminal back end, one run, the exit.
#pragma once

namespace tarvelo {

[[noreturn]] void startProgram(int argc, char** argv);

}  // namespace tarvelo
