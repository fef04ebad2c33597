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
    // sorvane FILE: the file opens once the window shows.
    if (argc > 1)
        Form1->OpenFileAtStart(FileNameFromNative(QByteArray(argv[1])));
    return application.Run();
}
