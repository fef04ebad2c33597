// TEMPORARY link placeholders for operations whose files are being written.
// Whoever implements an operation in its own file deletes its placeholder
// here; this file must be gone before the work is submitted.
#include "hexeditor.h"



