// Helpers shared by the test programs.
#pragma once

#include <QString>

// A fresh temporary directory's path for the running test (removed at exit).
QString TestTempDir();
