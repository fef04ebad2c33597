#include "mainwindow.h"
// TEMP-UNDO
bool TForm1::ConfirmReplaceDocument() { return true; }
