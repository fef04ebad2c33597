// Sorvane: finds and corrects the bytes that do not belong in a plain-text
// file.
#include "application.h"
#include "commandline.h"
#include "mainwindow.h"
#include "filenames.h"

int main(int argc, char **argv)
{
    // --check, --fix and the like run without a window or a display.
    if (IsCommandLineRequest(argc, argv))
        return RunCommandLine(argc, argv);
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    application.CreateForm(Form1);
    // sorvane FILE...: each file opens in a window of its own once the
    // windows show; the program ends when the last window is closed.
    if (argc > 1)
        Form1->OpenFileAtStart(FileNameFromNative(QByteArray(argv[1])));
    for (int i = 2; i < argc; ++i) {
        TForm1 *other = nullptr;
        application.CreateForm(other);
        other->move(Form1->pos() + QPoint(32, 32) * (i - 1));
        other->show();
        other->OpenFileAtStart(FileNameFromNative(QByteArray(argv[i])));
    }
    return application.Run();
}
