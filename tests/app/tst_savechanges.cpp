// No edit is lost: replacing or closing a modified document asks first, and
// its Save saves in place (Save as only for Untitled); Save as proposes the
// document's own name; the title shows the document and whether it
// changed; a cancelled load keeps the previous document; "Open..." hands
// the keys to the control.
#include "application.h"
#include "dialogs.h"
#include "filechangedbar.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QIODevice::WriteOnly truncates an existing file, and the QFile destructor closes it, so the
// bytes are on disk once this returns.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An unreadable or absent file reads as "(missing)", which keeps it apart from a file that exists
// but is empty.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Every test function gets a new temporary folder and a dialog responder that answers from the
// three string fields and logs each request in FAsked, in the order asked.
class TestSaveChanges : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    QList<TDialogRequest> FAsked;
    QString FOpenFile;   // the open dialog's answer
    QString FSaveFile;   // the save dialog's answer; empty: cancelled
    QString FButton;     // the question's answer

    // Only valid between init and cleanup, while FDir holds a folder.
    QString Path(const char *name) const { return FDir->filePath(QLatin1String(name)); }

    // Keeps only the question texts, in the order asked, so open and save dialogs do not count
    // against the expected questions.
    QStringList AskedQuestions() const
    {
        QStringList texts;
        for (const TDialogRequest &request : FAsked)
            if (request.Kind == TDialogRequest::dkQuestion)
                texts << request.Text;
        return texts;
    }

private slots:
    // Qt runs init before every test function, and before every data row of a data-driven test, so
    // each row starts with an empty log and an empty folder.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FAsked.clear();
        SetDialogResponder([this](const TDialogRequest &request) {
            FAsked.append(request);
            switch (request.Kind) {
            // A question is answered with the button text held in FButton; a save dialog counts as
            // cancelled whenever FSaveFile is empty.
            case TDialogRequest::dkQuestion: return TDialogAnswer{true, {}, FButton};
            case TDialogRequest::dkOpenFile: return TDialogAnswer{true, FOpenFile, {}};
            case TDialogRequest::dkSaveFile: return TDialogAnswer{!FSaveFile.isEmpty(), FSaveFile, {}};
            default: return TDialogAnswer{};
            }
        });
    }
    // Removes the responder before the folder goes away, and resetting FDir deletes the temporary
    // folder.
    void cleanup()
    {
        SetDialogResponder({});
        FDir.reset();
    }

    // replaced: whether second.bin took the window's place; saved: whether first.bin on disk
    // received the edit.
    void openAsksBeforeReplacingAModifiedDocument_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Save saves in place") << "Save" << true << true;
        QTest::newRow("Discard") << "Discard" << true << false;
        QTest::newRow("Cancel") << "Cancel" << false << false;
    }
    void openAsksBeforeReplacingAModifiedDocument()
    {
        QFETCH(QString, button);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        // Typing x at position 0 in the field named "c" turns "first" into "xirst" and marks the
        // document modified, so the title gains a leading '*'.
        WriteFile(Path("first.bin"), "first");
        WriteFile(Path("second.bin"), "second");
        TForm1 form;
        form.HexEditor1->LoadFromFile(Path("first.bin"));
        PlaceCursorAt(*form.HexEditor1, 0, "c");
        QTest::keyClick(form.HexEditor1, Qt::Key_X);
        QCOMPARE(form.windowTitle(), QStringLiteral("*first.bin \u2014 Sorvane"));

        FOpenFile = Path("second.bin");
        // If a Save as dialog were shown, it would write elsewhere.bin; the checks on FAsked and
        // on that file catch this.
        FSaveFile = Path("elsewhere.bin"); // must not be asked for
        FButton = button;
        // Button1 opens a file; its open dialog is answered with FOpenFile.
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(AskedQuestions(), QStringList{QStringLiteral("Save changes to \"first.bin\"?")});
        for (const TDialogRequest &request : FAsked)
            QVERIFY(request.Kind != TDialogRequest::dkSaveFile);
        // Only Cancel keeps the edited "xirst", and then the document is still modified.
        QCOMPARE(ContentsOf(*form.HexEditor1), replaced ? QByteArray("second") : QByteArray("xirst"));
        QCOMPARE(form.HexEditor1->Modified(), !replaced);
        QCOMPARE(ReadFile(Path("first.bin")), saved ? QByteArray("xirst") : QByteArray("first"));
        QCOMPARE(ReadFile(Path("elsewhere.bin")), QByteArray("(missing)"));
        QCOMPARE(form.windowTitle(), replaced ? QStringLiteral("second.bin \u2014 Sorvane")
                                              : QStringLiteral("*first.bin \u2014 Sorvane"));
    }

    // Save as proposes the document's own name, never one left from another
    // document; an Untitled document gets none.
    void saveAsProposesTheDocumentsOwnName()
    {
        WriteFile(Path("a.bin"), "a");
        WriteFile(Path("b.bin"), "b");
        TForm1 form;
        // Returns the name offered by the save dialog, or "(not asked)" when no dialog came; the
        // cleared FSaveFile cancels the dialog, so nothing is written.
        const auto proposed = [&] {
            FAsked.clear();
            FSaveFile.clear(); // cancelled
            form.SaveDocumentAs();
            return FAsked.isEmpty() ? QStringLiteral("(not asked)") : FAsked.last().FileName;
        };
        // An Untitled document is offered an empty name.
        QCOMPARE(proposed(), QString());
        form.HexEditor1->LoadFromFile(Path("a.bin"));
        QCOMPARE(proposed(), Path("a.bin"));
        // A real Save as to copy.bin; loading b.bin next must not leave copy.bin as the proposal.
        FSaveFile = Path("copy.bin");
        QVERIFY(form.SaveDocumentAs());
        form.HexEditor1->LoadFromFile(Path("b.bin"));
        QCOMPARE(proposed(), Path("b.bin"));
    }

    // Saving over a file that another program replaced or wrote since it
    // was opened asks first; only "Save anyway" overwrites it.
    void savingOverAFileChangedOnDiskAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("onDisk"); // empty: nobody changed it
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("unchanged") << QByteArray() << QString() << QByteArray("xirst");
        QTest::newRow("changed, cancelled") << QByteArray("other bytes") << "Cancel" << QByteArray("other bytes");
        QTest::newRow("changed, saved anyway") << QByteArray("other bytes") << "Save anyway" << QByteArray("xirst");
    }
    void savingOverAFileChangedOnDiskAsksFirst()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(QString, button);
        QFETCH(QByteArray, fileAfter);
        WriteFile(Path("first.bin"), "first");
        TForm1 form;
        form.HexEditor1->LoadFromFile(Path("first.bin"));
        PlaceCursorAt(*form.HexEditor1, 0, "c");
        QTest::keyClick(form.HexEditor1, Qt::Key_X);
        // Writing the new bytes to other.bin and renaming it over first.bin replaces the file
        // rather than rewriting it in place.
        if (!onDisk.isEmpty()) {
            const QString other = Path("other.bin");
            WriteFile(other, onDisk);
            QVERIFY(QFile::remove(Path("first.bin")) && QFile::rename(other, Path("first.bin")));
        }
        FButton = button;
        form.SaveDocument();
        const QStringList expected = onDisk.isEmpty() ? QStringList() : QStringList{QStringLiteral(
            "\"%1\" was changed by another program since it was opened here. Save over it anyway? Its new "
            "contents would be lost.").arg(Path("first.bin"))};
        QCOMPARE(AskedQuestions(), expected);
        QCOMPARE(ReadFile(Path("first.bin")), fileAfter);
        // The document stays modified unless the edit reached disk, which happens only when
        // first.bin ends up as "xirst".
        QCOMPARE(form.HexEditor1->Modified(), fileAfter != "xirst");
    }

    void closingAsksAndCancelKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("Discard") << "Discard" << true;
        QTest::newRow("Save") << "Save" << true;
    }
    void closingAsksAndCancelKeepsTheWindow()
    {
        QFETCH(QString, button);
        QFETCH(bool, closed);
        TForm1 form;
        form.show();
        // Appending 3 bytes makes the Untitled document modified, hence the "*Untitled" title.
        form.HexEditor1->AppendBuffer("new", 3, true);
        QCOMPARE(form.windowTitle(), QStringLiteral("*Untitled \u2014 Sorvane"));
        FButton = button;
        // Saving an Untitled document goes through Save as, which this answer sends to
        // untitled.bin.
        FSaveFile = Path("untitled.bin");
        // close() returns false when Cancel keeps the window open.
        QCOMPARE(form.close(), closed);
        QCOMPARE(AskedQuestions(), QStringList{QStringLiteral("Save changes to \"Untitled\"?")});
        QCOMPARE(ReadFile(Path("untitled.bin")), button == QLatin1String("Save") ? QByteArray("new") : QByteArray("(missing)"));
    }

    void anUnmodifiedDocumentIsReplacedWithoutAQuestion()
    {
        WriteFile(Path("a.bin"), "a");
        TForm1 form;
        form.HexEditor1->AppendBuffer("x", 1, true);
        // The Undo leaves the document unmodified, so the title shows only "Sorvane" and
        // ConfirmReplaceDocument agrees without asking.
        form.HexEditor1->Undo(); // back to the unmodified empty document
        QCOMPARE(form.windowTitle(), QStringLiteral("Sorvane"));
        QVERIFY(form.ConfirmReplaceDocument());
        FOpenFile = Path("a.bin");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(AskedQuestions().isEmpty());
        QCOMPARE(ContentsOf(*form.HexEditor1), QByteArray("a"));
    }

    void cancelDuringALoadKeepsThePreviousDocumentAndShowsNoError()
    {
        WriteFile(Path("old.bin"), "old data");
        WriteFile(Path("big.bin"), QByteArray(300000, 'b'));
        TForm1 form;
        form.HexEditor1->LoadFromFile(Path("old.bin"));
        PlaceCursorAt(*form.HexEditor1, 0, "c");
        QTest::keyClick(form.HexEditor1, Qt::Key_N);
        // Once a progress report exceeds 30 percent the load of the 300000-byte file is cancelled;
        // "Discard" answers the question about the edited old.bin.
        form.HexEditor1->OnProgress = [](QObject *, THexProgressKind, const QString &, Byte percent, bool &cancel) {
            cancel = percent > 30;
        };
        FOpenFile = Path("big.bin");
        FButton = QStringLiteral("Discard");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        for (const TDialogRequest &request : FAsked)
            QVERIFY2(request.Kind != TDialogRequest::dkError, qPrintable(request.Text));
        // The cancelled load must leave the edited "nld data", its modified state, its title and
        // its undo history untouched.
        QCOMPARE(form.HexEditor1->FileName(), Path("old.bin"));
        QCOMPARE(ContentsOf(*form.HexEditor1), QByteArray("nld data"));
        QVERIFY(form.HexEditor1->Modified());
        QCOMPARE(form.windowTitle(), QStringLiteral("*old.bin \u2014 Sorvane"));
        QVERIFY(form.HexEditor1->CanUndo());
    }

    void aFileChangedOnDiskRaisesABarThatReloadsAfterAsking()
    {
        WriteFile(Path("watched.txt"), "mine");
        TForm1 form;
        form.show();
        form.OpenDocument(Path("watched.txt"));
        TFileChangedBar &bar = *form.FileChangedBar();
        // The window's own save raises nothing.
        PlaceCursorAt(*form.HexEditor1, 0, "c");
        QTest::keyClick(form.HexEditor1, Qt::Key_X);
        QVERIFY(form.SaveDocument());
        // Gives the window time to notice its own write to the file; the bar must still be hidden
        // afterwards.
        QTest::qWait(300);
        QVERIFY(bar.isHidden());

        WriteFile(Path("watched.txt"), "theirs, longer");
        QTRY_VERIFY(bar.isVisible());
        QCOMPARE(bar.Text(), QStringLiteral("watched.txt was changed on disk by another program."));
        // Reload asks first when there are edits; Cancel keeps them and the bar.
        QTest::keyClick(form.HexEditor1, Qt::Key_Y);
        FButton = QStringLiteral("Cancel");
        bar.ReloadButton()->click();
        QCOMPARE(AskedQuestions().size(), 1);
        // After x at 0 and y at 1, the saved "xine" reads "xyne"; Cancel keeps those edits.
        QCOMPARE(ContentsOf(*form.HexEditor1), QByteArray("xyne"));
        QVERIFY(bar.isVisible());
        FButton = QStringLiteral("Discard");
        // Discard drops the edits and reloads, and the reload hides the bar.
        bar.ReloadButton()->click();
        QCOMPARE(ContentsOf(*form.HexEditor1), QByteArray("theirs, longer"));
        QVERIFY(bar.isHidden());

        // Keep mine hides the bar until the file changes again.
        WriteFile(Path("watched.txt"), "third");
        QTRY_VERIFY(bar.isVisible());
        // The bar comes back on the next change of "third", but Keep mine hides it without
        // reloading.
        bar.KeepButton()->click();
        QVERIFY(bar.isHidden());
        QCOMPARE(ContentsOf(*form.HexEditor1), QByteArray("theirs, longer"));
    }

    void openGivesTheKeysToTheControlOnTheFirstByte()
    {
        WriteFile(Path("keys.bin"), "0123456789");
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Button1->setFocus();
        FOpenFile = Path("keys.bin");
        // Space activates the focused Button1 like a click, which opens keys.bin from FOpenFile.
        QTest::keyClick(form.Button1, Qt::Key_Space);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.HexEditor1));
        QCOMPARE(form.HexEditor1->GetPosAtCursor(form.HexEditor1->Col(), form.HexEditor1->Row()), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        // The first byte is '0', 0x30; typing F replaces its high digit and keeps the low 0,
        // giving 0xF0.
        QCOMPARE(form.HexEditor1->Data(0), Byte(0xF0 | 0x00));
    }
};

// A hand-written main in place of QTEST_MAIN, so that the TApplication exists with the title
// "Sorvane" that the window titles end in.
int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestSaveChanges test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savechanges.moc"
