// `sorvane --lsp`: the language server on standard input and output.
#pragma once

// Serves one client until it says exit or its input ends; returns the exit
// status (0 after shutdown and exit, 1 otherwise, 2 for unusable options).
int RunLanguageServer(int argc, char **argv);
