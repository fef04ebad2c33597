// A test-only program that shows the hex editor control with 256 bytes
// (0, 1, ..., 255) for key events sent by a real X server. It prints
// "ready" with the control's state once the control has the keyboard focus,
// then one line per key press that reaches the control (modifier keys
// alone excepted): the virtual-key code and modifiers the control received
// and the state the key left. Escape ends the program.
//
// A state reads "cell=33h1 bm=3=33h mod=0": the cursor on byte 33's first
// hex digit (h2 the second digit, c the character cell), bookmark 3 on byte
// 33 set in the hex field, data not modified.
#include "hexeditor.h"
#include "hexmemorystream.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

QString ShiftName(TShiftState shift)
{
    QString name;
    if (shift & ssShift)
        name += QLatin1Char('S');
    if (shift & ssCtrl)
        name += QLatin1Char('C');
    if (shift & ssAlt)
        name += QLatin1Char('A');
    return name.isEmpty() ? QStringLiteral("-") : name;
}

class TKeyProbe : public THexEditor {
public:
    TKeyProbe()
    {
        OnKeyDown = [this](QObject *, Word &Key, TShiftState Shift) {
            FKey = Key;
            FShift = Shift;
        };
    }

    QString State() const
    {
        const int n = BytesPerRow();
        const int pos = GetPosAtCursor(Col(), Row());
        QString cell = QString::number(pos);
        if (Col() > 2 * n + 2)
            cell += QLatin1Char('c');
        else
            cell += (Col() - 2) % 2 == 0 ? QLatin1String("h1") : QLatin1String("h2");
        QStringList bookmarks;
        for (int i = 0; i < 10; ++i) {
            const TBookmark &bookmark = Bookmark(i);
            if (bookmark.Position >= 0)
                bookmarks << QStringLiteral("%1=%2%3").arg(i).arg(bookmark.Position).arg(bookmark.InCharField ? 'c' : 'h');
        }
        return QStringLiteral("cell=%1 bm=%2 mod=%3").arg(cell, bookmarks.join(QLatin1Char(',')), Modified() ? "1" : "0");
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        FKey = 0;
        FShift = 0;
        THexEditor::keyPressEvent(e);
        if (FKey == VK_SHIFT || FKey == VK_CONTROL || FKey == VK_MENU)
            return;
        Print(QStringLiteral("key=%1 shift=%2 %3").arg(FKey).arg(ShiftName(FShift), State()));
        if (FKey == VK_ESCAPE)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

    void focusInEvent(QFocusEvent *e) override
    {
        THexEditor::focusInEvent(e);
        if (!FReady) {
            FReady = true;
            Print(QStringLiteral("ready %1").arg(State()));
        }
    }

private:
    static void Print(const QString &line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    Word FKey = 0;
    TShiftState FShift = 0;
    bool FReady = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TKeyProbe probe;
    probe.setWindowTitle(QStringLiteral("sorvane keyprobe"));
    probe.resize(800, 500);
    probe.Loaded();
    std::vector<Byte> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[std::size_t(i)] = Byte(i);
    THexMemoryStream stream;
    stream.Write(bytes.data(), std::int64_t(bytes.size()));
    probe.LoadFromStream(stream);
    probe.show();
    probe.activateWindow();
    probe.setFocus();
    return app.exec();
}
