/*
 * Converts argv strings from the local 8-bit encoding, and local-file URLs, into QString file
 * names.
 */
#include "nativefilenames.h"

#include <QUrl>

QString FileNameFromArgument(const char *argument)
{
    return QString::fromLocal8Bit(argument);
}

QString FileNameFromUrl(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}
