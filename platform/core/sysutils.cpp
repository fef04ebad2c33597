/*
 * Implements the shared system helpers with direct Linux calls: the executable path comes from
 * /proc/self/exe, existence is tested with stat on the native name, and errno text is trimmed of
 * trailing punctuation and blanks.
 */
#include "sysutils.h"

#include <QCoreApplication>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString ParamStr0()
{
    // Qt's own answer decodes the name lossily.
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), std::size_t(path.size()));
    // readlink writes no terminator, and a result that fills the whole buffer may be cut short, so
    // that case falls back to Qt.
    if (length <= 0 || length >= path.size())
        return QCoreApplication::applicationFilePath();
    path.truncate(length);
    return FileNameFromNative(path);
}

QString ExtractFilePath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

bool FileExists(const QString &path)
{
    const QByteArray native = NativeFileName(path);
    struct stat st {};
    // An empty native name counts as missing; stat follows symbolic links.
    return !native.isEmpty() && stat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

QString SysErrorMessage(int errorCode)
{
    QString text = QString::fromLocal8Bit(std::strerror(errorCode));
    // For example, "Bad address.\n" ends as "Bad address".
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
