// Sorvane: finds and corrects the bytes that do not belong in a plain-text
// file.
#include "application.h"
#include "mainwindow.h"
#include "nativefilenames.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    application.CreateForm(Form1);
    // sorvane FILE: the file opens once the window shows.
    if (argc > 1)
        Form1->OpenFileAtStart(FileNameFromArgument(argv[1]));
    return application.Run();
}
