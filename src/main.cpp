/*
 * Passes the arguments to startProgram, which ends the process itself.
 */
#include "process/start.h"

int main(int argc, char** argv) { tarvelo::startProgram(argc, argv); }
