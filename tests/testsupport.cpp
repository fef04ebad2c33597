#include "testsupport.h"

#include <QTemporaryDir>

QString TestTempDir()
{
    static QTemporaryDir dir;
    return dir.path();
}
