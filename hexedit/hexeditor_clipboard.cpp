// Copy, cut and paste: the selection goes to the clipboard as text of the
// field the cursor is in and as raw bytes; a paste is one undo step.
#include "hexeditor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <memory>

const QString TCustomHexEditor::RawBytesMimeType = QStringLiteral("application/octet-stream");

namespace {

// One key press or one menu command: everything it changes is one step.
struct TActionScope {
    TCustomHexEditor &Editor;
    explicit TActionScope(TCustomHexEditor &editor) : Editor(editor) { Editor.BeginUserAction(); }
    ~TActionScope() { Editor.EndUserAction(); }
};

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> TCustomHexEditor::ParseHexText(const QString &text)
{
    QByteArray bytes;
    int high = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == u',') {
            if (high >= 0)
                return std::nullopt; // a lone digit between separators
            continue;
        }
        // "0x" before a byte, as programs write them.
        if (high < 0 && c == u'0' && i + 1 < text.size() && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
            ++i;
            continue;
        }
        const int value = HexValue(c);
        if (value < 0)
            return std::nullopt;
        if (high < 0) {
            high = value;
        } else {
            bytes.append(char(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0 || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QByteArray TCustomHexEditor::SelectedBytes() const
{
    int first = FSelFirst;
    int last = FSelLast;
    if (FSelAnchor < 0 || first < 0) {
        first = last = GetPosAtCursor(Col(), Row());
    }
    last = std::min(last, DataSize() - 1);
    if (first < 0 || first > last)
        return {};
    QByteArray bytes(last - first + 1, Qt::Uninitialized);
    ReadBuffer(bytes.data(), first, int(bytes.size()));
    return bytes;
}

void TCustomHexEditor::CopyToClipboard()
{
    const QByteArray bytes = SelectedBytes();
    if (bytes.isEmpty())
        return;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(RawBytesMimeType, bytes);
    if (CursorInCharField()) {
        // Valid UTF-8 is copied as its text; other bytes one character each,
        // as the field shows them.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) {
            text.clear();
            for (const char b : bytes)
                text.append(QChar(TranslateToChar(Byte(b))));
        }
        mime->setText(text);
    } else {
        mime->setText(QString::fromLatin1(bytes.toHex(' ').toUpper()));
    }
    QApplication::clipboard()->setMimeData(mime.release());
}

void TCustomHexEditor::CutToClipboard()
{
    // Overwrite mode never changes the size: there a cut only copies.
    CopyToClipboard();
    if (!InsertMode() || FReadOnlyView || SelCount() == 0)
        return;
    const TActionScope action(*this);
    DeleteSelection();
}

bool TCustomHexEditor::PasteFromClipboard()
{
    if (FReadOnlyView)
        return false;
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    QByteArray bytes;
    if (mime->hasFormat(RawBytesMimeType)) {
        bytes = mime->data(RawBytesMimeType);
    } else if (mime->hasText()) {
        if (CursorInCharField()) {
            bytes = mime->text().toUtf8();
        } else if (const std::optional<QByteArray> hex = ParseHexText(mime->text())) {
            bytes = *hex;
        } else {
            if (OnInvalidKey)
                OnInvalidKey(this);
            return false;
        }
    }
    if (bytes.isEmpty())
        return false;
    PasteBytes(bytes);
    return true;
}

void TCustomHexEditor::PasteBytes(const QByteArray &bytes)
{
    if (FReadOnlyView || bytes.isEmpty())
        return;
    const bool inCharField = CursorInCharField();
    const TActionScope action(*this);
    // The document's positions end at the int range.
    const int count = int(std::min<qsizetype>(bytes.size(), std::numeric_limits<int>::max() - DataSize()));
    if (count <= 0)
        return;
    int end = 0;
    if (InsertMode()) {
        const int pos = std::clamp(GetPosAtCursor(Col(), Row()), 0, DataSize());
        if (SelCount() > 0) {
            const int first = FSelFirst;
            ReplaceSelection(bytes.constData(), count);
            end = first + count;
        } else if (pos >= DataSize()) {
            AppendBuffer(bytes.constData(), count, false);
            end = pos + count;
        } else {
            InsertBuffer(bytes.constData(), count, pos);
            end = pos + count;
        }
        ResetSelection(true);
        end = std::min(end, DataSize());
    } else {
        const int pos = SelCount() > 0 ? FSelFirst : GetCursorPos();
        if (pos < 0 || pos >= DataSize())
            return;
        // Overwriting keeps the size: what would pass the end is left out.
        const int n = std::min(count, DataSize() - pos);
        SetSelectionBounds(pos, pos, pos + n - 1);
        ReplaceSelection(bytes.constData(), n);
        FModifiedBytes.Restore(pos, n, THexChangeMarks::TRuns{{0, n}});
        end = std::min(pos + n, DataSize() - 1);
    }
    // The cursor stands after what was pasted, in the field it was in.
    const TGridCoord cell = GetCursorAtPos(end, inCharField);
    MoveColRow(cell.X, cell.Y, true, true);
    Invalidate();
}
