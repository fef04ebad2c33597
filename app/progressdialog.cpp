#include "progressdialog.h"

#include "hexeditor.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

TProgressDialog::TProgressDialog(TCustomHexEditor &editor, int delayMs)
    : FEditor(editor), FPrevious(editor.OnProgress), FDelayMs(delayMs)
{
    FClock.start();
    FEditor.OnProgress = [this](QObject *sender, THexProgressKind kind, const QString &name, Byte percent,
                                bool &cancel) {
        if (FPrevious)
            FPrevious(sender, kind, name, percent, cancel);
        Progress(kind, name, percent, cancel);
    };
}

TProgressDialog::~TProgressDialog()
{
    FEditor.OnProgress = FPrevious;
    delete FDialog;
}

void TProgressDialog::Show(THexProgressKind kind, const QString &name)
{
    FDialog = new QProgressDialog(FEditor.window());
    FDialog->setWindowTitle(QApplication::applicationName());
    FDialog->setLabelText(
        (kind == pkSave ? QStringLiteral("Saving %1") : QStringLiteral("Loading %1")).arg(QFileInfo(name).fileName()));
    FDialog->setToolTip(name);
    FDialog->setCancelButtonText(QStringLiteral("&Cancel"));
    FDialog->setRange(0, 100);
    FDialog->setMinimumDuration(0);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    // Modal: the document cannot be edited, nor another load started, while
    // the work goes on.
    FDialog->setWindowModality(Qt::ApplicationModal);
    FDialog->show();
}

void TProgressDialog::Progress(THexProgressKind kind, const QString &name, Byte percent, bool &cancel)
{
    if (FDialog == nullptr && FClock.elapsed() >= FDelayMs && percent < 100)
        Show(kind, name);
    if (FDialog != nullptr) {
        // At 100 % the bytes are in and the load ends: the document shows at
        // once, and its counting goes on in the background, said in the
        // status line.
        FDialog->setValue(percent);
        // The dialog is modal: input reaches only it, so Cancel works and
        // nothing else can change under the work.
        QApplication::processEvents();
        cancel = cancel || FDialog->wasCanceled();
    } else {
        // Repaints only: the closed file dialog's image is wiped.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
