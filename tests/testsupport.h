// Helpers shared by the test programs.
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

#include "types.h"

// A fresh temporary directory's path for the running test (removed at exit).
QString TestTempDir();

// A folder this process cannot write, for the length of a test: as root
// (whom mode bits do not stop) a read-only tmpfs is mounted on it, otherwise
// its mode becomes 0555. Ready() tells whether a write into it really fails;
// a test that needs it must fail, not skip, when it is not ready.
class TUnwritableDir {
public:
    explicit TUnwritableDir(const QString &path);
    ~TUnwritableDir();
    TUnwritableDir(const TUnwritableDir &) = delete;
    TUnwritableDir &operator=(const TUnwritableDir &) = delete;
    bool Ready() const { return FReady; }
    const QString &Path() const { return FPath; }

private:
    QString FPath;
    bool FMounted = false;
    bool FReady = false;
};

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

class QTemporaryDir;
class TForm1;
class TStatusLine;

// The base of the tests that drive the main window: each test gets a fresh
// configuration folder (FDir) and dialogs answered "no" whose texts are
// kept in FShown; OpenWindow shows a new window (FForm) on given bytes.
// The test's init() and cleanup() call StartWindowTest and EndWindowTest.
class TWindowTestBase : public QObject {
protected:
    TWindowTestBase();
    ~TWindowTestBase() override;

    void StartWindowTest();
    void EndWindowTest();

    QString IniFile() const;
    // sorvane.ini with the default ranges and these [Sorvane] keys.
    void WriteIni(const QList<std::pair<QString, QString>> &keys);
    // A new window, shown, with the bytes loaded and the focus in the
    // control.
    void OpenWindow(const QByteArray &bytes);
    // Moves the cursor and lets the posted status update run.
    void MoveTo(int pos);

    THexEditor &Editor();
    TStatusLine &Status();

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TForm1> FForm;
    QStringList FShown;
};
