/*
 * Builds the main window for a benchmark against a configuration folder in a temporary directory,
 * so each run starts from the default settings. It then loads the benchmark's file if one is
 * named. Show then sizes and displays the window; Form() is null when setup failed, and callers
 * must check it before calling Show.
 */
#include "benchwindow.h"

#include "configuration.h"
#include "hexeditor.h"
#include "sysutils.h"

#include <QApplication>
#include <cstdio>

TBenchWindow::TBenchWindow(const QString &file)
{
    // With no temporary folder there is nowhere to point the configuration, so FForm stays null.
    if (!FConfigDir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return;
    }
    // The configuration lives inside FConfigDir, which is removed when this object is destroyed.
    SetConfigPlaces(TConfigPlaces{FConfigDir.filePath(QStringLiteral("sorvane-bench")), FConfigDir.path()});
    auto form = std::make_unique<TForm1>();
    if (file.isEmpty()) {
        FForm = std::move(form);
        return;
    }
    try {
        // A failed load returns before the move, so FForm stays null instead of holding a window
        // with a half-loaded document.
        form->HexEditor1->LoadFromFile(file);
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return;
    }
    FForm = std::move(form);
}

void TBenchWindow::Show(int width, int height) const
{
    // Panel1's height is added so the control itself gets the requested height, e.g. 800x600 with
    // a 40-pixel panel gives a 640-pixel window.
    FForm->resize(width, height + FForm->Panel1->height());
    FForm->show();
    QApplication::processEvents();
}
