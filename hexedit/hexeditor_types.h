// Types of the hex editor control: enumerations, event signatures, the
// control's exception.
#pragma once

#include "canvas.h"
#include "sysutils.h"
#include "types.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace HexEditorTypes {
Q_NAMESPACE

enum THexTranslationKind { tkAsIs, tkDos8, tkASCII, tkMac, tkBCD, tkCustom };
Q_ENUM_NS(THexTranslationKind)

enum THexCaretKind { ckFull, ckLeft, ckBottom, ckAuto };
Q_ENUM_NS(THexCaretKind)

enum THexProgressKind { pkLoad, pkSave, pkFind };
Q_ENUM_NS(THexProgressKind)
} // namespace HexEditorTypes

using namespace HexEditorTypes;

// The kinds of change (bits 0..10) and state flags (bits 11..19) of an undo
// record.
enum THexUndoFlag {
    ufKindBytesChanged = 0,
    ufKindByteRemoved = 1,
    ufKindInsertBuffer = 2,
    ufKindReplace = 3,
    ufKindAppendBuffer = 4,
    ufKindNibbleInsert = 5,
    ufKindNibbleDelete = 6,
    ufKindConvert = 7,
    ufKindCursorMove = 8,
    ufKindCombined = 9,
    ufKindAllData = 10,
    ufFlagByte1Changed = 11,
    ufFlagByte2Changed = 12,
    ufFlagModified = 13,
    ufFlag2ndByteCol = 14,
    ufFlagInCharField = 15,
    ufFlagHasSelection = 16,
    ufFlagInsertMode = 17,
    ufFlagIsUnicode = 18,
    ufFlagIsUnicodeBigEndian = 19,
};

// The control's own failures.
class EHexEditor : public Exception {
public:
    using Exception::Exception;
};

// A load or save that the user cancelled from a progress report: nothing
// failed, and nothing needs to be shown.
class EHexCancelled : public EHexEditor {
public:
    using EHexEditor::EHexEditor;
};

using TNotifyEvent = std::function<void(QObject *Sender)>;
using THexProgressEvent = std::function<void(QObject *Sender, THexProgressKind ProgressType,
                                             const QString &aName, Byte Percent, bool &Cancel)>;
using THexGetOffsetTextEvent = std::function<void(QObject *Sender, std::int64_t Number, QString &OffsetText)>;
using THexDrawCellEvent = std::function<void(QObject *Sender, TCanvas *ACanvas, int ACol, int ARow,
                                             QString &AWideText, TRect ARect, bool &ADefaultDraw)>;
using TKeyEvent = std::function<void(QObject *Sender, Word &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(QObject *Sender, char &Key)>;
using TMouseEvent = std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject *Sender, TShiftState Shift, int X, int Y)>;

// Internal messages the control posts to itself.
enum : int {
    HEX_CARETUPDATE = 0xB100,      // re-place the caret after a resize
    HEX_SELECTIONCHANGED = 0xB101, // report pending selection changes
};
