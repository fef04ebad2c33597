// Exceptions and small system helpers the application and the control share.
#pragma once

#include "filenames.h"

#include <QString>
#include <exception>
#include <string>

// Base of every exception this program raises: carries the message shown to
// the user.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// A file could not be opened, created or saved over.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// The configuration file could not be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// A failed internal assertion ("Assertion failure").
class EAssertionFailed : public Exception {
public:
    EAssertionFailed() : Exception(QStringLiteral("Assertion failure")) {}
};

// Raises EAssertionFailed when the condition does not hold.
inline void Assert(bool condition)
{
    if (!condition)
        throw EAssertionFailed();
}

// Full path of the running executable, its name kept exactly.
QString ParamStr0();
// The part of a path up to and including its last path delimiter.
QString ExtractFilePath(const QString &path);
// Whether a file of that path exists (directories do not count).
bool FileExists(const QString &path);
// The system's text for an errno value, without trailing blanks, line ends
// and full stops.
QString SysErrorMessage(int errorCode);
