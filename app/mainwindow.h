// The main window: four buttons above the hex editor control, which shows
// the document with every marked byte in yellow on maroon.
#pragma once

#include "encodingguess.h"

#include "canvas.h"
#include "settingsfile.h"
#include "types.h"

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QFrame;
class QPushButton;
class THexEditor;
class TOpenDialog;
class TSaveDialog;
class TRange;
class TDocumentStatistics;
class TFindBar;
class TInventoryPanel;
struct TConvertedText;
class TStatusLine;
class TFixCommands;
struct TMarkValue;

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

    // The status line under the control and the inventory panel beside it.
    TStatusLine *StatusLine1 = nullptr;
    TInventoryPanel *InventoryPanel1 = nullptr;
    TFindBar *FindBar1 = nullptr;
    // The bar that says the file changed on disk.
    class TFileChangedBar *FileChangedBar() const { return FFileChangedBar; }
    // Enter in the find bar: the next (or previous) match, round the end
    // when there is none before it, selected in the control.
    void FindInDocument(bool forward);
    TDocumentStatistics *Statistics() const { return FStatistics; }

    // Opens the file named on the command line as soon as the event loop
    // runs; an error shows as for "Open..." and the empty document stays.
    void OpenFileAtStart(const QString &fileName);
    // Opens a file handed to the window (command line, drop) after asking
    // about unsaved changes.
    void OpenDocument(const QString &fileName);
    // Ctrl+S: saves a named document to its own file, runs "Save as" for an
    // Untitled one; true when the document was saved. A failed save raises.
    bool SaveDocument();
    // Ctrl+G: asks for an offset or line:column and moves there.
    void ShowGotoDialog();
    // Moves the cursor to what was typed in Go to; returns an empty text, or
    // the reason it moved nothing.
    QString GoToText(const QString &text);
    // F9 and the status line's button: shows or hides the inventory panel.
    void ToggleInventory();
    // Puts the inventory panel beside (Qt::RightDockWidgetArea) or under
    // (Qt::BottomDockWidgetArea) the data, as dragging its title does.
    void PlaceInventory(Qt::DockWidgetArea area);

    // Ctrl+U and the status line's mode: marks bytes or UTF-8 characters
    // from now on; the file is not rewritten.
    void ToggleEncoding();
    // Ctrl+Shift+U: "Convert to UTF-8…", the dialog, then the conversion.
    void ShowConvertDialog();
    // The document becomes its conversion, as one undo step, and is marked
    // as UTF-8 from then on; returns what the status line shows.
    QString ConvertDocument(const TConvertedText &conversion);
    // The fixes at the cursor (F4, Shift+F4 and the context menus); each
    // shows its outcome in the status line.
    void FixAtCursor();
    void FixAllLikeCursor();
    void RemoveAtCursor();
    void AllowAtCursor();
    void AlwaysAllowAtCursor();
    // The fixes' menu for the unit at the cursor.
    void ShowFixMenu(const QPoint &globalPos);
    // The settings read from sorvane.ini at start, and the file.
    const TMarkingSettings &MarkingSettings() const { return FMarkingSettings; }

    // Asks "Save changes to ..." (Save, Discard, Cancel) when the document
    // is modified; true when it may be closed or replaced: it was not
    // modified, it was saved, or the user discards the changes.
    bool ConfirmReplaceDocument();
    // Runs "Save as"; true when the document was saved, false when the
    // dialog was cancelled. A failed save raises.
    bool SaveDocumentAs();
    // Saves the document to fileName, after asking when that is its own
    // file and another program changed it since it was opened; false when
    // the user declined.
    bool SaveDocumentTo(const QString &fileName);
    // Tells what another program did to the file of a mapped document.
    void ReportFileTrouble(const QString &message);
    // "Sorvane" for an unmodified Untitled document, else the file's name,
    // "*" before it while modified, and " — Sorvane".
    void UpdateTitle();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Asks before unsaved changes are closed with the window.
    void closeEvent(QCloseEvent *event) override;
    // The window's own events; an exception of a handler is shown here.
    bool event(QEvent *e) override;

private:
    // Creates the controls with the window's stored settings, in the order
    // of the stored layout, and lets the control finish them.
    void ApplyStoredLayout();
    // Moves the cursor to a byte (a found marked byte, a Go to target) and
    // gives the control focus.
    void GoToMarkedByte(int pos);

    // Puts the status line under the control and the inventory panel beside
    // it; the control gives up their room.
    void AddStatusAndInventory();
    // The window-wide keys: F3, Shift+F3, Ctrl+O, Ctrl+S, Ctrl+Shift+S,
    // Ctrl+G, F9.
    void CreateShortcuts();
    // Widens the window, when needed, so that a whole row shows: the gutter,
    // every byte column and the character field.
    void FitWidthToRow();
    // Keeps the statistics current from the control's changes.
    void ConnectStatistics();
    // Updates the status line once the current event has been handled.
    void ScheduleStatusUpdate();
    void UpdateStatusLine();
    // Next (forward) or Prev: the nearest marked byte after or before the
    // cursor, or of the value selected in the inventory panel only.
    void StepToMarkedByte(bool forward);
    // F3 and Shift+F3: StepToMarkedByte, and at the last finding an offer
    // to go round, which a second press at the same place takes.
    void StepWithWrap(bool forward);
    struct TWrapOffer {
        bool Forward = true;
        int Cursor = 0;
        QString Text;
    };
    std::optional<TWrapOffer> FWrapOffer;
    void ShowInventoryRows();
    // The panel was shown or hidden, by any of F9, the menu, the status
    // line's button or its own close button.
    void InventoryShown(bool shown);
    // Enlarges the window for the shown panel as far as the screen allows,
    // or gives the room back.
    void MakeRoomForInventory(bool shown);
    // The control and the inventory's dock.
    class QMainWindow *FDataArea = nullptr;
    // How much showing the inventory enlarged the window.
    QSize FInventoryGrowth;

    // Reads the marking settings of sorvane.ini; an unreadable value is
    // shown in one message and keeps its default.
    void ReadMarkingSettings(const QString &configFile);
    // Puts the settings into the statistics' marking mode.
    void ApplyMarkingSettings();
    // F4, Shift+F4, Ctrl+U, the context menus and the mode's button.
    void CreateMarkingCommands();
    // Watches the document's file for changes by other programs (a bar
    // offers Reload or Keep mine); WatchDocumentFile follows the document
    // after each load and save.
    void CreateFileWatcher();
    void WatchDocumentFile();
    void FileChangedOnDisk();
    class TFileChangedBar *FFileChangedBar = nullptr;
    class QFileSystemWatcher *FWatcher = nullptr;
    QString FWatchedStamp;
    // The menu bar, which lists every command with its key.
    void CreateMenuBar();
    bool FMenuBarPlaced = false;
    // The find bar under the data, Ctrl+F and F6.
    void CreateFindBar();
    // The bytes the find bar asks for; nullopt with the reason when its
    // text cannot be found as it stands.
    std::optional<std::string> FindPatternBytes(QString &error) const;
    // F6: the keyboard goes to the next pane that shows.
    void CyclePanes();
    // Keeps the window inside the screen's available area, at any scale.
    void FitToScreen();
    // The control's colours as stored, which a dark palette adjusts.
    std::unique_ptr<class THexColors> FStoredColors;
    // Runs a fix and shows its text in the status line until the cursor moves.
    void ShowCommandResult(const QString &text);
    // After a save: how many marked units the saved file still holds, and,
    // when it had other names (links), that those keep the old contents.
    void ReportSaved(std::uint64_t links = 1);
    // Whether the loaded document should be read as UTF-8 (for the hint).
    void CheckEncodingHint();
    // The rules of sorvane.ini, completed by what the .editorconfig files
    // above the document's file say of it (sorvane.ini wins where it
    // speaks).
    void ApplyEditorConfig();
    std::string EncodingHint() const;

    TDocumentStatistics *FStatistics = nullptr;
    bool FStatusUpdatePending = false;
    // The cursor position at which the status line's message was shown; the
    // message goes when the cursor moves.
    int FMessagePos = -1;

    TMarkingSettings FMarkingSettings;
    QString FConfigFile;
    std::unique_ptr<TFixCommands> FFixes;
    bool FLooksLikeUtf8 = false;
    // The encoding a document that is not UTF-8 looks like, for the hint.
    TEncodingGuess FEncodingGuess;
    std::string FEditorConfigNote; // what .editorconfig set for the document
    // The mode was chosen by Encoding=Auto for this document, not by Ctrl+U.
    bool FEncodingDetected = false;

    // Keeps the title current as the document changes.
    void FollowDocumentInTitle();
    // The document's file name without its folder.
    QString DocumentName() const;
};

// The main window, set when the application creates it.
extern TForm1 *Form1;
// The marked byte values: created by FormCreate, read for the rest of the run.
extern std::unique_ptr<TRange> MarkedBytes;
