/*
 * Gives each window test its own temporary configuration folder and scripted dialogs, and builds
 * the main window on demand. StartWindowTest must run before IniFile, WriteIni or OpenWindow,
 * because they all use FDir. Editor and Status dereference FForm, so they need OpenWindow first.
 * EndWindowTest tears down in reverse: window, dialog responder, configuration places, then the
 * folder.
 */
#include "windowtestbase.h"

#include "configuration.h"
#include "dialogs.h"
#include "hexeditor.h"
#include "inifile.h"
#include "mainwindow.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

TWindowTestBase::TWindowTestBase() = default;
TWindowTestBase::~TWindowTestBase() = default;

void TWindowTestBase::StartWindowTest()
{
    FDir = std::make_unique<QTemporaryDir>();
    SetConfigPlaces(TConfigPlaces{FDir->filePath(QStringLiteral("sorvane")), FDir->path()});
    FShown.clear();
    SetDialogResponder([this](const TDialogRequest &request) {
        FShown << request.Text;
        // Each dialog's text is recorded first, then the dialog is answered with false.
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
    // On failure QVERIFY returns from OpenWindow, so no bytes are loaded.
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
