// The fixes from the navigation loop, in UTF-8 and in Bytes mode: Fix (F4),
// Fix all like this (Shift+F4), Remove character, Allow this value and
// Always allow; each change is one undo step, undone and redone whole.
#include "application.h"
#include "configuration.h"
#include "convertdialog.h"
#include "dialogs.h"
#include "documentstatistics.h"
#include "hexeditor.h"
#include "inifile.h"
#include "mainwindow.h"
#include "statusline.h"
#include "windowtestbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>
#include <unistd.h>

namespace {

// 0 'a', 1 NBSP, 3 'b', 4 thin space, 7 'c', 8 NBSP, 10 a stray
// continuation byte, 11 RLO, 14 NBSP, 16 LF.
const QByteArray kText("a\xC2\xA0"
                       "b\xE2\x80\x89"
                       "c\xC2\xA0\x80\xE2\x80\xAE\xC2\xA0\n");

QByteArray Document(THexEditor &editor)
{
    QByteArray bytes(editor.DataSize(), '\0');
    editor.ReadBuffer(bytes.data(), 0, bytes.size());
    return bytes;
}

} // namespace

class TestFixCommands : public TWindowTestBase {
    Q_OBJECT

    void Open(const QString &encoding, const QByteArray &bytes)
    {
        WriteIni({{QStringLiteral("Encoding"), encoding}});
        OpenWindow(bytes);
    }

    // One undo gives back the document before and its count, one redo the
    // document after.
    void CheckOneUndoStep(const QByteArray &before, const QByteArray &after)
    {
        QCOMPARE(Document(Editor()), after);
        const std::uint64_t markedAfter = FForm->Statistics()->MarkedTotal();
        Editor().Undo();
        QCOMPARE(Document(Editor()), before);
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(6));
        Editor().Redo();
        QCOMPARE(Document(Editor()), after);
        QCOMPARE(FForm->Statistics()->MarkedTotal(), markedAfter);
    }

private slots:
    void init() { StartWindowTest(); }
    void cleanup() { EndWindowTest(); }

    void f4FixesTheCharacterAndMovesToTheNextMarkedOne()
    {
        Open(QStringLiteral("UTF-8"), kText);
        MoveTo(4); // the thin space
        QTest::keyClick(&Editor(), Qt::Key_F4);
        const QByteArray fixed("a\xC2\xA0"
                               "b c\xC2\xA0\x80\xE2\x80\xAE\xC2\xA0\n");
        QCOMPARE(Editor().GetCursorPos(), 6); // the next NBSP
        QCOMPARE(Status().Message(), QStringLiteral("Fixed U+2009 THIN SPACE: now \" \""));
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(5));
        CheckOneUndoStep(kText, fixed);
    }

    void f4WithoutASubstitutionChangesNothingAndSaysSo()
    {
        Open(QStringLiteral("UTF-8"), kText);
        MoveTo(10); // the stray continuation byte
        QTest::keyClick(&Editor(), Qt::Key_F4);
        QCOMPARE(Document(Editor()), kText);
        QCOMPARE(Status().Message(),
                 QStringLiteral("No substitution for invalid: stray continuation byte in [Substitutions]"));
        QVERIFY(!Editor().Modified());
        MoveTo(0); // nothing marked
        QTest::keyClick(&Editor(), Qt::Key_F4);
        QCOMPARE(Status().Message(), QStringLiteral("No marked character at the cursor"));
    }

    // Removing the zero-width space of C3 <ZWSP> A9 would make "é" of
    // invalid bytes: F4 refuses it and says why, Shift+F4 leaves it out.
    void fixesNeverJoinInvalidBytesIntoACharacter()
    {
        const QByteArray text("caf\xC3\xE2\x80\x8B\xA9 x\xE2\x80\x8By\n");
        Open(QStringLiteral("UTF-8"), text);
        MoveTo(4);
        QTest::keyClick(&Editor(), Qt::Key_F4);
        QCOMPARE(Document(Editor()), text);
        QCOMPARE(Status().Message(), QStringLiteral("Removing U+200B ZERO WIDTH SPACE here would join the invalid "
                                                    "bytes around it into a character"));
        QTest::keyClick(&Editor(), Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(Document(Editor()), QByteArray("caf\xC3\xE2\x80\x8B\xA9 xy\n"));
    }

    void shiftF4FixesEveryOccurrenceAsOneStep()
    {
        Open(QStringLiteral("UTF-8"), kText);
        MoveTo(9); // inside the second NBSP
        QTest::keyClick(&Editor(), Qt::Key_F4, Qt::ShiftModifier);
        const QByteArray fixed("a b\xE2\x80\x89"
                               "c \x80\xE2\x80\xAE \n");
        QCOMPARE(Status().Message(), QStringLiteral("Fixed all 3 of U+00A0 NO-BREAK SPACE: now \" \""));
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(3));
        CheckOneUndoStep(kText, fixed);
    }

    // A run of mojibake is one unit: F4 inside it repairs the whole run,
    // Shift+F4 every run undone through the same code pages (each with its
    // own text), each one undo step.
    void f4AndShiftF4RepairMojibake()
    {
        // "Café, Noël, crème" with the é and ë read through Windows-1252
        // once and the è twice.
        const QByteArray damaged("Caf\xC3\x83\xC2\xA9, No\xC3\x83\xC2\xABl, cr\xC3\x83\xC6\x92\xC3\x82\xC2\xA8me\n");
        Open(QStringLiteral("UTF-8"), damaged);
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(3));
        MoveTo(22); // inside the third run
        QTest::keyClick(&Editor(), Qt::Key_F4);
        const QByteArray one("Caf\xC3\x83\xC2\xA9, No\xC3\x83\xC2\xABl, cr\xC3\xA8me\n");
        QCOMPARE(Document(Editor()), one);
        QCOMPARE(Status().Message(),
                 QString::fromUtf8("Fixed Windows-1252 mojibake (2 layers): \xC3\x83\xC6\x92\xC3\x82\xC2\xA8 \xE2\x86\x92 "
                                   "\xC3\xA8: now \"\xC3\xA8\"; no marked character after it"));
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(2));
        Editor().Undo();
        QCOMPARE(Document(Editor()), damaged);
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(3));

        MoveTo(3);
        QTest::keyClick(&Editor(), Qt::Key_F4, Qt::ShiftModifier);
        const QByteArray all("Caf\xC3\xA9, No\xC3\xABl, cr\xC3\x83\xC6\x92\xC3\x82\xC2\xA8me\n");
        QCOMPARE(Document(Editor()), all);
        QCOMPARE(Status().Message(), QStringLiteral("Repaired all 2 runs of Windows-1252 mojibake"));
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(1));
        Editor().Undo();
        QCOMPARE(Document(Editor()), damaged);
        Editor().Redo();
        QCOMPARE(Document(Editor()), all);
    }

    void removeTakesAllBytesOfTheCharacter()
    {
        Open(QStringLiteral("UTF-8"), kText);
        MoveTo(12); // inside the RLO
        FForm->RemoveAtCursor();
        QByteArray removed = kText;
        removed.remove(11, 3);
        QCOMPARE(Status().Message(), QStringLiteral("Removed unterminated U+202E RIGHT-TO-LEFT OVERRIDE"));
        QCOMPARE(Editor().GetCursorPos(), 11);
        CheckOneUndoStep(kText, removed);
    }

    void allowStopsMarkingTheValueAndAlwaysAllowWritesIt()
    {
        Open(QStringLiteral("UTF-8"), kText);
        MoveTo(1); // NBSP, three times in the text
        FForm->AllowAtCursor();
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(3));
        QVERIFY(TIniFile(IniFile()).ReadString("Sorvane", "Allow", "").isEmpty());
        MoveTo(5); // inside the thin space
        FForm->AlwaysAllowAtCursor();
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(2));
        QCOMPARE(TIniFile(IniFile()).ReadString("Sorvane", "Allow", ""), QStringLiteral("U+2009"));
        // Invalid bytes cannot be allowed; the document never changed.
        MoveTo(10);
        FForm->AllowAtCursor();
        QCOMPARE(Status().Message(), QStringLiteral("Invalid UTF-8 cannot be allowed"));
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(2));
        QVERIFY(!Editor().Modified());
    }

    void bytesModeFixesWindows1252Bytes()
    {
        const QByteArray text("\x93quoted\x94 \x96 \x93x\x94\n");
        Open(QStringLiteral("Bytes"), text);
        MoveTo(0);
        QTest::keyClick(&Editor(), Qt::Key_F4);
        QCOMPARE(Document(Editor()), QByteArray("\"quoted\x94 \x96 \x93x\x94\n"));
        QCOMPARE(Editor().GetCursorPos(), 7);
        QTest::keyClick(&Editor(), Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(Document(Editor()), QByteArray("\"quoted\" \x96 \x93x\"\n"));
        QCOMPARE(Status().Message(), QStringLiteral("Fixed all 2 of 0x94 RIGHT DOUBLE QUOTATION MARK in Windows-1252: now \"\"\""));
        Editor().Undo();
        QCOMPARE(Document(Editor()), QByteArray("\"quoted\x94 \x96 \x93x\x94\n"));
        Editor().Undo();
        QCOMPARE(Document(Editor()), text);
    }

    // A byte of a UTF-8 character is never changed by the byte fixes; the
    // message says why and how to go on. Typing over it stays possible.
    void bytesModeLeavesUtf8CharactersWhole()
    {
        const QByteArray text("a\xC2\xA0" "b\xE2\x80\x94" "c\xA0\n");
        Open(QStringLiteral("Bytes"), text);
        MoveTo(2);
        QTest::keyClick(&Editor(), Qt::Key_F4);
        QCOMPARE(Document(Editor()), text);
        const QString why = QStringLiteral("0xA0 is part of U+00A0 NO-BREAK SPACE (C2 A0); press Ctrl+U to fix characters");
        QCOMPARE(Status().Message(), why);
        FForm->RemoveAtCursor();
        QCOMPARE(Document(Editor()), text);
        QCOMPARE(Status().Message(), why);
        QTest::keyClick(&Editor(), Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(Document(Editor()), QByteArray("a\xC2\xA0" "b\xE2\x80\x94" "c \n"));
        QCOMPARE(Status().Message(), QStringLiteral("Fixed all 1 of 0xA0 NO-BREAK SPACE in Latin-1: now \" \"; 1 "
                                                    "left inside UTF-8 characters: press Ctrl+U to fix characters"));
        MoveTo(6); // the 94 of the em dash, the only one
        QTest::keyClick(&Editor(), Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(Status().Message(), QStringLiteral("0x94 is part of U+2014 EM DASH (E2 80 94); press Ctrl+U to fix "
                                                    "characters"));
        QCOMPARE(Document(Editor()), QByteArray("a\xC2\xA0" "b\xE2\x80\x94" "c \n"));
    }

    void savingReportsWhatIsStillMarked()
    {
        Open(QStringLiteral("UTF-8"), kText);
        const QString file = FDir->filePath(QStringLiteral("saved.txt"));
        Editor().SaveToFile(file, true);
        FForm->SaveDocument();
        QCOMPARE(Status().Message(), QStringLiteral("Saved; the file still holds 6 marked characters"));
        // The save puts a new file in place: another link keeps the old one.
        const QString other = FDir->filePath(QStringLiteral("also-saved.txt"));
        QCOMPARE(link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        FForm->SaveDocument();
        QCOMPARE(Status().Message(), QStringLiteral("Saved; the file still holds 6 marked characters; its other 1 "
                                                    "hard link keeps the old contents"));
    }

    // A Windows-1252 document: the hint names its encoding, the conversion
    // makes it UTF-8 as one undo step and marks it as UTF-8 from then on;
    // an encoding that leaves bytes unmapped changes nothing.
    void convertsToUtf8()
    {
        const QByteArray latin("Le caf\xE9 \xE9tait ferm\xE9, nous avons pris un th\xE9 \xE0 l\x92h\xF4tel, pr\xE8s "
                               "de la fen\xEAtre \x96 \xAB na\xEF" "f \xBB, o\xF9 l\x92on voyait la mer.\n");
        const QByteArray utf8 = QString::fromUtf8("Le café était fermé, nous avons pris un thé à l’hôtel, près de la "
                                                  "fenêtre – « naïf », où l’on voyait la mer.\n").toUtf8();
        Open(QStringLiteral("Bytes"), latin);
        QTRY_VERIFY2(FForm->StatusLine1->EncodingHintText().startsWith(QStringLiteral("Looks like Windows-1252")),
                     qPrintable(FForm->StatusLine1->EncodingHintText()));

        const QString refused = FForm->ConvertDocument(ConvertText(Editor().DataSpans(), "Shift_JIS"));
        QVERIFY2(refused.startsWith(QStringLiteral("Not converted:")), qPrintable(refused));
        QCOMPARE(Document(Editor()), latin);

        const QString done = FForm->ConvertDocument(ConvertText(Editor().DataSpans(), "windows-1252"));
        QVERIFY2(done.startsWith(QStringLiteral("Converted from Windows-1252 to UTF-8")), qPrintable(done));
        QCOMPARE(Document(Editor()), utf8);
        QCOMPARE(FForm->Statistics()->Marking().Encoding(), TEncoding::Utf8);
        QTRY_COMPARE(FForm->StatusLine1->EncodingHintText(), QString());
        Editor().Undo();
        QCOMPARE(Document(Editor()), latin);
        Editor().Redo();
        QCOMPARE(Document(Editor()), utf8);
    }

    // The dialog shows before it has looked through a large document, with
    // Convert waiting for the whole of it: a byte the encoding does not map
    // at the very end keeps it off. Each change says where it first stands.
    void theConvertDialogLooksThroughTheWholeDocumentWhileItShows()
    {
        QByteArray big(9 << 20, 'a');
        big[5] = '\xE9';
        big[10] = '\n';
        big[12] = '\x93';
        big[big.size() - 3] = '\n';
        big[big.size() - 1] = '\xD2';
        Open(QStringLiteral("Bytes"), big);
        TConvertDialog dialog(FForm.get(), Editor().DataSpans(), "windows-1253");
        QAbstractButton *convert = dialog.findChild<QDialogButtonBox *>()->buttons().first();
        auto *summary = dialog.findChild<QLabel *>(QStringLiteral("SummaryLabel"));
        QVERIFY(!dialog.PreviewDone());
        QVERIFY(!convert->isEnabled());
        QVERIFY2(summary->text().startsWith(QStringLiteral("Looking through the document")), qPrintable(summary->text()));
        QTRY_VERIFY(dialog.PreviewDone());
        QVERIFY(!convert->isEnabled());
        QCOMPARE(summary->text(), QStringLiteral("Windows-1253 does not map 1 byte sequence(s) of this document (the "
                                                 "first at 3:2 (0x8FFFFF)): choose another encoding."));
        QStringList rows;
        const QTreeWidget *changes = dialog.findChild<QTreeWidget *>(QStringLiteral("ChangesList"));
        for (int i = 0; i < changes->topLevelItemCount(); ++i)
            rows << changes->topLevelItem(i)->text(0) + " | " + changes->topLevelItem(i)->text(2) + " | "
                        + changes->topLevelItem(i)->text(3);
        QCOMPARE(rows, (QStringList{"E9 | 1 | 1:6 (0x5)", "93 | 1 | 2:2 (0xC)", "D2 | 1 | 3:2 (0x8FFFFF)"}));

        // Another encoding starts over.
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("EncodingCombo"));
        combo->setCurrentIndex(combo->findData(QStringLiteral("windows-1252")));
        QVERIFY(!dialog.PreviewDone());
        QTRY_VERIFY(dialog.PreviewDone());
        QVERIFY(convert->isEnabled());
        QCOMPARE(summary->text(), QStringLiteral("3 distinct change(s) in 9437184 bytes."));
    }

    // Ctrl+Shift+U's dialog offers to add a byte-order mark, or to remove
    // the one the result would begin with; ticked, the mark changes in the
    // conversion's one undo step, and unticked it stays as it was.
    void convertsWithTheByteOrderMarkAsTicked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QByteArray>("converted");
        const QByteArray bom("\xEF\xBB\xBF");
        const QByteArray latin("Le caf\xE9 \xE9tait ferm\xE9.\r\n");
        const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray("h\0\xE9\0\r\0\n\0", 8);
        const QByteArray utf8 = QString::fromUtf8("Le café était fermé.\r\n").toUtf8();
        const QString add = QStringLiteral("Add a &byte-order mark (EF BB BF)");
        const QString remove = QStringLiteral("&Remove the byte-order mark");
        QTest::newRow("added") << latin << "windows-1252" << true << add << bom + utf8;
        QTest::newRow("none added") << latin << "windows-1252" << false << add << utf8;
        QTest::newRow("removed") << utf16 << "UTF-16LE" << true << remove << QByteArray("h\xC3\xA9\r\n");
        QTest::newRow("kept") << utf16 << "UTF-16LE" << false << remove << bom + "h\xC3\xA9\r\n";
    }
    void convertsWithTheByteOrderMarkAsTicked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(bool, tick);
        QFETCH(QString, offered);
        QFETCH(QByteArray, converted);
        Open(QStringLiteral("Bytes"), bytes);
        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TConvertDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("EncodingCombo"));
            combo->setCurrentIndex(combo->findData(encoding));
            auto *mark = dialog->findChild<QCheckBox *>(QStringLiteral("MarkCheck"));
            shown = mark->text();
            mark->setChecked(tick);
            dialog->findChild<QDialogButtonBox *>()->buttons().first()->click();
        });
        FForm->ShowConvertDialog();
        QCOMPARE(shown, offered);
        QCOMPARE(Document(Editor()), converted);
        Editor().Undo();
        QCOMPARE(Document(Editor()), bytes);
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestFixCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fixcommands.moc"
