// An exception raised in one of our handlers is caught where the handler
// meets Qt and shown there: it never unwinds through Qt's event dispatch.
// This program runs on a plain QApplication, which catches nothing, so an
// exception that crossed the boundary would reach the test itself; without
// the application object, a caught error is reported as a critical message.
#include "configuration.h"
#include "dialogs.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum TSource { srKey, srMouse, srPaint, srScroll };

const char *const Failure = "Handler failed";

[[noreturn]] void Fail()
{
    throw Exception(QString::fromLatin1(Failure));
}

} // namespace

class TestHandlerBoundary : public QObject {
    Q_OBJECT

private slots:
    void theControlCatchesItsHandlersFailures_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("key press") << int(srKey);
        QTest::newRow("mouse press") << int(srMouse);
        QTest::newRow("paint") << int(srPaint);
        QTest::newRow("scroll bar") << int(srScroll);
    }
    void theControlCatchesItsHandlersFailures()
    {
        QFETCH(int, source);
        const auto editor = NewLoadedEditor(4096, QSize(500, 200));
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QTest::ignoreMessage(QtCriticalMsg, Failure);
        switch (TSource(source)) {
        case srKey:
            editor->OnKeyDown = [](QObject *, Word &, TShiftState) { Fail(); };
            QTest::keyClick(editor.get(), Qt::Key_Down);
            break;
        case srMouse:
            editor->OnMouseDown = [](QObject *, TMouseButton, TShiftState, int, int) { Fail(); };
            QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(100, 60));
            break;
        case srPaint:
            editor->OnDrawCell = [](QObject *, TCanvas *, int, int, QString &, TRect, bool &) { Fail(); };
            editor->viewport()->repaint();
            break;
        case srScroll:
            editor->OnTopLeftChanged = [](QObject *) { Fail(); };
            editor->verticalScrollBar()->setValue(10);
            break;
        }
        // Handled: the control still works.
        editor->OnKeyDown = nullptr;
        editor->OnMouseDown = nullptr;
        editor->OnDrawCell = nullptr;
        editor->OnTopLeftChanged = nullptr;
        editor->Seek(0, 0);
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QCOMPARE(editor->GetCursorPos(), 16);
    }

    void theWindowsButtonsCatchTheirFailures()
    {
        QTemporaryDir folder;
        SetConfigPlaces(TConfigPlaces{folder.filePath(QStringLiteral("sorvane")), folder.path()});
        const QString missing = folder.filePath(QStringLiteral("missing.bin"));
        SetDialogResponder([&](const TDialogRequest &) { return TDialogAnswer{true, missing, {}}; });
        {
            TForm1 form;
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot open .*missing\\.bin")));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        }
        SetDialogResponder({});
        SetConfigPlaces(std::nullopt);
    }
};

QTEST_MAIN(TestHandlerBoundary)
#include "tst_handlerboundary.moc"
