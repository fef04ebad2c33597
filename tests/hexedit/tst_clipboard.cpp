// Copy, cut and paste in the control: what each field copies, what a paste
// reads back, that it is one undo step, and hex text as people write it.
#include "hexeditor.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

namespace {

// Builds an editor with a size on screen that has run Loaded and then holds the given bytes; the
// returned unique_ptr owns it for the length of one test.
std::unique_ptr<THexEditor> NewEditor(const QByteArray &bytes)
{
    auto editor = std::make_unique<THexEditor>();
    editor->resize(900, 300);
    editor->Loaded();
    LoadBytes(*editor, bytes);
    return editor;
}

} // namespace

class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void hexTextIsReadAsPeopleWriteIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // empty: not hex
        // The same three bytes written three ways (spaced, run together in lower case, and with 0x
        // prefixes, commas and a trailing newline) must all read back alike.
        QTest::newRow("spaced") << "E2 80 8B" << QByteArray("\xE2\x80\x8B");
        QTest::newRow("run together, lower case") << "e2808b" << QByteArray("\xE2\x80\x8B");
        QTest::newRow("0x and commas") << "0xE2, 0x80,0x8B\n" << QByteArray("\xE2\x80\x8B");
        // An odd count of digits makes the whole text unreadable as hex, whether the lone digit is
        // at the end or between bytes; it is neither padded nor skipped.
        QTest::newRow("an odd digit") << "E2 8" << QByteArray();
        QTest::newRow("a lone digit between bytes") << "E2 8 0B" << QByteArray();
        QTest::newRow("not hex") << "hello" << QByteArray();
        QTest::newRow("nothing") << "  " << QByteArray();
    }
    void hexTextIsReadAsPeopleWriteIt()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> parsed = THexEditor::ParseHexText(text);
        // value_or turns a refused parse into an empty array, so an empty expected array covers a
        // refusal and an empty result alike.
        QCOMPARE(parsed.value_or(QByteArray()), bytes);
    }

    void copyAndPasteRoundTripInEachField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("copiedText");
        // Copying bytes 2..4 from the hex field gives upper-case pairs separated by single spaces;
        // from the character field it gives the same bytes read as UTF-8 text.
        QTest::newRow("hex field") << "h1" << "C3 A9 21";
        QTest::newRow("character field") << "c" << QString::fromUtf8("\xC3\xA9!");
    }
    void copyAndPasteRoundTripInEachField()
    {
        QFETCH(QString, field);
        QFETCH(QString, copiedText);
        auto editor = NewEditor(QByteArray("ab\xC3\xA9!cd", 7));
        // The cursor is put into the field before the range is selected, so the copy takes the
        // form of that field.
        PlaceCursorAt(*editor, 2, qPrintable(field));
        editor->SelectRange(2, 4);
        QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        QCOMPARE(mime->text(), copiedText);
        // In both fields the copy also carries the raw selected bytes under the editor's own MIME
        // type.
        QCOMPARE(mime->data(THexEditor::RawBytesMimeType), QByteArray("\xC3\xA9!"));

        // Pasted as text only (from another program): the field reads it.
        auto *textOnly = new QMimeData;
        textOnly->setText(copiedText);
        QApplication::clipboard()->setMimeData(textOnly);
        // Insert mode makes the paste add bytes instead of overwriting them: 7 bytes plus the 3
        // pasted give the 10 expected, with the pasted ones in front.
        editor->SetInsertMode(true);
        PlaceCursorAt(*editor, 0, qPrintable(field));
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ContentsOf(*editor), QByteArray("\xC3\xA9!ab\xC3\xA9!cd", 10));
        // After the paste the cursor stands on byte 3, the first byte after the inserted ones.
        QCOMPARE(editor->GetPosAtCursor(editor->Col(), editor->Row()), 3);
        // One step back.
        editor->Undo();
        QCOMPARE(ContentsOf(*editor), QByteArray("ab\xC3\xA9!cd", 7));
    }

    void cutNeedsInsertModeAndOverwritingNeverPassesTheEnd()
    {
        auto editor = NewEditor("0123456789");
        PlaceCursorAt(*editor, 2, "c");
        editor->SelectRange(2, 4);
        QTest::keyClick(editor.get(), Qt::Key_X, Qt::ControlModifier); // overwrite mode: copies only
        QCOMPARE(ContentsOf(*editor), QByteArray("0123456789"));
        // The character field copies the three selected bytes 2..4 as their text.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("234"));
        editor->SetInsertMode(true);
        editor->SelectRange(2, 4);
        QTest::keyClick(editor.get(), Qt::Key_X, Qt::ControlModifier);
        // An insert-mode cut removes bytes 2..4, so 7 of the 10 bytes remain.
        QCOMPARE(ContentsOf(*editor), QByteArray("0156789"));
        // The cut bytes stay on the clipboard in raw form, and the overwrite paste below reads
        // them from there.
        QCOMPARE(QApplication::clipboard()->mimeData()->data(THexEditor::RawBytesMimeType), QByteArray("234"));

        // Overwrite mode: the paste replaces bytes from the cursor, and what
        // would pass the end is left out; the size stays.
        editor->SetInsertMode(false);
        PlaceCursorAt(*editor, 5, "c");
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        // The three pasted bytes start at 5 of the 7-byte document: '2' and '3' overwrite bytes 5
        // and 6, and '4' would land at 7, past the end, so it is dropped.
        QCOMPARE(ContentsOf(*editor), QByteArray("0156723"));
        // The overwritten bytes carry change marks, as an overwrite edit leaves them.
        QVERIFY(editor->HasChanged(5) && editor->HasChanged(6));
        editor->Undo();
        QCOMPARE(ContentsOf(*editor), QByteArray("0156789"));
    }

    void textThatIsNoHexIsRefusedInTheHexField()
    {
        auto editor = NewEditor("0123");
        int refused = 0;
        editor->OnInvalidKey = [&](QObject *) { ++refused; };
        QApplication::clipboard()->setText(QStringLiteral("not hex"));
        PlaceCursorAt(*editor, 0, "h1");
        // PasteFromClipboard returns false when the hex field cannot read the text, reports the
        // invalid key once and leaves both the data and the undo history untouched.
        QVERIFY(!editor->PasteFromClipboard());
        QCOMPARE(refused, 1);
        QCOMPARE(ContentsOf(*editor), QByteArray("0123"));
        QVERIFY(!editor->CanUndo());
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
