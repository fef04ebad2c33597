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

private:
    QTemporaryDir FConfigDir;
    std::unique_ptr<TForm1> FForm;
};
