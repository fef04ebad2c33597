/*
 * Test helpers that put bytes into a hex editor and read its state back, plus a folder the process
 * cannot write and the window test base. LoadBytes passes bytes through an in-memory stream into
 * LoadFromStream. NewLoadedEditor sizes a control, calls Loaded, then loads. SelectionOf,
 * ContentsOf and ErrorOf turn editor state or a thrown EHexEditor into values a test can compare.
 */
#include "testsupport.h"

#include "hexeditor.h"
#include "hexmemorystream.h"

#include <QTemporaryDir>

QString TestTempDir()
{
    // The static is created on the first call, so every call in the process returns the same path;
    // the directory is removed when statics are destroyed at exit.
    static QTemporaryDir dir;
    return dir.path();
}

#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

TUnwritableDir::TUnwritableDir(const QString &path) : FPath(path)
{
    QDir().mkpath(path);
    // Root bypasses mode bits, so a read-only tmpfs is mounted instead; FMounted is true only when
    // mount exits with 0.
    if (geteuid() == 0) {
        FMounted = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("ro,size=1m"), QStringLiteral("none"), path})
            == 0;
    } else {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther);
    }
    QFile probe(path + QStringLiteral("/probe"));
    // Readiness is measured, not assumed: if the probe file can be created, the folder is still
    // writable, FReady stays false and the probe is deleted.
    FReady = !probe.open(QIODevice::WriteOnly);
    if (!FReady)
        probe.remove();
}

TUnwritableDir::~TUnwritableDir()
{
    // Undoes whichever method the constructor used; in the permission case the mode becomes owner
    // read, write and execute, not whatever it was before.
    if (FMounted)
        QProcess::execute(QStringLiteral("umount"), {FPath});
    else
        QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void LoadBytes(THexEditor &editor, const QByteArray &bytes)
{
    THexMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    editor.LoadFromStream(stream);
}

void LoadBytes(THexEditor &editor, int size)
{
    QByteArray bytes(size, 0);
    // char(i) wraps, so with size 300 byte 256 holds 0 and byte 257 holds 1.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i);
    LoadBytes(editor, bytes);
}

std::unique_ptr<THexEditor> NewLoadedEditor(const QByteArray &bytes, QSize size)
{
    auto editor = std::make_unique<THexEditor>();
    editor->resize(size);
    editor->Loaded();
    // Empty bytes skip loading, leaving the document that Loaded started.
    if (!bytes.isEmpty())
        LoadBytes(*editor, bytes);
    return editor;
}

std::unique_ptr<THexEditor> NewLoadedEditor(int countingBytes, QSize size)
{
    auto editor = NewLoadedEditor(QByteArray(), size);
    // A count of zero or less leaves the empty document.
    if (countingBytes > 0)
        LoadBytes(*editor, countingBytes);
    return editor;
}

QString ErrorOf(const std::function<void()> &call)
{
    // Only EHexEditor is caught; any other exception passes through to the test.
    try {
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
    const bool inChar = place[0] == 'c';
    TGridCoord cell = editor.GetCursorAtPos(pos, inChar);
    // Both "h1" and "h2" use the hex cell; "h2" steps one column right to the byte's second digit,
    // and any place starting with 'c' uses the character column.
    if (QByteArray(place) == "h2")
        ++cell.X;
    editor.MoveColRow(cell.X, cell.Y, true, true);
}

// ---- window tests ------------------------------------------------------------------

#include "configuration.h"
#include "dialogs.h"
#include "inifile.h"
#include "mainwindow.h"

TWindowTestBase::TWindowTestBase() = default;
TWindowTestBase::~TWindowTestBase() = default;

void TWindowTestBase::StartWindowTest()
{
    FDir = std::make_unique<QTemporaryDir>();
    SetConfigPlaces(TConfigPlaces{FDir->filePath(QStringLiteral("sorvane")), FDir->path()});
    FShown.clear();
    SetDialogResponder([this](const TDialogRequest &request) {
        FShown << request.Text;
        return TDialogAnswer{false, {}, {}};
    });
}

void TWindowTestBase::EndWindowTest()
{
    FForm.reset();
    SetDialogResponder({});
    SetConfigPlaces(std::nullopt);
    FDir.reset();
}

QString TWindowTestBase::IniFile() const
{
    return FDir->filePath(QStringLiteral("sorvane.ini"));
}

void TWindowTestBase::WriteIni(const QList<std::pair<QString, QString>> &keys)
{
    WriteDefaultConfig(IniFile());
    TIniFile ini(IniFile());
    for (const auto &[key, value] : keys)
        ini.WriteString(QStringLiteral("Sorvane"), key, value);
}

void TWindowTestBase::OpenWindow(const QByteArray &bytes)
{
    FForm = std::make_unique<TForm1>();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    LoadBytes(Editor(), bytes);
    Editor().setFocus();
    QCoreApplication::processEvents();
}

void TWindowTestBase::MoveTo(int pos)
{
    Editor().Seek(pos, 0);
    QCoreApplication::processEvents();
}

THexEditor &TWindowTestBase::Editor()
{
    return *FForm->HexEditor1;
}

TStatusLine &TWindowTestBase::Status()
{
    return *FForm->StatusLine1;
}
