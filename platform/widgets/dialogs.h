// Modal boxes and file dialogs, with one seam through which tests answer
// them instead of a person.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

// What a box or a dialog is about to ask.
struct TDialogRequest {
    enum TKind { dkMessage, dkError, dkOpenFile, dkSaveFile, dkQuestion };
    TKind Kind = dkMessage;
    QString Caption;
    QString Text;     // the box's text; empty for file dialogs
    QString FileName; // the file dialog's initial file name
};

// The answer to a request: whether it was confirmed and, for a file dialog,
// the chosen path.
struct TDialogAnswer {
    bool Accepted = true;
    QString FileName;
    QString Button; // for a question: the caption of the button chosen
};

using TDialogResponder = std::function<TDialogAnswer(const TDialogRequest &)>;

// While a responder is set, every box and dialog asks it instead of running
// a modal loop; an empty responder restores the real dialogs.
void SetDialogResponder(TDialogResponder responder);

// A modal box with the application title as caption, the text and one "OK"
// button, centred on the screen; returns when it is closed.
void ShowMessage(const QString &text);

// The standard error box: caption, error icon, text and one OK button.
void ShowErrorBox(const QString &caption, const QString &text);

// The boxes as they are shown (not yet shown), so that their settings can be
// checked.
std::unique_ptr<QMessageBox> CreateMessageBox(const QString &caption, const QString &text);
std::unique_ptr<QMessageBox> CreateErrorBox(const QString &caption, const QString &text);

// The answers to the question whether to save changes.
enum TSaveChangesAnswer { scSave, scDiscard, scCancel };

// Asks the question (the application title as caption) with the buttons
// "Save", "Discard" and "Cancel"; Escape or closing the box is Cancel.
TSaveChangesAnswer AskSaveChanges(const QString &text);
// The box as AskSaveChanges shows it (not yet shown).
std::unique_ptr<QMessageBox> CreateSaveChangesBox(const QString &text);

// Asks the question (the application title as caption) with the buttons
// confirm and "Cancel"; true only for confirm. Escape or closing the box
// is Cancel, and so is Enter: the box guards against a hasty step.
bool AskToConfirm(const QString &text, const QString &confirm);

// A file dialog component: Execute runs the dialog and, when the user
// confirmed a file, returns true with its full path in FileName, its bytes
// recovered from what the dialog shows (FileNameFromDialog, which raises
// EFOpenError when they cannot be).
class TFileDialog : public QObject {
    Q_OBJECT

public:
    bool Execute();
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    // The dialog as Execute shows it (not yet shown).
    std::unique_ptr<QFileDialog> CreateDialog() const;

protected:
    TFileDialog(QObject *owner, TDialogRequest::TKind kind);
    virtual void Configure(QFileDialog &dialog) const = 0;

private:
    TDialogRequest::TKind FKind;
    QString FFileName;
};

// Chooses an existing file; filter "All files (*)".
class TOpenDialog : public TFileDialog {
    Q_OBJECT

public:
    explicit TOpenDialog(QObject *owner = nullptr) : TFileDialog(owner, TDialogRequest::dkOpenFile) {}

protected:
    void Configure(QFileDialog &dialog) const override;
};

// Chooses a file to write; asks before an existing file is replaced.
class TSaveDialog : public TFileDialog {
    Q_OBJECT

public:
    explicit TSaveDialog(QObject *owner = nullptr) : TFileDialog(owner, TDialogRequest::dkSaveFile) {}

protected:
    void Configure(QFileDialog &dialog) const override;
};
