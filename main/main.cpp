// Sorvane: finds and corrects the bytes that do not belong in a plain-text
// file.
#include "application.h"
#include "commandline.h"
#include "mainwindow.h"
#include "filenames.h"
#include "stdioserver.h"

int main(int argc, char **argv)
{
    // --check, --fix and the like run without a window or a display.
    if (IsCommandLineRequest(argc, argv)) {
        // --lsp: a language server for editors, on standard input and output.
        if (IsLanguageServerRequest(argc, argv))
            return RunLanguageServer(argc, argv);
        return RunCommandLine(argc, argv);
    }
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    application.CreateForm(Form1);
    // sorvane FILE...: each file opens in a window of its own once the
    // windows show; the program ends when the last window is closed. A
    // "--" ends the options here as on the command line.
    const std::vector<std::string> files = WindowFiles(argc, argv);
    if (!files.empty())
        Form1->OpenFileAtStart(FileNameFromNative(QByteArray::fromStdString(files[0])));
    for (std::size_t i = 1; i < files.size(); ++i) {
        TForm1 *other = nullptr;
        application.CreateForm(other);
        other->move(Form1->pos() + QPoint(32, 32) * int(i));
        other->show();
        other->OpenFileAtStart(FileNameFromNative(QByteArray::fromStdString(files[i])));
    }
    return application.Run();
}
