// The main window's keys and ways in: the window-wide shortcuts, Go to, the
// file named on the command line, dropped files, and the width at start.
#include "application.h"
#include "configuration.h"
#include "dialogs.h"
#include "gotodialog.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Line 1 "Hi<TAB>!" CRLF, line 2 0x93 "q" LF, line 3 ESC 0x93 "z".
const QByteArray kText("Hi\t!\r\n\x93q\n\x1B\x93z", 12);

} // namespace

// Each test runs against a fresh main window in a fresh temporary directory, with every dialog the
// window asks for recorded instead of shown; init builds all of it and cleanup takes it down in
// reverse order.
class TestShortcuts : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TForm1> FForm;
    // Every dialog request, in the order the window made it; tests check its size to prove that a
    // command asked for exactly one dialog, or for none at all.
    QList<TDialogRequest> FShown;
    // No test in this class sets it, so every file dialog asked for here is answered as cancelled.
    QString FChosenFile; // the file dialogs' answer; empty: cancelled

    // Valid only between init and cleanup, since it dereferences the window that init creates and
    // cleanup destroys.
    THexEditor &Editor() { return *FForm->HexEditor1; }
    // init writes the 12 bytes of kText here before each test; a test that wants them in the
    // editor loads or opens the file itself.
    QString TextFile() { return FDir->filePath(QStringLiteral("text.txt")); }

private slots:
    // The configuration places and the dialog responder are set before TForm1 is built, so
    // whatever the window reads, writes or asks for from its construction on goes to the temporary
    // directory and to the recording lambda.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        SetConfigPlaces(TConfigPlaces{FDir->filePath(QStringLiteral("sorvane")), FDir->path()});
        FShown.clear();
        FChosenFile.clear();
        // The responder appends the request and answers accepted only when FChosenFile is
        // non-empty, handing back that name as the chosen file; the third member is left default.
        SetDialogResponder([this](const TDialogRequest &request) {
            FShown.append(request);
            return TDialogAnswer{!FChosenFile.isEmpty(), FChosenFile, {}};
        });
        WriteTestFile(TextFile(), kText);
        FForm = std::make_unique<TForm1>();
        FForm->show();
        // Waiting until the window is active lets the key clicks in the tests reach window-wide
        // shortcuts instead of a window without focus.
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    }
    // The window goes first, while the responder and the configuration places still point at live
    // objects; the temporary directory goes last, after everything that used it.
    void cleanup()
    {
        FForm.reset();
        SetDialogResponder({});
        SetConfigPlaces(std::nullopt);
        FDir.reset();
    }

    // Columns: the objectName of the widget to focus, the key, its modifiers, the cursor before
    // and the cursor expected after. With marked bytes at 2, 6, 9 and 10, F3 from 0 lands on 2, F3
    // from 3 on 6, and Shift+F3 from 9 goes back to 6.
    void nextAndPrevKeysWorkWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("F3 in the control") << "HexEditor1" << int(Qt::Key_F3) << 0 << 0 << 2;
        QTest::newRow("F3 on a button") << "Button1" << int(Qt::Key_F3) << 0 << 3 << 6;
        QTest::newRow("Shift+F3 on a button") << "Button4" << int(Qt::Key_F3) << int(Qt::ShiftModifier) << 9 << 6;
    }
    void nextAndPrevKeysWorkWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, start);
        QFETCH(int, end);
        Editor().LoadFromFile(TextFile());
        Editor().Seek(start, 0);
        auto *target = FForm->findChild<QWidget *>(focus);
        // Focus goes to the named widget and the key is sent to that widget rather than to the
        // editor, so a pass shows the key also works while a button has focus.
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Editor().GetCursorPos(), end);
    }

    // Nothing is loaded in these rows, so the document has no file name and plain Ctrl+S has to
    // ask for one through the save dialog, just as Ctrl+Shift+S does.
    void fileKeysRunTheirCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("dialog");
        QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << int(Qt::ControlModifier) << int(TDialogRequest::dkOpenFile);
        QTest::newRow("Ctrl+Shift+S saves as") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                               << int(TDialogRequest::dkSaveFile);
        QTest::newRow("Ctrl+S on Untitled saves as") << int(Qt::Key_S) << int(Qt::ControlModifier)
                                                     << int(TDialogRequest::dkSaveFile);
    }
    void fileKeysRunTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, dialog);
        Editor().setFocus();
        QTest::keyClick(&Editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The cancelled dialog is the command's only visible effect: exactly one request, of the
        // kind the row names.
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown[0].Kind, TDialogRequest::TKind(dialog));
        QCOMPARE(Editor().DataSize(), 0); // no character was typed
    }

    // In overwrite mode the two hex digits replace byte 6 (0x93) with 0x22, the double quote;
    // Ctrl+S then writes straight back to text.txt without any dialog and clears the modified
    // flag.
    void ctrlSSavesANamedDocumentToItsOwnFile()
    {
        Editor().LoadFromFile(TextFile());
        Editor().setFocus();
        Editor().Seek(6, 0);
        QTest::keyClick(&Editor(), '2');
        QTest::keyClick(&Editor(), '2');
        QVERIFY(Editor().Modified());
        QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(FShown.size(), 0);
        QByteArray expected = kText;
        expected[6] = '"';
        QCOMPARE(ReadTestFile(TextFile()), expected);
        QVERIFY(!Editor().Modified());
    }

    void goToMovesToGoodInputAndRefusesBadInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");     // -1: the cursor stays at 3
        QTest::addColumn<QString>("error");
        QTest::newRow("hex offset") << "0x6" << 6 << "";
        QTest::newRow("hex offset, capital X and spaces") << " 0X0a " << 10 << "";
        QTest::newRow("decimal offset, the last byte") << "11" << 11 << "";
        QTest::newRow("line:column") << "2:2" << 7 << "";
        QTest::newRow("line:column with spaces") << "3 : 1" << 9 << "";
        QTest::newRow("a line's ending belongs to it") << "1:6" << 5 << "";
        QTest::newRow("empty") << "" << -1 << "Type an offset (0x1F or 31) or a line:column (12:5).";
        QTest::newRow("0x alone") << "0x" << -1 << "\"0x\" is not a hexadecimal offset.";
        QTest::newRow("stray letters") << "12abc" << -1 << "\"12abc\" is not an offset.";
        QTest::newRow("negative") << "-1" << -1 << "\"-1\" is not an offset.";
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << -1
                                        << "\"99999999999999999999999\" is not an offset.";
        QTest::newRow("not a line:column") << "2:x" << -1 << "\"2:x\" is not a line:column.";
        QTest::newRow("line 0") << "0:1" << -1 << "Lines and columns count from 1.";
        QTest::newRow("past the end") << "0xC" << -1 << "Offset 0xC lies past the end of the document (12 bytes).";
        QTest::newRow("no such line") << "9:1" << -1 << "The document has no line 9 (it has 3).";
        QTest::newRow("no such column") << "2:9" << -1 << "Line 2 has no column 9.";
        QTest::newRow("the append position") << "3:4" << -1 << "Line 3 has no column 4.";
    }
    // GoToText returns an empty string on success and the error text otherwise, and must move the
    // cursor only on success.
    void goToMovesToGoodInputAndRefusesBadInput()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(QString, error);
        Editor().LoadFromFile(TextFile());
        Editor().Seek(3, 0);
        QCOMPARE(FForm->GoToText(text), error);
        QCOMPARE(Editor().GetCursorPos(), pos < 0 ? 3 : pos);
    }

    // Ctrl+G opens a modal dialog whose event loop keeps keyClick from returning until it closes,
    // so the dialog is driven from a zero-delay timer queued beforehand, which fires inside that
    // loop. The first answer, 7:7, must leave the dialog open with its error shown; the second,
    // 0xA, is offset 10 and closes it.
    void ctrlGAsksUntilTheInputIsGood()
    {
        Editor().LoadFromFile(TextFile());
        Editor().setFocus();
        QString shownError;
        bool stayedOpen = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TGotoDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::keyClicks(dialog->Edit(), QStringLiteral("7:7"));
            QTest::keyClick(dialog->Edit(), Qt::Key_Return);
            shownError = dialog->ErrorLabel()->text();
            stayedOpen = dialog->isVisible();
            dialog->Edit()->setText(QStringLiteral("0xA"));
            QTest::keyClick(dialog->Edit(), Qt::Key_Return);
        });
        QTest::keyClick(&Editor(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(shownError, QStringLiteral("The document has no line 7 (it has 3)."));
        QVERIFY(stayedOpen);
        QCOMPARE(Editor().GetCursorPos(), 10);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void theCommandLineFileOpensAtStart()
    {
        // QTRY_COMPARE polls the event loop, so the open does not have to be finished by the time
        // OpenFileAtStart returns.
        FForm->OpenFileAtStart(TextFile());
        QTRY_COMPARE(Editor().FileName(), TextFile());
        QCOMPARE(Editor().DataSize(), kText.size());
        QCOMPARE(FShown.size(), 0);
    }

    void aMissingCommandLineFileIsShownAndTheEmptyDocumentStays()
    {
        const QString missing = FDir->filePath(QStringLiteral("missing.txt"));
        // The missing file must produce exactly one error request that names the path, while the
        // empty document stays in place and the window stays shown.
        FForm->OpenFileAtStart(missing);
        QTRY_COMPARE(FShown.size(), 1);
        QCOMPARE(FShown[0].Kind, TDialogRequest::dkError);
        QVERIFY2(FShown[0].Text.contains(missing), qPrintable(FShown[0].Text));
        QCOMPARE(Editor().DataSize(), 0);
        QVERIFY(FForm->isVisible());
    }

    // Only a single local file is accepted; a web address or two files are refused at drag-enter
    // and nothing is opened.
    void aDroppedFileOpens_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a local file") << QList<QUrl>{QUrl()} << true;
        QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.txt"))} << false;
        QTest::newRow("two files") << QList<QUrl>{QUrl(), QUrl()} << false;
    }
    void aDroppedFileOpens()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        // An empty URL from the data becomes the local URL of text.txt here, because that path
        // exists only once init has run.
        for (QUrl &url : urls)
            if (url.isEmpty())
                url = QUrl::fromLocalFile(TextFile());
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drag-enter and the drop are both sent straight to the window; the drop is sent even
        // after a refused enter, and the document must then stay empty.
        QApplication::sendEvent(FForm.get(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FForm.get(), &drop);
        QCOMPARE(Editor().DataSize(), accepted ? kText.size() : 0);
    }

    void theWindowIsWideEnoughForAWholeRow()
    {
        LoadBytes(Editor(), 4096); // enough rows for the vertical scroll bar
        QCoreApplication::processEvents();
        QCOMPARE(FForm->height(), 453 + FForm->layout()->menuBar()->height());
        QVERIFY(FForm->width() >= 688);
        // The column widths add up to the width of one whole row, which must fit inside the
        // viewport, the area that the vertical scroll bar leaves free.
        int row = 0;
        for (int col = 0; col < Editor().ColCount(); ++col)
            row += Editor().ColWidths(col);
        // Every column shows.
        QVERIFY2(row <= Editor().viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(row).arg(Editor().viewport()->width())));
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object and its widgets, and its title is
    // set before any window is built.
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestShortcuts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shortcuts.moc"
