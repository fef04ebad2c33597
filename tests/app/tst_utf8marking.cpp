// The window in UTF-8 mode on a real UTF-8 text: which characters are
// marked and how the status line names them, Next and Prev over characters,
// the mode switch and its hint, the settings' messages, and the painting of
// a marked multi-byte character through the draw-cell hook.
#include "application.h"
#include "charfieldpainter.h"
#include "configuration.h"
#include "dialogs.h"
#include "documentstatistics.h"
#include "hexeditor.h"
#include "inifile.h"
#include "mainwindow.h"
#include "statusline.h"
#include "windowtestbase.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

namespace {

// 0 'a', 1 thin space, 4 'b', 5 no-break space, 7 zero-width space,
// 10 right-to-left override, 13 a stray continuation byte, 14 a BOM in the
// middle, 17 an em dash, 20 'é', 22 LF.
const QByteArray kText("a\xE2\x80\x89"
                       "b\xC2\xA0\xE2\x80\x8B\xE2\x80\xAE\x80\xEF\xBB\xBF\xE2\x80\x94\xC3\xA9\n");
// Offsets of the first byte of each character that the default UTF-8 marking flags, in document
// order. Next and Prev must stop on exactly these, and their count is the 6 in the status line's
// "Marked n of 6".
const QList<int> kMarked{1, 5, 7, 10, 13, 14};

} // namespace

// Each slot runs between StartWindowTest and EndWindowTest through init and cleanup. WriteIni,
// OpenWindow, MoveTo, FForm and FShown are not declared here and are used as given.
class TestUtf8Marking : public TWindowTestBase {
    Q_OBJECT

private slots:
    void init() { StartWindowTest(); }
    void cleanup() { EndWindowTest(); }

    // The column counts characters, not bytes. Byte 12 is the last byte of the override, which is
    // the sixth character, so the status shows Col 6. Byte 2, inside the thin space, still names
    // the whole character with all three of its bytes. An unmarked character shows a dash in place
    // of its number among the marked ones.
    void namesEachCharacterAndCountsTheMarkedOnes_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("marked");
        QTest::newRow("ASCII") << 0 << "0x0 (0)  Ln 1, Col 1" << "U+0061 LATIN SMALL LETTER A (61)" << "Marked – of 6";
        QTest::newRow("thin space, middle byte")
            << 2 << "0x2 (2)  Ln 1, Col 2" << "[spaces] U+2009 THIN SPACE (E2 80 89)" << "Marked 1 of 6";
        QTest::newRow("no-break space") << 5 << "0x5 (5)  Ln 1, Col 4" << "[spaces] U+00A0 NO-BREAK SPACE (C2 A0)"
                                        << "Marked 2 of 6";
        QTest::newRow("zero-width space")
            << 7 << "0x7 (7)  Ln 1, Col 5" << "[invisible] U+200B ZERO WIDTH SPACE (E2 80 8B)" << "Marked 3 of 6";
        QTest::newRow("right-to-left override")
            << 12 << "0xC (12)  Ln 1, Col 6" << "[bidi] unterminated U+202E RIGHT-TO-LEFT OVERRIDE (E2 80 AE)" << "Marked 4 of 6";
        QTest::newRow("stray continuation byte")
            << 13 << "0xD (13)  Ln 1, Col 7" << "[invalid] invalid: stray continuation byte (80)" << "Marked 5 of 6";
        QTest::newRow("BOM in the middle")
            << 14 << "0xE (14)  Ln 1, Col 8" << "[invisible] U+FEFF ZERO WIDTH NO-BREAK SPACE (EF BB BF)" << "Marked 6 of 6";
        QTest::newRow("em dash") << 18 << "0x12 (18)  Ln 1, Col 9" << "U+2014 EM DASH (E2 80 94)" << "Marked – of 6";
        QTest::newRow("accented letter")
            << 20 << "0x14 (20)  Ln 1, Col 10" << "U+00E9 LATIN SMALL LETTER E WITH ACUTE (C3 A9)" << "Marked – of 6";
    }
    // With UTF-8 set in the ini, the cursor at each row's byte must give the three status texts.
    // FShown, where later tests find settings messages, must stay empty here.
    void namesEachCharacterAndCountsTheMarkedOnes()
    {
        QFETCH(int, pos);
        QFETCH(QString, position);
        QFETCH(QString, unit);
        QFETCH(QString, marked);
        WriteIni({{"Encoding", "UTF-8"}});
        OpenWindow(kText);
        MoveTo(pos);
        QCOMPARE(Status().PositionText(), position);
        QCOMPARE(Status().ByteText(), unit);
        QCOMPARE(Status().MarkedText(), marked);
        QCOMPARE(Status().EncodingButton()->text(), QStringLiteral("UTF-8"));
        QVERIFY(FShown.isEmpty());
    }

    // Six F3 presses must visit the six marked characters in order. A seventh, with none left,
    // leaves the wrap-around message instead.
    void nextAndPrevLandOnTheFirstByteOfEachMarkedCharacter()
    {
        WriteIni({{"Encoding", "UTF-8"}});
        OpenWindow(kText);
        QList<int> forward;
        for (int i = 0; i < kMarked.size(); ++i) {
            QTest::keyClick(&Editor(), Qt::Key_F3);
            forward << Editor().GetCursorPos();
        }
        QCOMPARE(forward, kMarked);
        QTest::keyClick(&Editor(), Qt::Key_F3);
        QCOMPARE(Status().Message(),
                 QStringLiteral("No marked character after the cursor \u2014 F3 again starts from the top"));

        // From inside the em dash back over every marked character.
        MoveTo(19);
        // Prepending puts the backward visits in ascending order so they compare with kMarked.
        // Starting from 19, the first Shift+F3 must land on 14, the BOM's first byte, and a later
        // one on 10, not 12.
        QList<int> backward;
        for (int i = 0; i < kMarked.size(); ++i) {
            QTest::keyClick(&Editor(), Qt::Key_F3, Qt::ShiftModifier);
            backward.prepend(Editor().GetCursorPos());
        }
        QCOMPARE(backward, kMarked);
    }

    // The totals come from the text's six default marks plus the em dash and the é. Marking all
    // non-ASCII gives 8, and allowing U+2014, U+00E9 and U+00A0 takes three back, leaving 5.
    // Adding typography to the classes marks one more character, giving 7, and bidi alone marks
    // only the override. A Mark value that is not a list of classes keeps the default 6 and yields
    // one message naming the value and the key.
    void markAndAllowChangeWhatIsMarked_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("markAll");
        QTest::addColumn<QString>("allow");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("message"); // a part of the message shown, "" for none
        QTest::newRow("defaults") << "" << "0" << "" << 6 << "";
        QTest::newRow("every non-ASCII character") << "" << "1" << "" << 8 << "";
        QTest::newRow("every one but the allowed") << "" << "1" << "U+2014 U+00E9 U+00A0" << 5 << "";
        QTest::newRow("nonascii as a class") << "all" << "0" << "" << 8 << "";
        QTest::newRow("typography added") << "invalid,controls,invisible,bidi,spaces,lookalikes,typography" << "0" << ""
                                          << 7 << "";
        QTest::newRow("only bidi") << "bidi" << "0" << "" << 1 << "";
        QTest::newRow("a value that is no class") << "bidi quotes" << "0" << "" << 6
                                                  << "the value \"bidi quotes\" of \"Mark\" is not valid";
    }
    // Each row writes all four keys, empty ones included. So the defaults row also checks that
    // empty Mark and Allow values raise no message.
    void markAndAllowChangeWhatIsMarked()
    {
        QFETCH(QString, mark);
        QFETCH(QString, markAll);
        QFETCH(QString, allow);
        QFETCH(int, total);
        QFETCH(QString, message);
        WriteIni({{"Encoding", "UTF-8"}, {"Mark", mark}, {"MarkAllNonAscii", markAll}, {"Allow", allow}});
        OpenWindow(kText);
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(total));
        if (message.isEmpty()) {
            QVERIFY(FShown.isEmpty());
        } else {
            QCOMPARE(FShown.size(), 1);
            QVERIFY2(FShown.first().contains(message), qPrintable(FShown.first()));
        }
    }

    void ctrlUAndTheModeButtonSwitchTheModeWithoutTouchingTheFile()
    {
        // WriteIni({}) leaves Encoding unset, so the window opens in Bytes mode. The 20 there is
        // kText's bytes above 127: 3+2+3+3+1+3+3+2.
        WriteIni({});
        OpenWindow(kText);
        // Bytes mode: every byte above 127 is marked, one by one.
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(20));
        QCOMPARE(Status().EncodingButton()->text(), QStringLiteral("Bytes"));
        QTest::keyClick(&Editor(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(6));
        QCOMPARE(Status().EncodingButton()->text(), QStringLiteral("UTF-8"));
        // ReadString returns its "none" default only when the key is absent. So Ctrl+U changed the
        // mode for this window without writing Encoding to the ini.
        QCOMPARE(TIniFile(IniFile()).ReadString("Sorvane", "Encoding", "none"), QStringLiteral("none"));
        Status().EncodingButton()->click();
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(20));
        QCOMPARE(Status().EncodingButton()->text(), QStringLiteral("Bytes"));
        // Neither switch counts as an edit of the document.
        QVERIFY(!Editor().Modified());
    }

    // In Bytes mode the hint mentions Encoding=UTF-8 for text that reads as UTF-8 with multi-byte
    // characters, even when an invalid byte follows a leading BOM. Pure ASCII gets no such hint,
    // and a Windows-1252 text instead gets a hint that starts with that guess.
    void theHintNamesTheKeyWhileBytesModeReadsUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("encoding"); // the start of the hint about another encoding
        QTest::newRow("valid with multi-byte characters") << QByteArray("caf\xC3\xA9 \xE2\x80\x94 ok\n") << true
                                                          << QString();
        QTest::newRow("a BOM first, invalid later") << QByteArray("\xEF\xBB\xBFx\x93y") << true << QString();
        QTest::newRow("ASCII only") << QByteArray("plain text\n") << false << QString();
        QTest::newRow("Windows-1252") << QByteArray("\x93quoted\x94\n") << false
                                      << QStringLiteral("Might be Windows-1252 (confidence ");
    }
    void theHintNamesTheKeyWhileBytesModeReadsUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hint);
        QFETCH(QString, encoding);
        WriteIni({});
        OpenWindow(bytes);
        QCOMPARE(Status().EncodingHintText().contains(QStringLiteral("Encoding=UTF-8")), hint);
        // startsWith with an empty string is always true, so only the Windows-1252 row tests the
        // start of the hint here.
        QCOMPARE(Status().EncodingHintText().startsWith(encoding), true);
        // In UTF-8 mode only a file in another encoding has a hint: it is
        // one to convert.
        QTest::keyClick(&Editor(), Qt::Key_U, Qt::ControlModifier);
        // Taking left() of an empty string gives an empty string. Together with the next check,
        // this means that after Ctrl+U the hint is either the Windows-1252 one or empty.
        QCOMPARE(Status().EncodingHintText().left(encoding.size()), encoding);
        QCOMPARE(Status().EncodingHintText().isEmpty(), encoding.isEmpty());
    }

    // Latin-9 is not an accepted Encoding value. Exactly one message must name the ini file, the
    // key and the value, and the window keeps Bytes mode with its 20 marked bytes.
    void anUnreadableEncodingIsShownOnceAndBytesModeGoesOn()
    {
        WriteIni({{"Encoding", "Latin-9"}});
        OpenWindow(kText);
        QCOMPARE(FShown.size(), 1);
        const QString message = FShown.first();
        QVERIFY2(message.contains(IniFile()) && message.contains(QStringLiteral("\"Encoding\"")) &&
                     message.contains(QStringLiteral("\"Latin-9\"")),
                 qPrintable(message));
        QCOMPARE(Status().EncodingButton()->text(), QStringLiteral("Bytes"));
        QCOMPARE(FForm->Statistics()->MarkedTotal(), std::uint64_t(20));
    }

    // ODMarkByte is called directly on a fresh canvas for each cell, in both the hex and the
    // character field. The cell's background, font colour and text then show what the hook did.
    void aMarkedMultiByteCharacterIsPaintedInAllItsCells()
    {
        WriteIni({{"Encoding", "UTF-8"}});
        OpenWindow(kText);
        // The thin space (1..3) is marked; the em dash (17..19) is not.
        struct TCell {
            int Pos;
            // True for the character field, false for the hex field.
            bool CharField;
            bool Marked;
            QString Text; // the character cell's text; "7" stays as given
        };
        // In the character field, the first byte of a marked character carries its placeholder or
        // glyph, and each later byte carries a continuation mark. Hex cells keep their text and
        // only change colour. The em dash's first cell shows the dash itself without a mark, and
        // 'a' keeps the given "7".
        const QList<TCell> cells{
            {1, false, true, "7"},
            {3, false, true, "7"},
            {1, true, true, QString(QChar(char16_t(kSpacePlaceholder)))},
            {2, true, true, QString(QChar(char16_t(kContinuationMark)))},
            {3, true, true, QString(QChar(char16_t(kContinuationMark)))},
            {7, true, true, QString(QChar(char16_t(kInvisiblePlaceholder)))},
            {13, true, true, QString(QChar(char16_t(kInvalidGlyph)))},
            {17, true, false, QStringLiteral("—")},
            {18, true, false, QString(QChar(char16_t(kContinuationMark)))},
            {0, true, false, "7"},
        };
        for (const TCell &cell : cells) {
            // ODMarkByte takes the grid coordinate of the byte in the chosen field, not the byte
            // offset.
            const TGridCoord coord = Editor().GetCursorAtPos(cell.Pos, cell.CharField);
            TCanvas canvas;
            canvas.SetBkColor(clWhite);
            canvas.Font.SetColor(clBlack);
            // Each call starts from the text "7", so a cell whose text the hook does not set still
            // reads "7" afterwards.
            QString text = QStringLiteral("7");
            bool defaultDraw = true;
            FForm->ODMarkByte(&Editor(), &canvas, coord.X, coord.Y, text, TRect{10, 20, 19, 37}, defaultDraw);
            const QString where = QStringLiteral("byte %1 %2").arg(cell.Pos).arg(cell.CharField ? "char" : "hex");
            // The background is maroon exactly when the cell is marked. Marked cells other than
            // continuation cells must also get a yellow font.
            QVERIFY2((canvas.BkColor() == ColorToRGB(clMaroon)) == cell.Marked, qPrintable(where));
            if (cell.Marked && cell.Text != QString(QChar(char16_t(kContinuationMark))))
                QVERIFY2(canvas.Font.Color() == clYellow, qPrintable(where));
            QCOMPARE(text, cell.Text);
            // The hook sets colours and text but leaves the drawing itself to the default.
            QVERIFY(defaultDraw);
        }
    }

    // The .editorconfig files above the opened file set its rules, as on the
    // command line; sorvane.ini wins where it speaks, and the status line
    // says when .editorconfig set something.
    void editorConfigOfTheFile_data()
    {
        // a.go is 10 bytes: a TAB, "caf", é in two bytes, the zero-width space in three, and LF.
        // In Bytes mode its five bytes above 127 plus the TAB make the 6 of the last row. Where
        // the matching section sets indent_style = tab, the TAB is not marked, so Bytes mode gives
        // 5. In UTF-8 mode only the zero-width space counts, and allowing U+200B leaves 0.
        QTest::addColumn<QString>("ini");          // [Sorvane] Encoding, when given
        QTest::addColumn<QByteArray>("editorConfig");
        QTest::addColumn<QString>("mode");         // the status line's mode
        QTest::addColumn<int>("marked");
        const QByteArray go = "root = true\n[*.go]\nindent_style = tab\ncharset = utf-8\n";
        // The file: a TAB, an é, a zero-width space.
        QTest::newRow("charset and tab") << QString() << go << QStringLiteral("UTF-8 (.editorconfig)") << 1;
        QTest::newRow("sorvane.ini's mode wins") << QStringLiteral("Bytes") << go << QStringLiteral("Bytes (.editorconfig)")
                                                 << 5;
        QTest::newRow("allowances") << QString()
                                    << QByteArray("[*]\ncharset = utf-8\nsorvane_allow = U+200B\nindent_style = tab\n")
                                    << QStringLiteral("UTF-8 (.editorconfig)") << 0;
        QTest::newRow("another file type") << QString() << QByteArray("[*.c]\ncharset = utf-8\n") << QStringLiteral("Bytes") << 6;
    }

    void editorConfigOfTheFile()
    {
        QFETCH(QString, ini);
        QFETCH(QByteArray, editorConfig);
        QFETCH(QString, mode);
        QFETCH(int, marked);
        // An empty ini column writes nothing to the ini, leaving the mode to .editorconfig.
        if (!ini.isEmpty())
            WriteIni({{QStringLiteral("Encoding"), ini}});
        const QString folder = FDir->filePath(QStringLiteral("project"));
        QVERIFY(QDir().mkpath(folder));
        WriteTestFile(folder + QStringLiteral("/.editorconfig"), editorConfig);
        WriteTestFile(folder + QStringLiteral("/a.go"), "\tcaf\xC3\xA9\xE2\x80\x8B\n");
        // The window opens empty and the file comes in through OpenFileAtStart, so the
        // .editorconfig lookup starts from a.go's folder. The QTRY_ checks poll until the size,
        // mode and count appear or time out.
        OpenWindow({});
        FForm->OpenFileAtStart(folder + QStringLiteral("/a.go"));
        QTRY_COMPARE(Editor().DataSize(), 10);
        QTRY_COMPARE(Status().EncodingButton()->text(), mode);
        QTRY_VERIFY2(Status().MarkedText().endsWith(QStringLiteral("of %1").arg(marked)), qPrintable(Status().MarkedText()));
    }
};

// Builds TApplication itself and sets its title before QTest runs the slots, in place of the
// QTEST_MAIN macro.
int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestUtf8Marking test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_utf8marking.moc"
