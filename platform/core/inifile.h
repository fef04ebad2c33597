// A reader and writer of INI text files (section headers and Key=Value
// lines).
//
// Reading: section and key names are compared without regard to letter
// case; blanks around names and values are ignored; LF and CRLF line ends
// both work; a UTF-8 byte-order mark is skipped; lines starting with ';'
// are comments; lines before the first section are ignored; the first
// matching key wins.
// Writing: the file and the section are created when missing; a new key
// goes at the end of its section, so keys follow the order of writing; an
// existing key is replaced in place. Every write replaces the file whole
// and atomically, so a failed write leaves the file as it was.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A line of a section as written, with its 1-based number in the file.
struct TIniSectionLine {
    int Number = 0;
    QByteArray Text; // as the file holds it, without the line end
};

// The largest INI file read. A configuration holds a few hundred bytes; a
// bigger file is not one, and a device such as /dev/zero never ends.
constexpr qsizetype MaxIniFileSize = qsizetype(1) << 20; // 1 MiB

// One key of an INI text, with the section it stands in.
struct TIniKey {
    QString Section;
    QString Name;
    QString Value;
    int Line = 0; // 1-based, in the file
};

// The keys of an INI text in order, parsed once (lines before the first
// section are left out).
QList<TIniKey> ParseIniText(const QByteArray &content);

// The bytes of an INI file: empty when it does not exist. The open never
// blocks (a FIFO cannot hang it). Raises EIniFileException
// "Cannot read "<path>". <reason>" when the file is not a regular file, is
// larger than MaxIniFileSize or cannot be read.
QByteArray ReadIniFileBytes(const QString &fileName);

class TIniFile {
public:
    // Does not touch the disk.
    explicit TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

    const QString &FileName() const { return FFileName; }

    // The value text of the key, or Default when the file, the section or
    // the key is missing. The file is read and parsed on the first call and
    // kept until the next write; raises as ReadIniFileBytes.
    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    // The value as a 32-bit integer (see ParseIniInteger), or Default when it
    // is missing or not a valid integer.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    // The lines after each header of the section up to the next header,
    // without their line ends, in file order (a section written twice is
    // read as one); nothing when the file or the section is missing.
    std::optional<QList<TIniSectionLine>> ReadSectionLines(const QString &section) const;
    // Every key of the file in order, with its section and line; raises as
    // ReadString.
    const QList<TIniKey> &AllKeys() const { return Keys(); }

    // Raise EIniFileException ("Unable to write to <path>") when the file
    // cannot be read or written.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);

private:
    const QList<TIniKey> &Keys() const;
    [[noreturn]] void WriteFailed() const;

    QString FFileName;
    mutable std::optional<QList<TIniKey>> FKeys;
};

// An INI integer: optional leading blanks, an optional sign, then decimal
// digits within the 32-bit range, or hexadecimal digits introduced by "$",
// "0x" or "x" (either case) of at most 32 bits, taken as a two's-complement
// pattern ("$FFFFFFFF" is -1). Anything else gives nothing.
std::optional<int> ParseIniInteger(const QString &text);
