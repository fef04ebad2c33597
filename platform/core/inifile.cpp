/*
 * Reads and writes INI files as UTF-8 lines. ReadIniFileBytes loads at most MaxIniFileSize bytes
 * of a regular file, and SplitLines and ParseLine turn them into sections and keys. TIniFile
 * caches the parsed keys in FKeys on first lookup. WriteString rereads the file rather than the
 * cache, then replaces one line or inserts one, keeping the byte-order mark and CRLF style it
 * found. It replaces the file through TSaveFileStream and then clears the cache. Section and key
 * names match without regard to case.
 */
#include "inifile.h"

#include "streams.h"
#include "sysutils.h"

#include <QList>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// One line of an INI file, as far as reading cares.
struct TIniLine {
    enum TKind { lkOther, lkSection, lkKey };
    TKind Kind = lkOther;
    QString Name;
    QString Value;
};

// The CR is taken off before trimming. A line starting with '[' is a section even without ']':
// "[Main" gives the name "Main".
TIniLine ParseLine(const QByteArray &raw)
{
    QByteArray bytes = raw;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        const qsizetype end = close < 0 ? line.size() : close;
        return {TIniLine::lkSection, line.mid(1, end - 1).trimmed(), QString()};
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // equals <= 0 covers both a line with no '=' (-1) and one with an empty name ("=x"); neither
    // is a key.
    if (line.startsWith(QLatin1Char(';')) || equals <= 0)
        return {};
    return {TIniLine::lkKey, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's lines without their LF (a CR before it stays), the byte-order
// mark taken off the first.
QList<QByteArray> SplitLines(QByteArray content)
{
    // The mark is removed before the empty test, so a file holding only a BOM has no lines.
    // Chopping the final LF keeps "a\nb\n" from yielding a trailing empty line; "\n" alone gives
    // one empty line.
    if (content.startsWith(Utf8Bom))
        content.remove(0, Utf8Bom.size());
    if (content.isEmpty())
        return {};
    if (content.endsWith('\n'))
        content.chop(1);
    return content.split('\n');
}

// Where a key goes: the index of the line to replace, or of the line to
// insert before, or -1 when the section is missing.
struct TKeyPlace {
    qsizetype Index = -1;
    bool Replace = false;
};

TKeyPlace FindKeyPlace(const QList<QByteArray> &lines, const QString &section, const QString &ident)
{
    // Only the first header with a matching name is used; later sections of the same name are not
    // searched.
    qsizetype header = 0;
    while (header < lines.size()) {
        const TIniLine line = ParseLine(lines.at(header));
        if (line.Kind == TIniLine::lkSection && SameName(line.Name, section))
            break;
        ++header;
    }
    if (header == lines.size())
        return {};
    // Inserting after the last non-blank line keeps separating blank lines ahead of the next
    // header. With the header at 0, a key at 1, a blank at 2 and the next section at 3, the new
    // key goes at 2.
    qsizetype insertAt = header + 1; // after the last non-blank line of the section
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const TIniLine line = ParseLine(lines.at(i));
        if (line.Kind == TIniLine::lkSection)
            break;
        if (line.Kind == TIniLine::lkKey && SameName(line.Name, ident))
            return {i, true};
        if (!lines.at(i).trimmed().isEmpty())
            insertAt = i + 1;
    }
    return {insertAt, false};
}

// The value of an ASCII digit in the base, or -1.
int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // A letter beyond the base fails here: 'a' in base 10 is 10, which is not below 10, so the
    // result is -1.
    return value < base ? value : -1;
}

} // namespace

QList<TIniKey> ParseIniText(const QByteArray &content)
{
    QList<TIniKey> keys;
    // Keys before the first header are dropped. number counts every line from 1, blank and comment
    // lines included.
    std::optional<QString> section; // none before the first header
    int number = 0;
    for (const QByteArray &raw : SplitLines(content)) {
        ++number;
        TIniLine line = ParseLine(raw);
        if (line.Kind == TIniLine::lkSection)
            section = std::move(line.Name);
        else if (line.Kind == TIniLine::lkKey && section)
            keys.append({*section, std::move(line.Name), std::move(line.Value), number});
    }
    return keys;
}

QByteArray ReadIniFileBytes(const QString &fileName)
{
    const auto refuse = [&](const QString &reason) {
        throw EIniFileException(QStringLiteral("Cannot read \"%1\". %2").arg(fileName, reason));
    };
    const QByteArray path = NativeFileName(fileName);
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then refuses. An
    // empty path leaves errno from NativeFileName: ENOENT reads as a missing file, EILSEQ is
    // refused.
    const int handle = path.isEmpty() ? -1 : open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        // A missing file reads as empty, so readers get their defaults and WriteString creates the
        // file.
        if (errno == ENOENT)
            return {};
        refuse(SysErrorMessage(errno));
    }
    // Closes the handle on every way out, including the exceptions thrown by refuse.
    const struct TCloser {
        int Handle;
        ~TCloser() { close(Handle); }
    } closer{handle};
    struct stat st {};
    if (fstat(handle, &st) != 0)
        refuse(SysErrorMessage(errno));
    if (!S_ISREG(st.st_mode))
        refuse(QStringLiteral("It is not a regular file"));
    const QString tooLarge = QStringLiteral("It is larger than 1 MiB, too large for a configuration file");
    if (st.st_size > MaxIniFileSize)
        refuse(tooLarge);
    // One byte more than the limit tells a file that grew meanwhile.
    QByteArray content(MaxIniFileSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    // Reads until end of file or until limit + 1 bytes are in, retrying after EINTR, since a read
    // may return fewer bytes than asked.
    while (size < content.size()) {
        const ssize_t got = read(handle, content.data() + size, std::size_t(content.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(SysErrorMessage(errno));
        if (got == 0)
            break;
        size += got;
    }
    // More than the limit here means the file grew past it after fstat.
    if (size > MaxIniFileSize)
        refuse(tooLarge);
    content.truncate(size);
    return content;
}

const QList<TIniKey> &TIniFile::Keys() const
{
    // FKeys stays unset when reading throws, so the next call tries the file again.
    if (!FKeys)
        FKeys = ParseIniText(ReadIniFileBytes(FFileName));
    return *FKeys;
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    // The first matching key in file order wins, across every section that has the name.
    for (const TIniKey &key : Keys())
        if (SameName(key.Section, section) && SameName(key.Name, ident))
            return key.Value;
    return defaultValue;
}

std::optional<QList<TIniSectionLine>> TIniFile::ReadSectionLines(const QString &section) const
{
    // Reads the file afresh rather than the cache. The result is nullopt when no header matches.
    // Lines of all sections with the name are gathered, numbered from 1 with their CR removed,
    // blanks and comments included.
    const QList<QByteArray> lines = SplitLines(ReadIniFileBytes(FFileName));
    std::optional<QList<TIniSectionLine>> found;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TIniLine line = ParseLine(lines.at(i));
        if (line.Kind == TIniLine::lkSection) {
            inside = SameName(line.Name, section);
            if (inside && !found)
                found.emplace();
        } else if (inside) {
            const QByteArray &text = lines.at(i);
            found->append({int(i + 1), text.endsWith('\r') ? text.chopped(1) : text});
        }
    }
    return found;
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    return ParseIniInteger(ReadString(section, ident, QString())).value_or(defaultValue);
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    QByteArray content;
    try {
        // A file that cannot be read is reported with the write-failure message.
        content = ReadIniFileBytes(FFileName);
    } catch (const EIniFileException &) {
        WriteFailed();
    }
    const bool bom = content.startsWith(Utf8Bom);
    // One CRLF anywhere makes every new line end in CR; existing lines keep the CR that SplitLines
    // left on them.
    const bool crlf = content.contains("\r\n");
    QList<QByteArray> lines = SplitLines(content);
    const QByteArray keyLine = (ident + QLatin1Char('=') + value).toUtf8() + (crlf ? "\r" : "");
    const TKeyPlace place = FindKeyPlace(lines, section, ident);
    if (place.Replace) {
        lines[place.Index] = keyLine;
    } else if (place.Index >= 0) {
        lines.insert(place.Index, keyLine);
    } else {
        // A blank line goes before the new section only when the last line has text.
        if (!lines.isEmpty() && !QString::fromUtf8(lines.constLast()).trimmed().isEmpty())
            lines.append(crlf ? "\r" : "");
        lines.append((QLatin1Char('[') + section + QLatin1Char(']')).toUtf8() + (crlf ? "\r" : ""));
        lines.append(keyLine);
    }

    // Every line gets an LF, so the written file always ends with a newline.
    QByteArray output = bom ? Utf8Bom : QByteArray();
    for (const QByteArray &line : lines)
        output += line + '\n';
    // The safe save: the file is replaced whole, or left as it was.
    try {
        TSaveFileStream file(FFileName);
        file.WriteBuffer(output.constData(), output.size());
        file.Commit();
    } catch (const Exception &) {
        WriteFailed();
    }
    // Dropping the cache makes the next Keys call parse the file just written.
    FKeys.reset();
}

void TIniFile::WriteFailed() const
{
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FFileName));
}

std::optional<int> ParseIniInteger(const QString &text)
{
    qsizetype i = 0;
    // Leading spaces and tabs are skipped, but trailing ones fail as non-digits. The sign comes
    // before a "$", "x" or "0x" prefix, in either case: "-$10" gives -16.
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    const auto at = [&](qsizetype k) { return k < text.size() ? text[k].toLower() : QChar(); };
    int base = 10;
    if (at(i) == QLatin1Char('$') || at(i) == QLatin1Char('x')) {
        base = 16;
        i += 1;
    } else if (at(i) == QLatin1Char('0') && at(i + 1) == QLatin1Char('x')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    // Hexadecimal may fill all 32 bits; decimal may reach 2^31 only as -2^31.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
        // Checking after each digit keeps magnitude below about 2^36, far from overflowing 64
        // bits.
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::uint32_t pattern = std::uint32_t(magnitude);
    // Negating in unsigned arithmetic lets -2^31 come out without overflowing int.
    return int(negative ? 0u - pattern : pattern);
}
