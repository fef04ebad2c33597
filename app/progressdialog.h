// Progress of a long load or save in the main window: a dialog with the
// file's name, a bar driven by the control's progress reports, and Cancel.
//
// While it exists it takes the control's OnProgress. The dialog appears only
// when the work lasts longer than a moment; until then, and while it shows,
// each report lets the window repaint, so that nothing on screen freezes.
// Cancel (or closing the dialog) makes the next report cancel the work, which
// the control ends as any cancelled load or save.
#pragma once

#include "hexeditor_types.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

class TCustomHexEditor;

class TProgressDialog {
public:
    // The dialog waits delayMs after construction before it may show.
    explicit TProgressDialog(TCustomHexEditor &editor, int delayMs = 300);
    ~TProgressDialog();
    TProgressDialog(const TProgressDialog &) = delete;
    TProgressDialog &operator=(const TProgressDialog &) = delete;

    // The dialog once it has shown, else null.
    QProgressDialog *Dialog() const { return FDialog; }

private:
    void Progress(THexProgressKind kind, const QString &name, Byte percent, bool &cancel);
    void Show(THexProgressKind kind, const QString &name);

    TCustomHexEditor &FEditor;
    THexProgressEvent FPrevious;
    QElapsedTimer FClock;
    int FDelayMs;
    QPointer<QProgressDialog> FDialog;
};
