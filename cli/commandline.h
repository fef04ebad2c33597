// The command line's entry: sorvane --check / --fix / --help / --version,
// run without a window or a display.
#pragma once

#include "options.h"

// Checks or fixes the files the arguments name, printing the report on
// standard output and errors on standard error; returns the exit status:
// 0 nothing marked (after --fix: nothing left), 1 marked units found or
// left, 2 a usage error or a file that could not be read or written.
int RunCommandLine(int argc, char **argv);
