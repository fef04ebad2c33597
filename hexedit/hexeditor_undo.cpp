// The control's access to its undo storage: emptying it and suspending the
// recording of steps.
#include "hexeditor.h"
#include "hexundostorage.h"

void TCustomHexEditor::ResetUndo()
{
    FUndoStorage->Reset();
}

int TCustomHexEditor::UndoBeginUpdate()
{
    return FUndoStorage->BeginUpdate();
}

int TCustomHexEditor::UndoEndUpdate()
{
    return FUndoStorage->EndUpdate();
}
