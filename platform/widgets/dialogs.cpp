/*
 * Shows message boxes, the save-changes and confirm questions, and file dialogs. Each first asks
 * the responder held in a function-local static and runs its own modal loop only when none is set.
 * The Create functions build the boxes unshown, so their settings can be checked, and the Ask
 * functions turn the chosen button into a result. TFileDialog builds a QFileDialog, lets the
 * derived class Configure its mode, and passes the initial name through DisplayFileName and the
 * chosen path through FileNameFromDialog.
 */
#include "dialogs.h"

#include "filenames.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

TDialogResponder &Responder()
{
    // Built on first use, so SetDialogResponder works from any point in the program.
    static TDialogResponder responder;
    return responder;
}

std::unique_ptr<QMessageBox> CreateBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    // No parent: the box is application-modal and centred on the screen.
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok);
    // With plain text, markup characters such as '<' in a message show literally instead of as
    // rich text.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void RunBox(TDialogRequest::TKind kind, std::unique_ptr<QMessageBox> box)
{
    // A copy: the responder may replace itself while it answers.
    if (const TDialogResponder responder = Responder()) {
        // The box's own title and text go into the request, so the responder sees exactly what
        // would be shown. Its answer is not used for these one-button boxes.
        responder({kind, box->windowTitle(), box->text(), QString()});
        return;
    }
    box->exec();
}

} // namespace

void SetDialogResponder(TDialogResponder responder)
{
    Responder() = std::move(responder);
}

std::unique_ptr<QMessageBox> CreateMessageBox(const QString &caption, const QString &text)
{
    return CreateBox(QMessageBox::NoIcon, caption, text);
}

std::unique_ptr<QMessageBox> CreateErrorBox(const QString &caption, const QString &text)
{
    return CreateBox(QMessageBox::Critical, caption, text);
}

void ShowMessage(const QString &text)
{
    RunBox(TDialogRequest::dkMessage, CreateMessageBox(QGuiApplication::applicationDisplayName(), text));
}

void ShowErrorBox(const QString &caption, const QString &text)
{
    RunBox(TDialogRequest::dkError, CreateErrorBox(caption, text));
}

// ---- the question whether to save changes ---------------------------------------

std::unique_ptr<QMessageBox> CreateSaveChangesBox(const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text);
    box->setTextFormat(Qt::PlainText);
    // Each button has its mnemonic: Alt+S, Alt+D, Alt+C.
    QPushButton *save = box->addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    return box;
}

TSaveChangesAnswer AskSaveChanges(const QString &text)
{
    const std::unique_ptr<QMessageBox> box = CreateSaveChangesBox(text);
    QString chosen;
    if (const TDialogResponder responder = Responder()) {
        const TDialogAnswer answer = responder({TDialogRequest::dkQuestion, box->windowTitle(), box->text(), QString()});
        // A rejected answer means Cancel whatever Button says. An accepted answer must name the
        // caption without '&' ("Save" or "Discard"), otherwise it also counts as Cancel.
        chosen = answer.Accepted ? answer.Button : QString();
    } else {
        box->exec();
        if (box->clickedButton())
            chosen = box->clickedButton()->text().remove(QLatin1Char('&'));
    }
    // The '&' is removed so the shown caption compares with the plain words. A box closed with no
    // clicked button leaves chosen empty, which falls through to Cancel.
    if (chosen == QLatin1String("Save"))
        return scSave;
    if (chosen == QLatin1String("Discard"))
        return scDiscard;
    return scCancel;
}

bool AskToConfirm(const QString &text, const QString &confirm)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text);
    box.setTextFormat(Qt::PlainText);
    QPushButton *yes = box.addButton(confirm, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    if (const TDialogResponder responder = Responder()) {
        const TDialogAnswer answer = responder({TDialogRequest::dkQuestion, box.windowTitle(), box.text(), QString()});
        // Only the exact confirm caption counts; any other button, or a rejected answer, means
        // Cancel.
        return answer.Accepted && answer.Button == confirm;
    }
    box.exec();
    // The button pointer is compared rather than its text, so a confirm caption containing '&'
    // still matches.
    return box.clickedButton() == yes;
}

// ---- file dialogs ---------------------------------------------------------------

TFileDialog::TFileDialog(QObject *owner, TDialogRequest::TKind kind) : QObject(owner), FKind(kind) {}

std::unique_ptr<QFileDialog> TFileDialog::CreateDialog() const
{
    // The owner becomes the parent only when it is a widget; with a plain QObject owner,
    // qobject_cast gives null and the dialog has no parent.
    auto dialog = std::make_unique<QFileDialog>(qobject_cast<QWidget *>(parent()));
    dialog->setSizeGripEnabled(true);
    Configure(*dialog);
    // The dialog knows names only as it shows them, and takes a whole path
    // it cannot find on disk as relative: the folder and the name go apart.
    if (!FFileName.isEmpty()) {
        const QString shown = DisplayFileName(FFileName);
        // For example, "/home/a/b.txt" gives folder "/home/a" and name "b.txt", and "/b.txt" gives
        // "/" and "b.txt". A bare "b.txt" (cut -1) sets no folder and selects "b.txt" through
        // mid(0).
        const qsizetype cut = shown.lastIndexOf(QLatin1Char('/'));
        if (cut >= 0)
            dialog->setDirectory(cut == 0 ? QStringLiteral("/") : shown.left(cut));
        dialog->selectFile(shown.mid(cut + 1));
    }
    return dialog;
}

bool TFileDialog::Execute()
{
    if (const TDialogResponder responder = Responder()) {
        // The responder gets the stored FileName as the initial name. Its chosen path goes through
        // FileNameFromDialog just like a real choice.
        const TDialogAnswer answer = responder({FKind, QString(), QString(), FFileName});
        if (answer.Accepted)
            FFileName = FileNameFromDialog(answer.FileName);
        return answer.Accepted;
    }
    const std::unique_ptr<QFileDialog> dialog = CreateDialog();
    // A cancelled dialog, or one with nothing selected, leaves FileName unchanged.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    FFileName = FileNameFromDialog(dialog->selectedFiles().constFirst());
    return true;
}

void TOpenDialog::Configure(QFileDialog &dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be confirmed.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All files (*)"));
}

void TSaveDialog::Configure(QFileDialog &dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing an existing file needs the user's confirmation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}
