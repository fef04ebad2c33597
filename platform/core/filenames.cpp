/*
 * Converts between native byte names and QString. FileNameFromNative decodes UTF-8 with ICU and
 * escapes each byte of an ill-formed sequence into U+DC80..U+DCFF. NativeFileName turns those
 * escapes back into single bytes and encodes the rest as UTF-8. DisplayFileName and
 * FileNameFromDialog bridge to Qt's lossy view: the first shows escapes as U+FFFD, and the second
 * recovers the real bytes by listing folders through MatchEntry.
 */
#include "filenames.h"

#include "sysutils.h"

#include <QFile>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace {

constexpr char16_t EscapeBase = 0xDC00; // + byte, for bytes 0x80..0xFF
constexpr QChar Replacement(QChar::ReplacementCharacter);

bool IsEscape(UChar32 c)
{
    // The range is 0xDC80..0xDCFF; a lone low surrogate below it, such as U+DC10, is no escape, so
    // NativeFileName rejects it with EILSEQ.
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF;
}

void AppendCodePoint(QString &text, UChar32 c)
{
    if (U_IS_BMP(c)) {
        text += QChar(char16_t(c));
    } else {
        text += QChar(U16_LEAD(c));
        text += QChar(U16_TRAIL(c));
    }
}

// The one entry of the folder that Qt shows as the part, or empty (errno
// set: ENOENT for none, EEXIST for several, or the listing's error).
QByteArray MatchEntry(const QByteArray &folder, const QString &part)
{
    // An empty folder lists the current directory; the deleter calls closedir on every return.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.isEmpty() ? "." : folder.constData()), closedir);
    if (!dir)
        return {};
    QByteArray found;
    int matches = 0;
    while (const dirent *entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == part) {
            found = name;
            ++matches;
        }
    }
    errno = matches == 0 ? ENOENT : EEXIST;
    return matches == 1 ? found : QByteArray();
}

} // namespace

QString FileNameFromNative(const QByteArray &native)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(native.constData());
    const int32_t length = int32_t(native.size());
    QString name;
    name.reserve(native.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        // On an ill-formed sequence U8_NEXT gives a negative c and moves i past it. For the bytes
        // "a\xFFb": 'a' is kept, 0xFF becomes U+DCFF (0xDC00 + 0xFF), and 'b' is kept.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0) {
            AppendCodePoint(name, c);
            continue;
        }
        // Ill-formed: every byte of it (all 0x80 or above) is escaped.
        for (int32_t k = start; k < i; ++k)
            name += QChar(char16_t(EscapeBase + bytes[k]));
    }
    return name;
}

QByteArray NativeFileName(const QString &name)
{
    const auto *units = reinterpret_cast<const UChar *>(name.utf16());
    const int32_t length = int32_t(name.size());
    QByteArray native;
    native.reserve(name.size() * 3);
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U16_NEXT(units, i, length, c);
        // A C string ends at NUL, so a name holding one could reach the system cut short; it is
        // refused instead.
        if (c == 0) {
            errno = ENOENT;
            return {};
        }
        // The escape test must come before the surrogate test, because escapes are lone low
        // surrogates themselves; U+DC80 turns back into the byte 0x80.
        if (IsEscape(c)) {
            native += char(c - EscapeBase);
            continue;
        }
        if (U_IS_SURROGATE(c)) {
            errno = EILSEQ;
            return {};
        }
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, c);
        native.append(reinterpret_cast<const char *>(encoded), size);
    }
    // An empty name reaches here with nothing appended and is refused like a missing file.
    if (native.isEmpty())
        errno = ENOENT;
    return native;
}

QString FileNameFromUrl(const QUrl &url)
{
    // Only file URLs with no host or "localhost" count. The path is taken fully encoded and then
    // percent-decoded, so its bytes become the name's bytes without passing through Qt's decoding.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    return FileNameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString DisplayFileName(const QString &name)
{
    QString shown = name;
    for (QChar &unit : shown)
        if (IsEscape(unit.unicode()))
            unit = Replacement;
    return shown;
}

QString FileNameFromDialog(const QString &shown)
{
    if (!shown.contains(Replacement))
        return shown;
    const QStringList parts = shown.split(QLatin1Char('/'));
    QByteArray path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QByteArray piece = QFile::encodeName(part);
        if (part.contains(Replacement)) {
            const QByteArray folder = i == 0 ? QByteArrayLiteral(".") : path.isEmpty() ? QByteArrayLiteral("/") : path;
            piece = MatchEntry(folder, part);
            if (piece.isEmpty())
                throw EFOpenError(QStringLiteral("Cannot use the name \"%1\" from the file dialog: it stands for "
                                                 "bytes that are not valid UTF-8, and %2")
                                      .arg(shown, errno == EEXIST ? QStringLiteral("more than one file shows that name")
                                                                  : QStringLiteral("no file shows that name")));
        }
        // Matched parts carry the entry's real bytes; the other parts carry Qt's encoding of what
        // was shown.
        path = i == 0 ? piece : path + '/' + piece;
    }
    // The bytes go back through FileNameFromNative, so the matched bytes come out as escapes.
    return FileNameFromNative(path);
}
