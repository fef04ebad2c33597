// The hex editor control: offsets, hex digits and characters of an in-memory
// document side by side, on the grid base.
//
// One class, implemented in several files by concern; each section of this
// header names the file that implements it.
#pragma once

#include "bits.h"
#include "customgrid.h"
#include "documentspans.h"
#include "fileidentity.h"
#include "hexchangemarks.h"
#include "hexcolors.h"
#include "hexeditor_types.h"
#include "offsetformat.h"

#include <QImage>
#include <QString>
#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

class THexMemoryStream;
class THexUndoStorage;
struct THexUndoRecordView;
class TStream;

class TCustomHexEditor : public TCustomGrid {
    Q_OBJECT
    friend class THexUndoStorage;

public:
    explicit TCustomHexEditor(QWidget *parent = nullptr);
    ~TCustomHexEditor() override;

    // ===== hexeditor.cpp: construction, plain properties, events =====================
    bool FocusFrame() const { return FFocusFrame; }
    void SetFocusFrame(bool value);
    bool SwapNibbles() const { return FSwapNibbles != 0; }
    void SetSwapNibbles(bool value);
    char MaskChar() const { return FMaskChar; }
    void SetMaskChar(char value);
    bool DrawGridLines() const { return FDrawGridLines; }
    void SetDrawGridLines(bool value);
    bool DrawGutter3D() const { return FDrawGutter3D; }
    void SetDrawGutter3D(bool value);
    bool ShowPositionIfNotFocused() const { return FShowPositionIfNotFocused; }
    void SetShowPositionIfNotFocused(bool value);
    QString Version() const;
    void SetVersion(const QString &) {}
    int MaxUndo() const { return FMaxUndo; }
    void SetMaxUndo(int value) { FMaxUndo = value; }
    bool FindProgress() const { return FFindProgress; }
    void SetFindProgress(bool value) { FFindProgress = value; }
    THexColors *Colors() const { return FColors.get(); }
    void SetColors(const THexColors *value) { FColors->Assign(value); }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    THexCaretKind CaretKind() const { return FCaretKind; }
    void SetCaretKind(THexCaretKind value);
    // Byte values shown as MaskChar in the character field.
    bool IsMaskedChar(unsigned value) const { return value < 256 && FMaskedChars.test(value); }

    THexProgressEvent OnProgress;
    TNotifyEvent OnInvalidKey;
    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChanged;
    THexDrawCellEvent OnDrawCell;
    TNotifyEvent OnBookmarkChanged;
    THexGetOffsetTextEvent OnGetOffsetText;
    TKeyEvent OnKeyDown;
    // Raised after every change of the document's bytes, once per change:
    // oldCount bytes at pos became newCount bytes (an in-place write n, n;
    // an insertion 0, n; a removal n, 0; a new or loaded document 0, old
    // size, new size). Undo and redo raise it for each change they make.
    std::function<void(int pos, int oldCount, int newCount)> OnDataEdited;
    // Raised when another program changed the file of a document that was
    // still mapped (it outlasted the read lease): the message names the
    // file and says what happened and which bytes could not be read any
    // more. The document is then marked modified and changed on disk.
    std::function<void(const QString &message)> OnFileTrouble;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Stored settings are being applied (until Loaded).
    void BeginLoading() { FLoading = true; }
    bool Loading() const { return FLoading; }
    // Runs the steps a form runs after it applied stored settings.
    void Loaded();

    // ===== hexeditor_data.cpp: data store, loading and saving ========================
    int DataSize() const;
    Byte Data(int index) const;
    void SetData(int index, Byte value);
    void ReadBuffer(void *buffer, int index, int count) const;
    virtual void WriteBuffer(const void *buffer, int index, int count);
    Byte *GetFastPointer(int index, int count);
    // The document's bytes in order and in place, as at most two pieces;
    // valid until the next change. Scans read these and never join them.
    TDocumentSpans DataSpans() const;
    void MoveData(int toPos, int fromPos, int count);
    bool HasChanged(int pos) const;
    void CreateEmptyFile(const QString &name);
    void LoadFromFile(const QString &fileName);
    void LoadFromStream(TStream &stream);
    void SaveToFile(const QString &fileName, bool unmodify);
    void SaveToStream(TStream &stream);
    const QString &FileName() const { return FFileName; }
    bool Modified() const { return FModified; }
    bool ReadOnlyFile() const { return FReadOnlyFile; }
    // Whether the document's file was replaced, written or truncated by
    // another program since it was loaded or last saved here.
    bool FileChangedOnDisk() const;
    virtual void Changed();
    virtual void CheckOverwriteAllowed();
    // Whether the named file can be opened for reading (false: errno holds
    // the reason) and whether it can be written.
    static bool ProbeFile(const QString &fileName, bool &readOnly);

    // ===== hexeditor_layout.cpp: grid geometry and position mapping ==================
    int BytesPerRow() const { return FBytesPerRow; }
    void SetBytesPerRow(int value);
    int BytesPerColumn() const { return FColumnDigits / 2; }
    void SetBytesPerColumn(int value);
    int BytesPerBlock() const { return FBytesPerBlock; }
    void SetBytesPerBlock(int value);
    bool SeparateBlocksInCharField() const { return FSeparateBlocksInCharField; }
    void SetSeparateBlocksInCharField(bool value);
    bool ShowRuler() const { return FShowRuler; }
    void SetShowRuler(bool value);
    int GutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(int value);
    bool AutoBytesPerRow() const { return FAutoBytesPerRow; }
    void SetAutoBytesPerRow(bool value);

    // The byte position a cell stands for (leaves InCharField unchanged).
    int GetPosAtCursor(int ACol, int ARow) const;
    TGridCoord GetCursorAtPos(int pos, bool inCharField) const;
    int GetOtherFieldCol(int ACol) const;
    bool CursorInCharField();
    int CalcColCount() const;
    void AdjustGridSize();
    void AdjustMetrics();
    void UpdateGutterWidth();
    void CalcAutoBytesPerRow();
    int RowWidthFor(int bytes) const;
    int CharWidth() const { return FCharWidth; }
    int CharHeight() const { return FCharHeight; }
    bool InCharField() const { return FInCharField; }

    // ===== hexeditor_offsets.cpp: offset texts, ruler, number settings ===============
    QString OffsetFormat() const { return FOffsetFormat.Format; }
    void SetOffsetFormat(const QString &value);
    const THexOffsetFormat &ParsedOffsetFormat() const { return FOffsetFormat; }
    int BytesPerUnit() const { return FBytesPerUnit; }
    void SetBytesPerUnit(int value);
    int RulerBytesPerUnit() const { return FRulerBytesPerUnit; }
    void SetRulerBytesPerUnit(int value);
    int UsedRulerBytesPerUnit() const { return FUsedRulerBytesPerUnit; }
    int RulerNumberBase() const { return FRulerNumberBase; }
    void SetRulerNumberBase(int value);
    bool HexLowerCase() const { return FHexLowerCase; }
    void SetHexLowerCase(bool value);
    virtual QString GetOffsetString(unsigned position);
    virtual QString GetAnyOffsetString(int position);
    void UpdateRulerTexts();
    const QString &RulerHexText() const { return FRulerHexText; }
    const QString &RulerCharText() const { return FRulerCharText; }
    // The ruler text over a column of row 0.
    QString RulerCellText(int ACol) const;

    // ===== hexeditor_translation.cpp: character field mapping ========================
    THexTranslationKind Translation() const { return FTranslation; }
    void SetTranslation(THexTranslationKind value);
    bool UnicodeChars() const { return FUnicodeChars; }
    void SetUnicodeChars(bool value);
    bool UnicodeBigEndian() const { return FUnicodeBigEndian; }
    void SetUnicodeBigEndian(bool value);
    char16_t TranslateToChar(Byte b) const;
    Byte TranslateToByte(char16_t ch) const;
    // The byte a character typed outside Unicode mode is stored as; false
    // when the translation cannot store it in one byte.
    bool TypedCharToByte(char16_t ch, Byte &b) const;

    // ===== hexeditor_paint.cpp: painting =============================================
    static TColor InvertColor(TColor color);
    static TColor GrayColor(TColor color);

private:
    struct TPaintState;
    enum class TPaintPass { Corner, Ruler, Gutter, Data };
    void DrawCells(int ACol, int ARow, int StartX, int StartY, int StopX, int StopY, TPaintPass pass,
                   const TPaintState &state);
    void DrawPassCell(TPaintPass pass, int ACol, int ARow, const TRect &rect, const TPaintState &state);
    TRect SelectCellColors(const TRect &rect, TColor fill, TColor textBackground, TColor textColor);
    void DrawFixedCell(int ACol, int ARow, const TRect &rect, TColor fill, TColor textBackground, TColor textColor,
                       QString text);
    void DrawGutterCell(int ARow, const TRect &rect);
    void DrawBookmarkIcons(int ARow, const TRect &rect);
    void DrawRulerCell(int ACol, const TRect &rect);
    void DrawDataCell(int ACol, int ARow, const TRect &rect, const TPaintState &state);
    void DrawDataCellContents(int ACol, int ARow, const TRect &rect, TColor fill, TColor textBackground,
                              TColor textColor, char16_t character);
    char16_t CellCharacter(int ACol, int pos, bool charCell, int dataSize) const;
    void DrawCursorFrame(int ACol, int ARow, const TRect &rect, bool charCell, const TPaintState &state);
    void DrawLine(TColor color, int x1, int y1, int x2, int y2);
    void FillArea(TColor color, const TRect &rect);
    void DrawEmptySpaceAndEdges(const TGridDrawInfo &info);

public:

    // ===== hexeditor_cursor.cpp: cursor rules and selection ==========================
    int GetCursorPos();
    int Seek(int offset, int origin);
    int SelStart();
    void SetSelStart(int value);
    int SelEnd();
    void SetSelEnd(int value);
    int SelCount() const;
    void ResetSelection(bool doInvalidate);
    virtual void SelectionChanged();
    bool IsSelected(int pos) const;
    void SelectRange(int anchor, int other);
    void NormalizeRange(int &a, int &b) const;
    void SetSelectionBounds(int anchor, int first, int last);
    void AlignToUnit(int &pos) const;
    void ClampToDataEnd(int &pos) const;
    int SelAnchor() const { return FSelAnchor; }
    int SelFirst() const { return FSelFirst; }
    int SelLast() const { return FSelLast; }
    bool Selecting() const { return FSelecting; }

    // ===== hexeditor_caret.cpp / hexeditor_mouse.cpp: caret, focus, mouse ===========
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    bool GraySelectionIfNotFocused() const { return FGraySelectionIfNotFocused; }
    void SetGraySelectionIfNotFocused(bool value);
    void PlaceCaret(int x, int y, int ACol);
    void UpdateCaretPos();
    void UpdateCaretShape();
    bool CaretInCharField() const { return FCaretInCharField; }
    bool CanFocus() const;

    // ===== hexeditor_edit.cpp: editing operations and modes ==========================
    bool InsertMode() const { return FInsertMode && CanInsert(); }
    void SetInsertMode(bool value);
    bool AllowInsertMode() const { return FAllowInsertMode; }
    void SetAllowInsertMode(bool value);
    bool NoSizeChange() const { return FNoSizeChange; }
    void SetNoSizeChange(bool value);
    bool ReadOnlyView() const { return FReadOnlyView; }
    void SetReadOnlyView(bool value);
    bool CanInsert() const { return !FNoSizeChange && FAllowInsertMode && !FReadOnlyView; }
    void ChangeByte(Byte oldValue, Byte newValue, int pos);
    void ChangeWord(Word oldValue, Word newValue, int pos);
    void InsertBuffer(const void *buffer, int count, int pos);
    void AppendBuffer(const void *buffer, int count, bool moveCursor);
    void ReplaceSelection(const void *buffer, int count);
    void DeleteSelection();
    void DeleteAtCursor(bool backwards);
    virtual bool CanCreateUndo(THexUndoFlag kind, int count, int replCount);

    // ===== hexeditor_undo.cpp: undo storage, undo and redo ==========================
    void ResetUndo();
    // Everything changed between Begin and End (nestable) is one step for
    // Undo and Redo; a key press is one such action.
    void BeginUserAction();
    void EndUserAction();
    // Whether a whole user action can be taken back or re-applied.
    bool CanUndo() const;
    bool CanRedo() const;
    // Takes back the newest user action: bytes, change marks, cursor and
    // selection as they were before it. The editing mode stays as the user
    // chose it; the document is unmodified exactly when it is back at the
    // state last loaded or saved.
    void Undo();
    // Re-applies the action that Undo took back last.
    void Redo();
    // The document now equals its file: the next change starts a new user
    // action, and undo or redo back to this point leaves it unmodified.
    void MarkSaved();
    // Where in the history the document stands: the number of user actions
    // taken since the history was emptied.
    std::int64_t HistoryPosition() const;
    virtual int UndoBeginUpdate();
    virtual int UndoEndUpdate();
    THexUndoStorage *UndoStorage() const { return FUndoStorage.get(); }
    THexUndoStorage *RedoStorage() const { return FRedoStorage.get(); }

    // ===== hexeditor_clipboard.cpp: copy, cut and paste ==============================
    // The MIME type of the raw bytes, which every copy carries beside its text.
    static const QString RawBytesMimeType;
    // Copies the selection (else the byte at the cursor): as hex text
    // ("E2 80 8B") from the hex field, as text from the character field.
    void CopyToClipboard();
    // Copies the selection; in insert mode then removes it (one step).
    void CutToClipboard();
    // Puts in the clipboard's bytes as one undo step: raw bytes when it has
    // them, else hex text in the hex field and text (UTF-8) in the
    // character field. Insert mode inserts (replacing a selection);
    // overwrite mode overwrites from the cursor, never past the end.
    // Returns false when the clipboard holds nothing that fits.
    bool PasteFromClipboard();
    void PasteBytes(const QByteArray &bytes);
    // The bytes of hex text such as "E2 80 8B", "e2808b" or "0xE2 0x80";
    // nullopt when it holds anything else or an odd digit.
    static std::optional<QByteArray> ParseHexText(const QString &text);
    // The selection's bytes (else the byte at the cursor).
    QByteArray SelectedBytes() const;

    // ===== hexeditor_bookmarks.cpp: bookmarks ========================================
    struct TBookmark {
        int Position = -1;
        bool InCharField = false;
    };
    void SetBookmark(Byte index, int pos, bool inCharField);
    bool GotoBookmark(int index);
    void ShiftBookmarks(int fromPos, int delta);
    virtual void BookmarkChanged();
    const TBookmark &Bookmark(int index) const { return FBookmarks.at(index); }
    const QImage &BookmarkBitmap() const { return FBookmarkBitmap; }
    // A null image restores the default icons.
    void SetBookmarkBitmap(const QImage &value);
    bool IsBookmarkBitmapStored() const { return FCustomBookmarkBitmap; }
    // Icon i of the twenty 10 x 10 bookmark icons, with its transparency.
    const QImage &BookmarkIcon(int index) const { return FBookmarkImages.at(index); }

protected:
    // ===== hooks of the grid base ====================================================
    bool SelectCell(int ACol, int ARow) override;         // hexeditor_cursor.cpp
    void Paint() override;                                // hexeditor_paint.cpp
    void TopLeftChanged() override;                       // hexeditor_mouse.cpp
    void Resize() override;                               // hexeditor_layout.cpp
    void KeyDown(Word &Key, TShiftState Shift) override;  // hexeditor_keys.cpp
    void keyPressEvent(QKeyEvent *e) override;            // one key press, one user action
    void inputMethodEvent(QInputMethodEvent *e) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos) override;
    // Touchpads scroll by pixels: the rows follow the fingers smoothly.
    void wheelEvent(QWheelEvent *e) override;              // hexeditor_mouse.cpp
    void WMSetFocus() override;                           // hexeditor_caret.cpp
    void WMKillFocus() override;
    void WMTimer() override;                              // hexeditor_mouse.cpp
    void FontChanged() override;                          // hexeditor_layout.cpp
    void WMScroll() override;                             // hexeditor_mouse.cpp
    void WndMessage(int msg, int wParam, int lParam) override; // hexeditor.cpp
    bool WantsTab() const override { return FWantTabs; }
    void showEvent(QShowEvent *e) override;               // hexeditor.cpp: first document

    // ===== internal operations, by file ==============================================
    // hexeditor_data.cpp
    void CopyStream(TStream &source, TStream &dest, std::int64_t count, THexProgressKind kind);
    // Raises OnProgress; a cancel there raises "Operation cancelled".
    void AnnounceProgress(THexProgressKind kind, const QString &name, Byte percent);
    // Runs work(done, run) over count bytes in runs, with the progress
    // reports of a copy in blocks.
    void WithProgress(std::int64_t count, THexProgressKind kind,
                      const std::function<void(std::int64_t, std::int64_t)> &work);
    // The document becomes what fill puts into a new store; a fill that
    // fails or is cancelled leaves the previous document as it was.
    void ReplaceDocument(const std::function<void(THexMemoryStream &)> &fill);
    void CopyDocument(TStream &stream, THexMemoryStream &store);
    // Maps a large file into the store instead of reading it, where a lease
    // guards it.
    bool MapDocument(const QString &fileName, std::int64_t size, THexMemoryStream &store);
    // Puts the pieces of own memory prepared so far in place and tells what
    // another program did to the mapped file meanwhile.
    void AdoptFilePieces();
    // Raises OnFileTrouble for what the store saw that was not told yet.
    void ReportFileTrouble();
    void ClearStorage(bool undo);
    void PushCursor();
    void PopCursor();
    // hexeditor_layout.cpp
    int TrackPosAtCursor(int ACol, int ARow);   // tracking form: sets InCharField
    int TrackOtherFieldCol(int ACol);          // tracking form: sets InCharField
    void SetColWidth(int ACol, int AWidth);
    int CharColumnWidth(int j) const;
    int DigitColumnWidth(int digitIndex, bool last) const;
    // hexeditor_cursor.cpp
    bool CheckCellMove(int ACol, int ARow);
    // Extends the selection of a drag or Shift move to the cell (SelectCell).
    void ExtendSelectionTo(int ACol, int ARow);
    // hexeditor_mouse.cpp
    // Scrolls the view by rows (negative: up); the cursor stays.
    void ScrollRows(int rows);
    void AdjustMouseCoord(int &X, int &Y, TGridCoord &coord);
    bool MouseOverSelection();
    bool IsSelectedAt(int X, int Y);
    bool InFixedArea(int X, int Y) const;
    // hexeditor_keys.cpp
    int KeyStepSize();
    void StepLeft();
    void StepRight();
    void MoveCursorTo(TGridCoord cell);
    void MoveToRowStart(bool firstRow);
    void MoveToEnd(bool ofData);
    void PageUp();
    void PageDown();
    void SwitchField();
    void DeleteByKey(bool backwards);
    // hexeditor_bookmarks.cpp
    void BookmarkBitmapChanged();
    void LoadDefaultBookmarkBitmap();
    // hexeditor.cpp
    void ReportSelectionChanged();
    // hexeditor_input.cpp
    void WMChar(char16_t ch) override;
    void TypeHexDigit(char16_t ch, int pos);
    void TypeCharacter(char16_t ch, int pos);
    // hexeditor_edit.cpp
    void InternalInsertBuffer(const void *buffer, int count, int pos);
    void InternalAppendBuffer(const void *buffer, int count);
    void GetDeleteRange(int &startPos, int &endPos, int &ACol, int &ARow);
    void InternalDelete(int startPos, int endPos, int ACol, int ARow);
    // hexeditor_undorecord.cpp
    void CreateUndo(THexUndoFlag kind, int pos, int count, int replCount);
    // hexeditor_undo.cpp
    // Raises OnDataEdited, unless a larger change that raises it itself is
    // under way (FDataEditDepth).
    void DataEdited(int pos, int oldCount, int newCount);
    // Takes back the newest action of one storage, recording its inverse in
    // the other one.
    void StepBack(THexUndoStorage &from, THexUndoStorage &to);
    void ApplyInverse(const THexUndoRecordView &record);
    void RestoreRecordedState(const THexUndoRecordView &record);
    // The following typed character starts a new user action.
    void EndTypingRun();

    // ===== state =====================================================================
    // construction and plain properties
    std::unique_ptr<THexColors> FColors;
    bool FFocusFrame = true;
    int FSwapNibbles = 0;
    char FMaskChar = '.';
    std::bitset<256> FMaskedChars;
    bool FDrawGridLines = false;
    bool FDrawGutter3D = true;
    bool FShowPositionIfNotFocused = false;
    int FMaxUndo = 1048576;
    bool FFindProgress = false;
    bool FWantTabs = true;
    THexCaretKind FCaretKind = ckAuto;

    // data store
    std::unique_ptr<THexMemoryStream> FDataStorage;
    THexChangeMarks FModifiedBytes;
    int FDataEditDepth = 0;
    QString FFileName = QStringLiteral("---");
    bool FModified = false;
    bool FReadOnlyFile = true;
    // The file as loaded or last saved, and whether another program was
    // seen changing it under a mapped document.
    TFileIdentity FFileIdentity;
    bool FFileTroubleSeen = false;
    // What OnFileTrouble told of the loaded document so far.
    bool FChangeReported = false;
    std::int64_t FUnreadableReported = 0;
    QString FProgressFileName;
    std::vector<Qt::CursorShape> FCursorStack;

    // layout
    int FBytesPerRow = 16;
    int FColumnDigits = 4;
    int FBytesPerBlock = -1;
    bool FSeparateBlocksInCharField = true;
    bool FShowRuler = false;
    int FGutterWidth = -1;
    bool FAutoBytesPerRow = false;
    int FCharWidth = -1;
    int FCharHeight = 0;
    int FGutterChars = -1;
    int FDigitCols = 32;
    int FLastDigitCol = 33;
    bool FInCharField = false;
    bool FInAutoBytesPerRow = false;

    // offsets and ruler
    THexOffsetFormat FOffsetFormat;
    int FBytesPerUnit = 1;
    int FRulerBytesPerUnit = -1;
    int FUsedRulerBytesPerUnit = 1;
    int FRulerNumberBase = 16;
    bool FHexLowerCase = false;
    QString FHexDigits = QStringLiteral("0123456789ABCDEF");
    QString FRulerHexText;
    QString FRulerCharText;
    bool FInOffsetTextEvent = false;

    // translation
    THexTranslationKind FTranslation = tkAsIs;
    bool FUnicodeChars = false;
    bool FUnicodeBigEndian = false;

    // cursor and selection
    int FSelAnchor = -1;
    int FSelFirst = -1;
    int FSelLast = -1;
    bool FSelecting = false;
    int FSelectingStart = -1;
    int FSelChangeCount = 0;
    bool FCheckingCellMove = false;

    // caret, focus, mouse
    bool FHideSelection = false;
    bool FGraySelectionIfNotFocused = false;
    bool FCaretInCharField = true;
    bool FClickInSelection = false;
    QPoint FClickPoint;
    int FWheelPixels = 0; // touchpad pixels not yet scrolled as a whole row

    // editing modes
    bool FInsertMode = false;
    bool FAllowInsertMode = true;
    bool FNoSizeChange = false;
    bool FReadOnlyView = false;

    // undo
    std::unique_ptr<THexUndoStorage> FUndoStorage;
    // What Undo took back, bounded like the undo storage; any new change
    // empties it.
    std::unique_ptr<THexUndoStorage> FRedoStorage;
    int FUserActionDepth = 0;
    bool FStepping = false; // Undo or Redo is at work
    // The history position of the state last loaded or saved; -1 when no
    // undo or redo can bring it back.
    std::int64_t FSavedAt = 0;
    // Typed characters in a row are one user action, up to a cursor move, a
    // mode switch or another change: the run keeps the newest action open.
    bool FTyping = false;        // a character is being typed
    bool FTypedInAction = false; // the current key press typed a change
    bool FTypingRun = false;

    // bookmarks
    std::array<TBookmark, 10> FBookmarks;
    QImage FBookmarkBitmap;
    std::vector<QImage> FBookmarkImages;
    bool FCustomBookmarkBitmap = false;

    bool FLoading = false; // applying stored settings (Loaded not yet run)
};

// The published control: every setting is a property that a form, a
// Designer file or a test can set by name.
class THexEditor : public TCustomHexEditor {
    Q_OBJECT
    Q_PROPERTY(int BytesPerRow READ BytesPerRow WRITE SetBytesPerRow STORED true)
    Q_PROPERTY(int BytesPerColumn READ BytesPerColumn WRITE SetBytesPerColumn)
    Q_PROPERTY(bool AutoBytesPerRow READ AutoBytesPerRow WRITE SetAutoBytesPerRow)
    Q_PROPERTY(HexEditorTypes::THexTranslationKind Translation READ Translation WRITE SetTranslation STORED true)
    Q_PROPERTY(QString OffsetFormat READ OffsetFormat WRITE SetOffsetFormat STORED true)
    Q_PROPERTY(HexEditorTypes::THexCaretKind CaretKind READ CaretKind WRITE SetCaretKind)
    Q_PROPERTY(bool FocusFrame READ FocusFrame WRITE SetFocusFrame STORED true)
    Q_PROPERTY(bool SwapNibbles READ SwapNibbles WRITE SetSwapNibbles)
    Q_PROPERTY(char MaskChar READ MaskChar WRITE SetMaskChar STORED false)
    Q_PROPERTY(bool NoSizeChange READ NoSizeChange WRITE SetNoSizeChange)
    Q_PROPERTY(bool AllowInsertMode READ AllowInsertMode WRITE SetAllowInsertMode)
    Q_PROPERTY(bool DrawGridLines READ DrawGridLines WRITE SetDrawGridLines STORED true)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool ReadOnlyView READ ReadOnlyView WRITE SetReadOnlyView)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool GraySelectionIfNotFocused READ GraySelectionIfNotFocused WRITE SetGraySelectionIfNotFocused)
    Q_PROPERTY(int GutterWidth READ GutterWidth WRITE SetGutterWidth)
    Q_PROPERTY(QImage BookmarkBitmap READ BookmarkBitmap WRITE SetBookmarkBitmap)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion STORED true)
    Q_PROPERTY(int MaxUndo READ MaxUndo WRITE SetMaxUndo)
    Q_PROPERTY(bool InsertMode READ InsertMode WRITE SetInsertMode)
    Q_PROPERTY(bool HexLowerCase READ HexLowerCase WRITE SetHexLowerCase)
    Q_PROPERTY(bool DrawGutter3D READ DrawGutter3D WRITE SetDrawGutter3D)
    Q_PROPERTY(bool ShowRuler READ ShowRuler WRITE SetShowRuler)
    Q_PROPERTY(int BytesPerUnit READ BytesPerUnit WRITE SetBytesPerUnit)
    Q_PROPERTY(int RulerBytesPerUnit READ RulerBytesPerUnit WRITE SetRulerBytesPerUnit)
    Q_PROPERTY(bool ShowPositionIfNotFocused READ ShowPositionIfNotFocused WRITE SetShowPositionIfNotFocused)
    Q_PROPERTY(bool UnicodeChars READ UnicodeChars WRITE SetUnicodeChars)
    Q_PROPERTY(bool UnicodeBigEndian READ UnicodeBigEndian WRITE SetUnicodeBigEndian)
    Q_PROPERTY(int BytesPerBlock READ BytesPerBlock WRITE SetBytesPerBlock)
    Q_PROPERTY(bool SeparateBlocksInCharField READ SeparateBlocksInCharField WRITE SetSeparateBlocksInCharField)
    Q_PROPERTY(bool FindProgress READ FindProgress WRITE SetFindProgress)
    Q_PROPERTY(int RulerNumberBase READ RulerNumberBase WRITE SetRulerNumberBase)

public:
    using TCustomHexEditor::TCustomHexEditor;
};
