// Construction, destruction, the plain published properties and the
// control's posted messages.
#include "hexeditor.h"

#include "hexmemorystream.h"
#include "hexundostorage.h"

#include <QShowEvent>

namespace {
// Version() reports this string. SetVersion ignores what it is given, so this is the only value
// the Version property can read.
const char *const kVersion = "1.0.0";
// The constructor parses this into FOffsetFormat before any document exists.
const char *const kDefaultOffsetFormat = "-!10:0x|";
} // namespace

TCustomHexEditor::TCustomHexEditor(QWidget *parent) : TCustomGrid(parent)
{
    // Layout and format settings.
    FAutoBytesPerRow = false;
    FRulerNumberBase = 16;
    FFindProgress = false;
    FBytesPerBlock = -1;
    FSeparateBlocksInCharField = true;
    FUnicodeChars = false;
    FUnicodeBigEndian = false;
    FBytesPerUnit = 1;
    FRulerBytesPerUnit = -1;
    FUsedRulerBytesPerUnit = 1;
    FShowPositionIfNotFocused = false;
    FShowRuler = false;
    FDrawGutter3D = true;
    // Byte values 0 to 31 start masked, so IsMaskedChar reports them and the character field shows
    // MaskChar for them.
    for (unsigned value = 0; value < 32; ++value)
        FMaskedChars.set(value);
    FSelChangeCount = 0;
    FInOffsetTextEvent = false;
    FInAutoBytesPerRow = false;

    // The setter fills the digits and builds the (still empty) ruler texts.
    FHexLowerCase = true;
    SetHexLowerCase(false);

    FCursorStack.clear();
    FCustomBookmarkBitmap = false;
    FProgressFileName.clear();
    FMaxUndo = 1048576;
    FInCharField = false;
    FCaretInCharField = true;
    FGutterWidth = -1;

    // This runs before FBytesPerRow and FColumnDigits are assigned further down, so it sees their
    // in-class defaults: 16 bytes per row, 4 / 2 = 2 bytes per column, and the 1 ruler byte per
    // unit set above.
    ParseOffsetFormat(FOffsetFormat, QString::fromLatin1(kDefaultOffsetFormat),
                      {FBytesPerRow, FColumnDigits / 2, FUsedRulerBytesPerUnit});
    FCheckingCellMove = false;

    // Created before SetColor, which reads Background() from it; moving this later would
    // dereference an empty pointer.
    FColors = std::make_unique<THexColors>(this);
    FDrawGridLines = false;

    FDataStorage = std::make_unique<THexMemoryStream>();
    // Both undo and redo storages get this editor, a friend of THexUndoStorage. ResetUndo further
    // down needs them to exist.
    FUndoStorage = std::make_unique<THexUndoStorage>(this);
    FRedoStorage = std::make_unique<THexUndoStorage>(this);

    SetColor(FColors->Background());

    FCharWidth = -1;
    FGutterChars = -1;
    FBytesPerRow = 16;
    FCaretKind = ckAuto;
    FFocusFrame = true;
    FSwapNibbles = 0;
    FFileName = QStringLiteral("---");

    QFont editorFont(QStringLiteral("Courier New"));
    editorFont.setPointSize(11);
    setFont(editorFont);

    SetBorderStyle(bsSingle);
    FColumnDigits = 4;
    SetCursorShape(Qt::IBeamCursor);

    FModifiedBytes.Clear();
    FBookmarks.fill(TBookmark{});
    FSelAnchor = FSelFirst = FSelLast = -1;
    FSelecting = false;
    ResetUndo();

    SetDefaultColWidth(0);
    SetDefaultRowHeight(0);
    SetColCount(CalcColCount());
    SetRowCount(3);
    SetRowHeights(0, 0);
    SetRowHeights(1, 0);

    FTranslation = tkAsIs;
    FModified = false;
    FReadOnlyFile = true;
    FDigitCols = 32;
    FLastDigitCol = 33;
    FMaskChar = '.';

    FNoSizeChange = false;
    FAllowInsertMode = true;
    FInsertMode = false;
    FWantTabs = true;
    FReadOnlyView = false;
    FHideSelection = false;
    FGraySelectionIfNotFocused = false;
    OnProgress = nullptr;
    FSelectingStart = -1;

    LoadDefaultBookmarkBitmap();
    UpdateRulerTexts();
    setFocusPolicy(Qt::StrongFocus);
}

// Empties the cursor stack and shrinks the data and undo storages to zero before the owning
// pointers release them; the redo storage is only released.
TCustomHexEditor::~TCustomHexEditor()
{
    FCursorStack.clear();
    FDataStorage->SetSize(0);
    FUndoStorage->SetSize(0);
}

// Ends the loading phase begun by BeginLoading and starts an empty document named Untitled.
void TCustomHexEditor::Loaded()
{
    FLoading = false;
    CreateEmptyFile(QStringLiteral("Untitled"));
}

// Show events the window system sends on its own never start a document. Only a file name still at
// the constructor's --- does.
void TCustomHexEditor::showEvent(QShowEvent *e)
{
    // A control created in code starts its empty document when it is first
    // shown; one built from stored settings has done so in Loaded.
    if (!e->spontaneous() && FFileName == QLatin1String("---"))
        CreateEmptyFile(QStringLiteral("Untitled"));
    TCustomGrid::showEvent(e);
}

void TCustomHexEditor::WndMessage(int msg, int wParam, int lParam)
{
    Q_UNUSED(lParam);
    // Caret updates act only when wParam is 7. Other values are dropped and not passed to the
    // base, and so are selection-change messages.
    if (msg == HEX_CARETUPDATE) {
        if (wParam == 7)
            UpdateCaretPos();
    } else if (msg == HEX_SELECTIONCHANGED) {
        ReportSelectionChanged();
    } else {
        TCustomGrid::WndMessage(msg, wParam, lParam);
    }
}

QString TCustomHexEditor::Version() const
{
    return QString::fromLatin1(kVersion);
}

void TCustomHexEditor::SetFocusFrame(bool value)
{
    if (FFocusFrame == value)
        return;
    FFocusFrame = value;
    Invalidate();
}

void TCustomHexEditor::SetSwapNibbles(bool value)
{
    // Compared through the getter, so any nonzero FSwapNibbles counts as set; the setter stores
    // only 0 or 1.
    if (SwapNibbles() == value)
        return;
    FSwapNibbles = value ? 1 : 0;
    Invalidate();
}

void TCustomHexEditor::SetMaskChar(char value)
{
    if (FMaskChar == value)
        return;
    FMaskChar = value;
    Invalidate();
}

void TCustomHexEditor::SetDrawGridLines(bool value)
{
    if (FDrawGridLines == value)
        return;
    FDrawGridLines = value;
    Invalidate();
}

void TCustomHexEditor::SetDrawGutter3D(bool value)
{
    if (FDrawGutter3D == value)
        return;
    FDrawGutter3D = value;
    // Repaints the viewport at once, unlike the other setters, which schedule a repaint with
    // Invalidate.
    viewport()->repaint();
}

void TCustomHexEditor::SetShowPositionIfNotFocused(bool value)
{
    if (FShowPositionIfNotFocused == value)
        return;
    FShowPositionIfNotFocused = value;
    Invalidate();
}

void TCustomHexEditor::ReportSelectionChanged()
{
    // The pending count is consumed by this message in every case, so that a
    // handler assigned later still hears of the next change.
    struct ResetCount {
        int &count;
        // Holds a reference, so the destructor zeroes the member itself when the function leaves,
        // whether the handler returns or throws.
        ~ResetCount() { count = 0; }
    } reset{FSelChangeCount};
    if (FSelChangeCount != 0 && OnSelectionChanged)
        OnSelectionChanged(this);
}
