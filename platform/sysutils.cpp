/*
 * Implements the shared system helpers with Qt's portable calls instead of direct system calls;
 * the executable path is whatever Qt reports.
 */
#include "sysutils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>

QString ParamStr0()
{
    return QCoreApplication::applicationFilePath();
}

QString ExtractFilePath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    // For example, "/usr/bin/app" gives "/usr/bin/", and "app" gives an empty string.
    return cut < 0 ? QString() : path.left(cut + 1);
}

bool FileExists(const QString &path)
{
    const QFileInfo info(path);
    // A directory does not count, even though it exists.
    return info.exists() && !info.isDir();
}

QString SysErrorMessage(int errorCode)
{
    QString text = QString::fromLocal8Bit(std::strerror(errorCode));
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last == QLatin1Char(' ') || last == QLatin1Char('.') || last == QLatin1Char('\r')
            || last == QLatin1Char('\n') || last == QLatin1Char('\t'))
            text.chop(1);
        else
            break;
    }
    return text;
}
