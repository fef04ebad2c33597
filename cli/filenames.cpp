/*
 * Turns command-line file names into QStrings only when they encode back to the same bytes, and
 * tells why a file cannot be opened for reading.
 */
#include "filenames.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QString> QtFileName(const std::string &name)
{
    const QByteArray bytes = QByteArray::fromStdString(name);
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) != bytes)
        return std::nullopt;
    return decoded;
}

std::string UnreadableReason(const std::string &name)
{
    const int handle = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return std::strerror(errno);
    struct stat st {};
    // A directory opens read-only without error, so fstat is needed to report it as EISDIR.
    const int error = fstat(handle, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    close(handle);
    return error ? std::strerror(error) : std::string();
}
