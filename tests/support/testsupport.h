// Helpers for the tests that drive the control: documents loaded from
// bytes, the cursor, the selection and the control's errors.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QSize>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

#include "tempdirs.h"
#include "types.h"

class THexEditor;

// Loads the bytes into the editor as its document.
void LoadBytes(THexEditor &editor, const QByteArray &bytes);
// Loads size bytes counting 0, 1, 2, ... (modulo 256).
void LoadBytes(THexEditor &editor, int size);

// A control of the given size that has started its empty document and then
// loaded the bytes (or size bytes counting from 0).
std::unique_ptr<THexEditor> NewLoadedEditor(const QByteArray &bytes, QSize size = QSize(900, 400));
std::unique_ptr<THexEditor> NewLoadedEditor(int countingBytes, QSize size = QSize(900, 400));

// The message of the control's exception that the call raises, or "(none)".
QString ErrorOf(const std::function<void()> &call);

// The selection as a test compares it: bounds, start and end.
struct TSelection {
    int First, Last, Start, End;
    friend bool operator==(const TSelection &, const TSelection &) = default;
};
TSelection SelectionOf(THexEditor &editor);

Q_DECLARE_METATYPE(TGridCoord)

QT_BEGIN_NAMESPACE
namespace QTest {
template <> inline char *toString(const TGridCoord &cell)
{
    return qstrdup(QStringLiteral("(%1, %2)").arg(cell.X).arg(cell.Y).toUtf8().constData());
}
template <> inline char *toString(const TSelection &s)
{
    return qstrdup(QStringLiteral("%1..%2 start %3 end %4").arg(s.First).arg(s.Last).arg(s.Start).arg(s.End).toUtf8().constData());
}
} // namespace QTest
QT_END_NAMESPACE

// The editor's bytes.
QByteArray ContentsOf(THexEditor &editor);
// Puts the cursor on byte pos: "h1"/"h2" for its first or second hex digit,
// "c" for its character.
void PlaceCursorAt(THexEditor &editor, int pos, const char *place);

