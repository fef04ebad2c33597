// Sorvane: finds and corrects the bytes that do not belong in a plain-text
// file.
#include "application.h"
#include "mainwindow.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    application.CreateForm(Form1);
    return application.Run();
}
