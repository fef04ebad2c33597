// The main window: four buttons above the hex editor control, which shows
// the document with every marked byte in yellow on maroon.
#pragma once

#include "canvas.h"
#include "types.h"

#include <QWidget>
#include <memory>

class QFrame;
class QPushButton;
class THexEditor;
class TOpenDialog;
class TSaveDialog;
class TRange;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window from its stored layout, then runs FormCreate; an
    // exception from FormCreate is shown and creation goes on.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QFrame *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;
    TOpenDialog *OpenDialog1 = nullptr;
    THexEditor *HexEditor1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    TSaveDialog *SaveDialog1 = nullptr;

    // "Open...": loads the file the user chooses.
    void Button1Click(QObject *Sender);
    // Draws the cells of marked bytes yellow on maroon.
    void ODMarkByte(QObject *Sender, TCanvas *ACanvas, int ACol, int ARow, QString &AWideText, TRect ARect,
                    bool &ADefaultDraw);
    // Prepares the control for marking and fills MarkedBytes from sorvane.ini.
    void FormCreate(QObject *Sender);
    // "Prev": moves to the nearest marked byte before the cursor.
    void Button2Click(QObject *Sender);
    // "Next": moves to the nearest marked byte after the cursor.
    void Button3Click(QObject *Sender);
    // "Save as": writes the document to the file the user chooses.
    void Button4Click(QObject *Sender);

    // Asks "Save changes to ..." (Save, Discard, Cancel) when the document
    // is modified; true when it may be closed or replaced: it was not
    // modified, it was saved, or the user discards the changes.
    bool ConfirmReplaceDocument();
    // Runs "Save as"; true when the document was saved, false when the
    // dialog was cancelled. A failed save raises.
    bool SaveDocumentAs();
    // "Sorvane" for an unmodified Untitled document, else the file's name,
    // "*" before it while modified, and " — Sorvane".
    void UpdateTitle();

protected:
    // Asks before unsaved changes are closed with the window.
    void closeEvent(QCloseEvent *event) override;
    // The window's own events; an exception of a handler is shown here.
    bool event(QEvent *e) override;

private:
    // Creates the controls with the window's stored settings, in the order
    // of the stored layout, and lets the control finish them.
    void ApplyStoredLayout();
    // Moves the cursor to a found marked byte and gives the control focus.
    void GoToMarkedByte(int pos);
    // Keeps the title current as the document changes.
    void FollowDocumentInTitle();
    // The document's file name without its folder.
    QString DocumentName() const;
};

// The main window, set when the application creates it.
extern TForm1 *Form1;
// The marked byte values: created by FormCreate, read for the rest of the run.
extern std::unique_ptr<TRange> MarkedBytes;
