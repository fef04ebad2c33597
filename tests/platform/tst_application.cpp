// The application object's error boxes, message boxes and file dialogs.
#include "application.h"
#include "dialogs.h"
#include "sysutils.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Each row of the failing-handler test names one of these sources; the table stores it as int and
// it is cast back before the switch.
enum TSource { srPostedCall, srTimer, srKeyPress, srPaint, srButtonClick };

// Declared noreturn, so the lambdas that call it need no return path after the throw.
[[noreturn]] void FailHandler(const QString &message)
{
    throw Exception(message);
}

// Its key handler catches at its boundary, as our widgets' handlers do; the
// timer and paint handlers let the exception go, for the application's last
// resort. (An exception that unwinds through Qt's key or mouse dispatch
// skips Qt's own clean-up and leaks, which is why our handlers never let one
// go there.)
class TFailingWidget : public QWidget {
public:
    // One-shot switch: paintEvent clears it before throwing, so the repaint that follows the error
    // box paints normally instead of failing again.
    bool FailPaint = false;

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        // The exception is taken at this boundary by RunHandler; the test still expects the box
        // only after the key dispatch has returned.
        RunHandler([] { FailHandler(QStringLiteral("Handler failed")); });
    }
    void timerEvent(QTimerEvent *e) override
    {
        // The timer is killed before the throw because a zero-interval timer would otherwise fire
        // on every loop pass and raise a box each time, breaking the later check that only one box
        // was shown.
        killTimer(e->timerId());
        FailHandler(QStringLiteral("Handler failed"));
    }
    void paintEvent(QPaintEvent *) override
    {
        if (FailPaint) {
            // Cleared first: once the throw leaves, nothing else could reset it.
            FailPaint = false;
            FailHandler(QStringLiteral("Handler failed"));
        }
    }
};

// What a recorded request carried, so each test can check the kind, caption and text of every box
// in the order shown.
struct TShownBox {
    TDialogRequest::TKind Kind;
    QString Caption;
    QString Text;
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

    QList<TShownBox> FShown;

    // Installs a responder that records each request and answers with a default answer, so no real
    // box opens and blocks the run.
    void RecordBoxes()
    {
        SetDialogResponder([this](const TDialogRequest &request) {
            FShown.append({request.Kind, request.Caption, request.Text});
            return TDialogAnswer();
        });
    }

private slots:
    // Runs before each test function; the responder is reinstalled because some tests replace it
    // with their own.
    void init()
    {
        FShown.clear();
        RecordBoxes();
    }
    // Runs after each test function; an empty responder leaves no lambda holding references to a
    // finished test's locals.
    void cleanup() { SetDialogResponder({}); }

    // A full stop is added only when the last character sorts after '.': letters, digits and '/'
    // do, while ')', ',' and a line end sort before it and are left alone; an empty message stays
    // empty.
    void errorBoxTextAddsAFullStopAfterCharactersThatSortAfterIt_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Cannot open x" << "Cannot open x.";
        QTest::newRow("digit") << "Error 5" << "Error 5.";
        QTest::newRow("slash sorts after") << "Folder a/" << "Folder a/.";
        QTest::newRow("full stop") << "Done." << "Done.";
        // Ends in ')', which sorts before '.', so the text is kept as it is even though a full
        // stop sits inside it.
        QTest::newRow("closing parenthesis") << "Cannot open x.\r\n(No such file.)" << "Cannot open x.\r\n(No such file.)";
        QTest::newRow("comma") << "Stopped," << "Stopped,";
        QTest::newRow("line end") << "Stopped\n" << "Stopped\n";
        QTest::newRow("empty") << "" << "";
    }
    void errorBoxTextAddsAFullStopAfterCharactersThatSortAfterIt()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    // The first three sources let the exception reach the application's last resort; the last two
    // catch it at the handler boundary.
    void aFailedHandlerIsShownAfterTheHandlerAndTheProgramGoesOn_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("last resort: posted call") << int(srPostedCall);
        QTest::newRow("last resort: timer") << int(srTimer);
        QTest::newRow("last resort: paint") << int(srPaint);
        QTest::newRow("boundary: key press") << int(srKeyPress);
        QTest::newRow("boundary: button click") << int(srButtonClick);
    }
    void aFailedHandlerIsShownAfterTheHandlerAndTheProgramGoesOn()
    {
        QFETCH(int, source);
        TFailingWidget widget;
        // Owned by the widget, so it is deleted with it at the end of the function.
        auto *button = new QPushButton(QStringLiteral("Go"), &widget);
        // The button handler goes through RunHandler, like the widget's key handler.
        connect(button, &QPushButton::clicked,
                [] { RunHandler([] { FailHandler(QStringLiteral("Handler failed")); }); });
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // The first paint runs while FailPaint is still false, so only the deliberate repaint
        // below can fail.
        QTest::qWait(10); // let the first paint pass

        switch (TSource(source)) {
        case srPostedCall:
            // Queued, so the lambda runs on a later loop pass with no handler of ours around it.
            QMetaObject::invokeMethod(
                qApp, [] { FailHandler(QStringLiteral("Handler failed")); }, Qt::QueuedConnection);
            break;
        case srTimer:
            // A zero interval fires on the next loop pass; timerEvent kills it on its first run.
            widget.startTimer(0);
            break;
        case srKeyPress:
            QTest::keyClick(&widget, Qt::Key_A);
            break;
        case srPaint:
            widget.FailPaint = true;
            // repaint paints at once instead of scheduling an update, so the failing paintEvent
            // runs inside this call.
            widget.repaint();
            break;
        case srButtonClick:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        // Never inside the failed event's dispatch: the box waits for the loop.
        QCOMPARE(FShown.size(), 0);
        // Polls the event loop until the deferred box appears or the default timeout ends.
        QTRY_COMPARE(FShown.size(), 1);
        QCOMPARE(FShown[0].Kind, TDialogRequest::dkError);
        // The caption is the title that main sets on the application.
        QCOMPARE(FShown[0].Caption, QStringLiteral("Sorvane"));
        // The message gets the full stop that ErrorBoxText adds after a letter.
        QCOMPARE(FShown[0].Text, QStringLiteral("Handler failed."));

        bool stillRunning = false;
        // A queued call that still runs shows the loop kept dispatching after the failure.
        QMetaObject::invokeMethod(qApp, [&] { stillRunning = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(stillRunning);
        // A further wait gives a repeating timer or a failing repaint time to raise a second box;
        // the count must stay at one.
        QTest::qWait(20);
        QCOMPARE(FShown.size(), 1);
    }

    // While the first box is open, "First" and "Second" twice more are posted; only "First." and
    // then "Second." may be shown, one after the other, with no box opened inside another.
    void errorBoxesAreShownOneAtATimeInOrderWithoutRepeats()
    {
        int depth = 0;
        int deepest = 0;
        SetDialogResponder([&](const TDialogRequest &request) {
            FShown.append({request.Kind, request.Caption, request.Text});
            // depth counts nested calls to the responder; deepest reaches 2 if a box were opened
            // while another is still open.
            deepest = std::max(deepest, ++depth);
            if (FShown.size() == 1) {
                // While the first box is open (a modal loop runs), more fail.
                for (const char *message : {"First", "Second", "Second"})
                    QMetaObject::invokeMethod(
                        qApp, [message] { FailHandler(QLatin1String(message)); }, Qt::QueuedConnection);
                // These passes stand in for the open box's modal loop, so the three posted
                // failures run while it is open.
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
            --depth;
            return TDialogAnswer();
        });
        QMetaObject::invokeMethod(qApp, [] { FailHandler(QStringLiteral("First")); }, Qt::QueuedConnection);
        QTRY_COMPARE(FShown.size(), 2);
        QTest::qWait(20);
        QCOMPARE(FShown.size(), 2);
        QCOMPARE(FShown[0].Text, QStringLiteral("First."));
        QCOMPARE(FShown[1].Text, QStringLiteral("Second."));
        QCOMPARE(deepest, 1);
        // Once both boxes have been shown, no error is left waiting.
        QVERIFY(Application()->PendingErrors().empty());
    }

    void boxesHaveTheirCaptionIconAndOneOkButton()
    {
        const auto error = CreateErrorBox(QStringLiteral("Sorvane"), QStringLiteral("Failed."));
        QCOMPARE(error->icon(), QMessageBox::Critical);
        QCOMPARE(error->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(error->windowTitle(), QStringLiteral("Sorvane"));
        QCOMPARE(error->text(), QStringLiteral("Failed."));

        const auto message = CreateMessageBox(QStringLiteral("Sorvane"), QStringLiteral("Note"));
        QCOMPARE(message->icon(), QMessageBox::NoIcon);
        QCOMPARE(message->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));

        // ShowMessage goes through the responder as a message request and takes the application
        // title as its caption.
        ShowMessage(QStringLiteral("Note"));
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown[0].Kind, TDialogRequest::dkMessage);
        QCOMPARE(FShown[0].Caption, Application()->Title());
        QCOMPARE(FShown[0].Text, QStringLiteral("Note"));
    }

    void fileDialogsChooseAnExistingFileOrAskBeforeReplacing()
    {
        const auto open = TOpenDialog().CreateDialog();
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(open->nameFilters(), QStringList{QStringLiteral("All files (*)")});

        const auto save = TSaveDialog().CreateDialog();
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        // The save dialog keeps Qt's overwrite confirmation on, so choosing an existing file asks
        // before replacing it.
        QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
    }

    void executeReportsTheChosenFileOrKeepsTheNameWhenCancelled_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("saveDialog");
        QTest::newRow("open, chosen") << true << false;
        QTest::newRow("open, cancelled") << false << false;
        QTest::newRow("save, chosen") << true << true;
        QTest::newRow("save, cancelled") << false << true;
    }
    void executeReportsTheChosenFileOrKeepsTheNameWhenCancelled()
    {
        QFETCH(bool, accept);
        QFETCH(bool, saveDialog);
        TDialogRequest asked;
        // The responder records what the dialog asked and answers with the row's accepted flag and
        // a fixed chosen name.
        SetDialogResponder([&](const TDialogRequest &request) {
            asked = request;
            return TDialogAnswer{accept, QStringLiteral("/data/chosen.bin"), {}};
        });
        TOpenDialog openDialog;
        TSaveDialog saveDialog_;
        // Casting one branch to the base reference gives the conditional a common type, to which
        // the other branch converts.
        TFileDialog &dialog = saveDialog ? static_cast<TFileDialog &>(saveDialog_) : openDialog;
        dialog.SetFileName(QStringLiteral("/data/before.bin"));
        QCOMPARE(dialog.Execute(), accept);
        QCOMPARE(asked.Kind, saveDialog ? TDialogRequest::dkSaveFile : TDialogRequest::dkOpenFile);
        // The dialog passes its current file name with the request, so the chooser opens on it.
        QCOMPARE(asked.FileName, QStringLiteral("/data/before.bin"));
        // A cancelled dialog keeps the name it had before Execute.
        QCOMPARE(dialog.FileName(), accept ? QStringLiteral("/data/chosen.bin") : QStringLiteral("/data/before.bin"));
    }
};

int main(int argc, char **argv)
{
    // main is written out instead of QTEST_MAIN so that the application object is a TApplication
    // with its title set before any test runs.
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
