// The main window as the benchmarks use it: the default marked set from a
// fresh configuration folder, and the benchmark's file loaded.
#pragma once

#include "mainwindow.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TBenchWindow {
public:
    // Prints the reason and leaves Form() null when the file cannot be
    // loaded. An empty name leaves the window with its empty document.
    explicit TBenchWindow(const QString &file);
    TForm1 *Form() const { return FForm.get(); }
    // Shows the window with the control at width x height (the button panel
    // sits above it) and lets the first events pass.
    void Show(int width, int height) const;

private:
    QTemporaryDir FConfigDir;
    std::unique_ptr<TForm1> FForm;
};
