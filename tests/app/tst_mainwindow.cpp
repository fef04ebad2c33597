// The main window: its stored layout, FormCreate, the draw-cell marker and
// the open and save buttons.
#include "application.h"
#include "configuration.h"
#include "dialogs.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "range.h"
#include "statusline.h"
#include "testsupport.h"

#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <bitset>

namespace {

// One dialog request as the responder in init saw it; tests count these and read their kind and
// text to know which boxes the window asked for.
struct TShownBox {
    TDialogRequest::TKind Kind;
    QString Text;
};

// Asks the range about each of the 256 byte values, so a whole range can be compared to an
// expected set with one QCOMPARE.
std::bitset<256> Members(const TRange &range)
{
    std::bitset<256> members;
    for (int value = 0; value < 256; ++value)
        members[value] = range.Contains(std::uint8_t(value));
    return members;
}

// A failed QVERIFY or QCOMPARE here returns from this helper only; the failure is recorded and the
// calling test goes on.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

// Every test gets a new temporary folder for the program's and the configuration's places, and a
// dialog responder that records each request instead of showing a box.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    QList<TShownBox> FShown;
    QString FChosenFile; // the file dialogs' answer; empty: cancelled

    // The executable path lies inside bin, so the configuration written beside it is
    // bin/sorvane.ini, as formCreateFillsTheMarkedSetFromTheConfiguration checks.
    TConfigPlaces Places() const
    {
        return {FDir->filePath(QStringLiteral("bin/sorvane")), FDir->filePath(QStringLiteral("config"))};
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // Places() puts the executable in bin, so bin is created for the configuration file that
        // goes beside it.
        QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("bin"))));
        SetConfigPlaces(Places());
        FShown.clear();
        FChosenFile.clear();
        // The answer accepts only when FChosenFile is set and carries it as the chosen path, so an
        // empty FChosenFile stands for Cancel in every file dialog.
        SetDialogResponder([this](const TDialogRequest &request) {
            FShown.append({request.Kind, request.Text});
            return TDialogAnswer{!FChosenFile.isEmpty(), FChosenFile, {}};
        });
    }
    // The responder and the places are reset before the folder is removed, in the reverse order of
    // init.
    void cleanup()
    {
        SetDialogResponder({});
        SetConfigPlaces(std::nullopt);
        FDir.reset();
    }

    void theWindowAndItsPanelFollowTheStoredLayout()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Sorvane"));
        // The stored 688 x 453 under the menu bar, widened to a whole row
        // (tst_shortcuts).
        const int menu = form.findChild<QMenuBar *>()->height();
        QVERIFY(menu > 0);
        // The height is the menu bar plus the stored 453; only the width may grow.
        QCOMPARE(form.height(), menu + 453);
        QVERIFY(form.width() >= 688);
        const int width = form.width();
        QVERIFY(!form.windowIcon().availableSizes().isEmpty());
        QCOMPARE(form.Panel1->geometry(), QRect(0, menu, width, 28));
        // The control gives up the status line's height.
        const int statusHeight = form.StatusLine1->height();
        QVERIFY(statusHeight > 0);
        // The control fills the data area, which holds the inventory's dock.
        QVERIFY(form.isAncestorOf(form.HexEditor1));
        // The control starts under the 28-pixel panel and takes 453 - 28 = 425 less the status
        // line, e.g. 403 pixels with a 22-pixel status line.
        QCOMPARE(QRect(form.HexEditor1->mapTo(&form, QPoint(0, 0)), form.HexEditor1->size()),
                 QRect(0, menu + 28, width, 425 - statusHeight));
        // The status line fills the last statusHeight pixels of the 453 below the menu bar.
        QCOMPARE(form.StatusLine1->geometry(), QRect(0, menu + 453 - statusHeight, width, statusHeight));
    }

    void theButtonsHaveTheirCaptionsAndPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        // Button2 starts 38 pixels after Button1 ends, Button3 12 pixels after Button2, and
        // Button4 37 pixels after Button3.
        QTest::newRow("Button1") << "Button1" << "Open..." << QRect(0, 2, 75, 25);
        QTest::newRow("Button2") << "Button2" << "Prev" << QRect(113, 2, 75, 25);
        QTest::newRow("Button3, one pixel higher") << "Button3" << "Next" << QRect(200, 1, 75, 25);
        QTest::newRow("Button4") << "Button4" << "Save as" << QRect(312, 2, 75, 25);
    }
    void theButtonsHaveTheirCaptionsAndPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        TForm1 form;
        form.show();
        auto *button = form.findChild<QPushButton *>(name);
        QVERIFY(button);
        // Each button must sit on Panel1, so its geometry is in the panel's coordinates.
        QCOMPARE(button->parentWidget(), form.Panel1);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), geometry);
    }

    void tabRunsThroughTheButtonsToTheControl()
    {
        TForm1 form;
        form.show();
        // Focus moves only in the active window, so the test waits for activation and not just
        // exposure; four Tab presses give five names, from Button1 to the control.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Button1->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"Button1", "Button2", "Button3", "Button4", "HexEditor1"}));
    }

    void resizingKeepsThePanelOnTopAndGivesTheRestToTheControl_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(1100, 800);
        QTest::newRow("narrower and lower") << QSize(520, 300);
        QTest::newRow("back to the stored size") << QSize(688, 453);
    }
    void resizingKeepsThePanelOnTopAndGivesTheRestToTheControl()
    {
        QFETCH(QSize, size);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(size);
        const int menu = form.findChild<QMenuBar *>()->height();
        // The resize reaches the layout through events, so the panel is polled until it fits; once
        // it has, the control is checked at once, e.g. for 1100 x 800 it is 1100 wide and 800 -
        // menu - 28 - status line high.
        QTRY_COMPARE(form.Panel1->geometry(), QRect(0, menu, size.width(), 28));
        QCOMPARE(QRect(form.HexEditor1->mapTo(&form, QPoint(0, 0)), form.HexEditor1->size()),
                 QRect(0, menu + 28, size.width(), size.height() - menu - 28 - form.StatusLine1->height()));
    }

    void theControlTakesItsStoredSettings()
    {
        // The form is never shown: these values come from construction alone.
        TForm1 form;
        THexEditor *editor = form.HexEditor1;
        QCOMPARE(editor->BytesPerRow(), 16);
        QCOMPARE(editor->BytesPerColumn(), 1);
        QCOMPARE(editor->Translation(), tkAsIs);
        QCOMPARE(editor->FocusFrame(), true);
        QCOMPARE(editor->DrawGridLines(), false);
        QCOMPARE(editor->ShowRuler(), true);
        QCOMPARE(editor->OffsetFormat(), QStringLiteral("-!10:0x|"));
        QCOMPARE(editor->CursorShape(), Qt::IBeamCursor);
        // Pixel size, not point size, so the check does not depend on the screen's resolution.
        QCOMPARE(editor->font().pixelSize(), 15);
        // The face metric-compatible with "Courier New" must be installed.
        QCOMPARE(QFontInfo(editor->font()).family(), QStringLiteral("Liberation Mono"));
        QCOMPARE(editor->FileName(), QStringLiteral("Untitled"));
        QCOMPARE(editor->DataSize(), 0);

        const THexColors *colors = editor->Colors();
        QCOMPARE(colors->Background(), clWindow);
        QCOMPARE(colors->ChangedBackground(), TColor(0x00A8FFFF));
        QCOMPARE(colors->ChangedText(), clMaroon);
        QCOMPARE(colors->CursorFrame(), clNavy);
        QCOMPARE(colors->Offset(), clBlack);
        QCOMPARE(colors->OddColumn(), clTeal);
        QCOMPARE(colors->EvenColumn(), clTeal); // made equal by FormCreate
        QCOMPARE(colors->CurrentOffsetBackground(), clBtnShadow);
        QCOMPARE(colors->OffsetBackground(), clBtnFace);
        QCOMPARE(colors->CurrentOffset(), clBtnHighlight);
        QCOMPARE(colors->Grid(), clBtnFace);
        QCOMPARE(colors->NonFocusCursorFrame(), clAqua);
        QCOMPARE(colors->ActiveFieldBackground(), clWindow);
    }

    void formCreateFillsTheMarkedSetFromTheConfiguration()
    {
        TForm1 form;
        QVERIFY(form.HexEditor1->OnDrawCell);
        QVERIFY(MarkedBytes);
        std::bitset<256> expected;
        // Marked: every byte outside printable ASCII 32..126 except LF (10) and CR (13); so 0, 9
        // and 127 are marked while 32 and 126 are not.
        for (int v = 0; v < 256; ++v)
            expected[v] = v != 10 && v != 13 && (v < 32 || v > 126);
        QCOMPARE(Members(*MarkedBytes), expected);
        QVERIFY(QFile::exists(FDir->filePath(QStringLiteral("bin/sorvane.ini"))));
        // The short wait lets a box queued during construction reach the responder before the
        // count is checked to be zero.
        QTest::qWait(10);
        QCOMPARE(FShown.size(), 0);
    }

    void anExceptionFromFormCreateIsShownAndTheWindowStillWorks()
    {
        // With both the folder beside the executable and the configuration folder unwritable,
        // FormCreate's error shows and the marked set is left empty.
        const TUnwritableDir bin(FDir->filePath(QStringLiteral("bin")));
        const TUnwritableDir config(FDir->filePath(QStringLiteral("config")));
        QVERIFY2(bin.Ready() && config.Ready(), "cannot make the folders unwritable");
        TForm1 form;
        // The error may arrive after construction, so the count is polled.
        QTRY_COMPARE(FShown.size(), 1);
        QCOMPARE(FShown[0].Kind, TDialogRequest::dkError);
        QCOMPARE(FShown[0].Text, QStringLiteral("Unable to write to %1.").arg(UserConfigFile(Places())));
        QVERIFY(MarkedBytes);
        QVERIFY(Members(*MarkedBytes).none());
        QCOMPARE(form.HexEditor1->Colors()->EvenColumn(), clTeal);

        // Nothing is marked, so nothing is found; the window goes on working.
        const QString file = FDir->filePath(QStringLiteral("data.bin"));
        WriteFile(file, QByteArray("\x01\x02\x03", 3));
        FChosenFile = file;
        // Button1 opens the three-byte file through the responder; Button3, Next, finds no marked
        // byte and leaves the cursor at 0 without a box of its own.
        form.Button1->click();
        QCOMPARE(form.HexEditor1->DataSize(), 3);
        form.Button3->click();
        QCOMPARE(form.HexEditor1->GetCursorPos(), 0);
        QCOMPARE(FShown.size(), 2); // the open dialog
    }

    void markerColoursOnlyTheCellsOfMarkedBytes_data()
    {
        QTest::addColumn<int>("pos");          // byte shown by the cell
        QTest::addColumn<int>("cell");         // 0, 1: hex digits; 2: character; 3: gutter; 4: ruler
        QTest::addColumn<bool>("marked");
        // Data: 'A' 0x7F '\n' 0x00
        QTest::newRow("marked byte, first digit") << 1 << 0 << true;
        QTest::newRow("marked byte, second digit") << 1 << 1 << true;
        QTest::newRow("marked byte, character") << 1 << 2 << true;
        QTest::newRow("zero byte, character") << 3 << 2 << true;
        QTest::newRow("printable byte") << 0 << 0 << false;
        QTest::newRow("line feed") << 2 << 2 << false;
        QTest::newRow("gutter of a marked byte's row") << 1 << 3 << false;
        QTest::newRow("ruler over a marked byte") << 1 << 4 << false;
        // Position 4 is one past the end of the four-byte document.
        QTest::newRow("past the end") << 4 << 0 << false;
    }
    void markerColoursOnlyTheCellsOfMarkedBytes()
    {
        QFETCH(int, pos);
        QFETCH(int, cell);
        QFETCH(bool, marked);
        const QString file = FDir->filePath(QStringLiteral("data.bin"));
        WriteFile(file, QByteArray("A\x7F\n\x00", 4));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.HexEditor1->LoadFromFile(file);
        // GetCursorAtPos gives the first hex digit, or with true the character cell; the second
        // digit is one column to the right, the gutter is column 0 and the ruler is row 0.
        TGridCoord coord = form.HexEditor1->GetCursorAtPos(pos, cell == 2);
        if (cell == 1)
            coord.X += 1;
        if (cell == 3)
            coord.X = 0;
        if (cell == 4)
            coord.Y = 0;

        TCanvas canvas;
        canvas.SetBkColor(clWhite);
        canvas.Font.SetColor(clBlack);
        QString text = QStringLiteral("7");
        bool defaultDraw = true;
        // The text and rect are arbitrary; the marker must change only the canvas colours and keep
        // the text and defaultDraw, leaving the drawing to the control.
        const TRect rect{10, 20, 19, 37};
        form.ODMarkByte(form.HexEditor1, &canvas, coord.X, coord.Y, text, rect, defaultDraw);
        // A marked cell gets a maroon background as an RGB value and yellow text; an unmarked one
        // keeps the white and black set above.
        QCOMPARE(canvas.BkColor(), marked ? ColorToRGB(clMaroon) : clWhite);
        QCOMPARE(canvas.Font.Color(), marked ? clYellow : clBlack);
        QCOMPARE(text, QStringLiteral("7"));
        QVERIFY(defaultDraw);
    }

    void openLoadsTheChosenFileAndCancelKeepsTheDocument_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void openLoadsTheChosenFileAndCancelKeepsTheDocument()
    {
        QFETCH(bool, choose);
        const QString file = FDir->filePath(QStringLiteral("data.bin"));
        WriteFile(file, QByteArray("hello\0", 6));
        TForm1 form;
        FChosenFile = choose ? file : QString();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // Exactly one request, the open dialog, in both rows: cancelling shows no further box.
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown[0].Kind, TDialogRequest::dkOpenFile);
        QCOMPARE(form.HexEditor1->DataSize(), choose ? 6 : 0);
        QCOMPARE(form.HexEditor1->FileName(), choose ? file : QStringLiteral("Untitled"));
        // The title puts the file name before the application title set in main, joined by an em
        // dash.
        QCOMPARE(form.windowTitle(), choose ? QStringLiteral("data.bin \u2014 Sorvane") : QStringLiteral("Sorvane"));
    }

    void saveAsWritesTheDocumentAndMakesItTheSavedFile()
    {
        const QString source = FDir->filePath(QStringLiteral("source.bin"));
        const QString target = FDir->filePath(QStringLiteral("target.bin"));
        WriteFile(source, QByteArray("\x10\x20\x30", 3));
        TForm1 form;
        form.HexEditor1->LoadFromFile(source);
        FChosenFile = target;
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        QCOMPARE(FShown.size(), 1);
        // Save as asks through a save dialog; the path taken from FChosenFile is where the bytes
        // land.
        QCOMPARE(FShown[0].Kind, TDialogRequest::dkSaveFile);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("\x10\x20\x30", 3));
        QCOMPARE(form.HexEditor1->FileName(), target); // saved with Unmodify
    }

    void aFailingOpenIsShownInTheErrorBoxAndTheDocumentStays()
    {
        TForm1 form;
        FChosenFile = FDir->filePath(QStringLiteral("missing.bin"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // The open dialog comes first and the error second, possibly later, so the count is
        // polled.
        QTRY_COMPARE(FShown.size(), 2);
        QCOMPARE(FShown[1].Kind, TDialogRequest::dkError);
        QVERIFY2(FShown[1].Text.contains(FChosenFile), qPrintable(FShown[1].Text));
        QCOMPARE(form.HexEditor1->FileName(), QStringLiteral("Untitled"));
    }
};

int main(int argc, char **argv)
{
    // A TApplication with the title Sorvane, which theWindowAndItsPanelFollowTheStoredLayout
    // expects as the window title.
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
