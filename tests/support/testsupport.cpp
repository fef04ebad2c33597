/*
 * Builds editors whose documents come from bytes written into an in-memory stream, and reads back
 * their contents, selection and exception messages. NewLoadedEditor calls Loaded() first, and only
 * then are the bytes loaded.
 */
#include "testsupport.h"

#include "hexeditor.h"
#include "hexmemorystream.h"

void LoadBytes(THexEditor &editor, const QByteArray &bytes)
{
    THexMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    editor.LoadFromStream(stream);
}

void LoadBytes(THexEditor &editor, int size)
{
    QByteArray bytes(size, 0);
    // Byte i is i cut to a char, so size 300 gives 0 to 255 and then 0 to 43.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i);
    LoadBytes(editor, bytes);
}

std::unique_ptr<THexEditor> NewLoadedEditor(const QByteArray &bytes, QSize size)
{
    auto editor = std::make_unique<THexEditor>();
    editor->resize(size);
    editor->Loaded();
    if (!bytes.isEmpty())
        LoadBytes(*editor, bytes);
    return editor;
}

std::unique_ptr<THexEditor> NewLoadedEditor(int countingBytes, QSize size)
{
    // Empty bytes skip the first load, so a count of zero or less leaves the started empty
    // document.
    auto editor = NewLoadedEditor(QByteArray(), size);
    if (countingBytes > 0)
        LoadBytes(*editor, countingBytes);
    return editor;
}

QString ErrorOf(const std::function<void()> &call)
{
    try {
        // Only EHexEditor is caught: any other exception goes on to the test, and "(none)" means
        // the call threw nothing.
        call();
    } catch (const EHexEditor &e) {
        return e.Message();
    }
    return QStringLiteral("(none)");
}

TSelection SelectionOf(THexEditor &editor)
{
    return {editor.SelFirst(), editor.SelLast(), editor.SelStart(), editor.SelEnd()};
}

QByteArray ContentsOf(THexEditor &editor)
{
    QByteArray bytes(editor.DataSize(), 0);
    editor.ReadBuffer(bytes.data(), 0, editor.DataSize());
    return bytes;
}

void PlaceCursorAt(THexEditor &editor, int pos, const char *place)
{
    // Any place starting with 'c' uses the character cell; "h1" keeps the first hex digit's cell
    // and "h2" moves one column right of it.
    const bool inChar = place[0] == 'c';
    TGridCoord cell = editor.GetCursorAtPos(pos, inChar);
    if (QByteArray(place) == "h2")
        ++cell.X;
    editor.MoveColRow(cell.X, cell.Y, true, true);
}

