// The base of the tests that drive the main window.
#pragma once

#include "testsupport.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <utility>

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
