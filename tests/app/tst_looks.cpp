// The window's looks: in a dark palette the control's text keeps at least
// 4.5:1 contrast (the marked yellow on maroon stays), also when the palette
// changes while the window is open; a light palette keeps the stored
// colours. The window fits the screen's available area.
#include "application.h"
#include "colors.h"
#include "hexcolors.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "palettecontrast.h"
#include "windowtestbase.h"

#include <QScreen>
#include <QStyleFactory>
#include <QTest>

namespace {

// A dark palette for the Fusion style, as dark desktops set it.
QPalette DarkPalette()
{
    // A palette for the whole application: the tests below install it with
    // QApplication::setPalette, and cleanup puts FLight back.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(35, 35, 35));
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Dark, QColor(35, 35, 35));
    return dark;
}

} // namespace

// Each test opens its window through the base class; FLight keeps the application palette from
// before any test so cleanup can put it back, and a dark palette never carries over into the next
// test or row.
class TestLooks : public TWindowTestBase {
    Q_OBJECT

    QPalette FLight;

private slots:
    // The Fusion style is set first and the palette read after it, so FLight is the palette in
    // force under Fusion, the one cleanup restores.
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        FLight = QApplication::palette();
    }
    void init() { StartWindowTest(); }
    void cleanup()
    {
        EndWindowTest();
        QApplication::setPalette(FLight);
    }

    // By the relative-luminance ratio (L1 + 0.05) / (L2 + 0.05), black on white gives 1.05 / 0.05
    // = 21 and equal colours give 1; teal on the (35, 35, 35) base comes to about 3.3:1, so
    // WithContrast has to change it to pass 4.5.
    void contrastIsMeasuredAsWcagDoes()
    {
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
        const QColor lifted = WithContrast(QColor(0, 128, 128), QColor(35, 35, 35));
        QVERIFY(ContrastRatio(lifted, QColor(35, 35, 35)) >= 4.5);
        QVERIFY(lifted.green() > lifted.red()); // still teal
    }

    void aDarkPaletteKeepsTheTextReadable_data()
    {
        QTest::addColumn<bool>("changedWhileOpen");
        QTest::newRow("dark from the start") << false;
        QTest::newRow("dark while open") << true;
    }
    void aDarkPaletteKeepsTheTextReadable()
    {
        QFETCH(bool, changedWhileOpen);
        // In the first row the window is built under the dark palette; in the second the palette
        // changes only after OpenWindow.
        if (!changedWhileOpen)
            QApplication::setPalette(DarkPalette());
        OpenWindow(QByteArray("Hello\x01", 6));
        if (changedWhileOpen) {
            // Qt tells the windows once its event loop runs; here, directly.
            QApplication::setPalette(DarkPalette());
            QEvent changed(QEvent::ApplicationPaletteChange);
            QApplication::sendEvent(FForm.get(), &changed);
        }
        // The four pairs are the two digit-column colours on the background and the two
        // offset-gutter colours on their own backgrounds.
        const THexColors &colors = *Editor().Colors();
        const QColor base = ToQColor(colors.Background());
        QVERIFY(ContrastRatio(ToQColor(colors.OddColumn()), base) >= 4.5);
        QVERIFY(ContrastRatio(ToQColor(colors.EvenColumn()), base) >= 4.5);
        QVERIFY(ContrastRatio(ToQColor(colors.Offset()), ToQColor(colors.OffsetBackground())) >= 4.5);
        QVERIFY(ContrastRatio(ToQColor(colors.CurrentOffset()), ToQColor(colors.CurrentOffsetBackground())) >= 4.5);
    }

    // Runs under the FLight that cleanup restored, so the stored teal and black come through
    // unchanged.
    void aLightPaletteKeepsTheStoredColours()
    {
        OpenWindow(QByteArray("Hello", 5));
        QCOMPARE(Editor().Colors()->OddColumn(), clTeal);
        QCOMPARE(Editor().Colors()->Offset(), clBlack);
    }

    void theWindowFitsTheScreen()
    {
        OpenWindow(QByteArray("Hello", 5));
        const QRect area = FForm->screen()->availableGeometry();
        QVERIFY(area.contains(FForm->frameGeometry()));
        // Toggling the inventory changes the layout, so the frame is checked against the available
        // area a second time.
        FForm->ToggleInventory();
        QVERIFY(area.contains(FForm->frameGeometry()));
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestLooks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_looks.moc"
