// Mojibake: real words of many languages damaged once, twice and three
// times by reading their UTF-8 through a code page (the damage made here
// with ICU, as a program that read the file wrongly would), each repaired
// exactly; legitimate text that looks like such damage left alone; real
// text in many languages (locale data, dictionaries) with nothing marked.
#include "fixall.h"
#include "markingmode.h"
#include "mojibake.h"
#include "utf8names.h"
#include "utf8scan.h"
#include "utf8testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unicode/ucnv.h>

namespace {

// The UTF-8 of the text read byte by byte through the code page, as a
// program that took the file for that code page would show and save it.
QByteArray ReadThrough(const QByteArray &bytes, const char *codePage)
{
    // ICU calls do nothing once status holds a failure, and ucnv_close accepts the null converter
    // of a failed open, so a bad code page name falls through to the U_FAILURE check and gives an
    // empty array.
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(codePage, &status);
    // Room for two UTF-16 units per input byte and a terminator.
    std::vector<UChar> units(std::size_t(bytes.size()) * 2 + 4);
    const int32_t count = ucnv_toUChars(converter, units.data(), int32_t(units.size()), bytes.constData(),
                                        int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return {};
    // count is the number of UTF-16 units written. They are turned back into UTF-8, so each input
    // byte becomes the UTF-8 of the character the code page gives it.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(units.data()), count).toUtf8();
}

// Marks the C0 controls other than line feed, carriage return and tab; every other field keeps its
// TUtf8Rules default.
TUtf8Rules Rules()
{
    TUtf8Rules rules;
    for (unsigned byte = 0; byte < 0x20; ++byte)
        if (byte != '\n' && byte != '\r' && byte != '\t')
            rules.MarkedAscii.Add(std::uint8_t(byte));
    return rules;
}

// Built once on first use and shared by every call that takes the default marker.
const TUtf8Marker &Marker()
{
    static const TUtf8Marker marker(Rules());
    return marker;
}

// Scans the whole text as one piece and keeps each unit the scan reports, returning true from the
// callback every time.
std::vector<TUtf8Unit> MarkedUnits(const QByteArray &text, const TUtf8Marker &marker = Marker())
{
    const TDocumentSpans spans = SpansOf(text);
    std::vector<TUtf8Unit> units;
    ForEachMarkedUtf8(spans, 0, TotalSize(spans), marker, [&](const TUtf8Unit &unit) {
        units.push_back(unit);
        return true;
    });
    return units;
}

} // namespace

class TestMojibake : public QObject {
    Q_OBJECT

private slots:
    // Each sentence is damaged through the code pages in turn; the damaged
    // text is marked as mojibake only, in runs, and fixing it gives the
    // sentence back byte for byte.
    void damagedWordsAreRepairedExactly_data()
    {
        QTest::addColumn<QByteArray>("sentence");
        QTest::addColumn<QStringList>("codePages");
        struct TCase {
            const char *Name;
            const char *Sentence;
            QStringList CodePages;
        };
        const QStringList cp1252{QStringLiteral("windows-1252")};
        const QStringList twice1252{QStringLiteral("windows-1252"), QStringLiteral("windows-1252")};
        const QStringList thrice1252{QStringLiteral("windows-1252"), QStringLiteral("windows-1252"),
                                     QStringLiteral("windows-1252")};
        // Single-byte code pages are named as ICU knows them; the lists of two or three apply the
        // same page again to text that is already damaged.
        const TCase cases[] = {
            {"French 1252", "Une crème brûlée, déjà vu, le garçon à Noël.", cp1252},
            {"French œuvre 1252", "Son œuvre « naïve » coûte 10 €.", cp1252},
            {"French Latin-1", "Une crème brûlée, déjà vu.", {QStringLiteral("ISO-8859-1")}},
            {"French MacRoman", "Une crème brûlée, déjà vu.", {QStringLiteral("macintosh")}},
            {"French twice", "Une crème brûlée à Noël.", twice1252},
            {"French three times", "Une crème brûlée à Noël.", thrice1252},
            {"German 1252", "Die Größe der Straße in München.", cp1252},
            {"German Latin-1", "Die Größe der Straße.", {QStringLiteral("ISO-8859-1")}},
            {"German twice", "Die Größe der Straße.", twice1252},
            {"Portuguese 1252", "São João, ação e coração.", cp1252},
            {"Portuguese three times", "São João e coração.", thrice1252},
            {"Spanish 1252", "¿Qué año? ¡Señor Núñez!", cp1252},
            {"Polish 1250", "Żółw i Łódź, źdźbło.", {QStringLiteral("windows-1250")}},
            {"Czech 1250", "Příliš žluťoučký kůň úpěl ďábelské ódy.", {QStringLiteral("windows-1250")}},
            {"Czech ISO-8859-2", "Přímý kůň úpěl.", {QStringLiteral("ISO-8859-2")}},
            {"Polish 1252", "Żółw i Łódź.", cp1252},
            {"Russian 1251", "Привет, как дела? Съешь ещё этих булок.", {QStringLiteral("windows-1251")}},
            {"Russian 1252", "Привет, как дела?", cp1252},
            {"Russian KOI8-R", "Привет, как дела?", {QStringLiteral("KOI8-R")}},
            {"Russian 1251 then 1252", "Привет, мир.", {QStringLiteral("windows-1251"), QStringLiteral("windows-1252")}},
            {"Ukrainian 1251", "Їжак у Києві п'є чай.", {QStringLiteral("windows-1251")}},
            {"Greek 1253", "Καλημέρα κόσμε.", {QStringLiteral("windows-1253")}},
            {"Greek 1252", "Καλημέρα κόσμε.", cp1252},
            {"Turkish 1254", "İstanbul'da ağaç ve şişe.", {QStringLiteral("windows-1254")}},
            {"Lithuanian 1257", "Ačiū, labą dieną.", {QStringLiteral("windows-1257")}},
            {"Chinese 1252", "中文 日本語", cp1252},
            {"Emoji 1252", "Hi 😀 there", cp1252},
            {"Quotes 1252", "Don’t say “naïve” — ever…", cp1252},
            {"Quotes twice", "Don’t say “naïve”.", twice1252},
            {"Byte-order mark 1252", "\xEF\xBB\xBFtext", cp1252},
        };
        for (const TCase &c : cases)
            QTest::newRow(c.Name) << QByteArray(c.Sentence) << c.CodePages;
    }
    void damagedWordsAreRepairedExactly()
    {
        QFETCH(QByteArray, sentence);
        QFETCH(QStringList, codePages);
        const QByteArray original = sentence;
        QByteArray damaged = original;
        // Each pass reads the previous result, so layers stack: é (C3 A9) read through
        // windows-1252 becomes Ã© (C3 83 C2 A9), and a second pass damages those four bytes again.
        for (const QString &codePage : codePages)
            damaged = ReadThrough(damaged, qPrintable(codePage));
        // Guards against a code page that leaves the sentence as it was, which would let the
        // checks below pass with nothing to repair.
        QVERIFY(damaged != original);

        const std::vector<TUtf8Unit> units = MarkedUnits(damaged);
        QVERIFY(!units.empty());
        for (const TUtf8Unit &unit : units) {
            // The sentences hold no control bytes, so every marked unit has to be a mojibake run.
            QCOMPARE(unit.Mark, TUtf8MarkReason::Mojibake);
            // For a mojibake unit, CodePoint is the value MojibakeEntry looks up, and the entry's
            // Run must be exactly the bytes the unit covers.
            const TMojibakeEntry &entry = MojibakeEntry(unit.CodePoint);
            QCOMPARE(QByteArray::fromStdString(entry.Run), damaged.mid(qsizetype(unit.Start), unit.Length));
            // "Windows-1252 mojibake: Ã© → é", with the layers when more.
            const std::string tail = ": " + entry.Run + " \u2192 " + entry.Repair;
            // The name must end in the run and its repair, with more before it: the code page and
            // any layer count, as the rows of namesSayWhatHappened show.
            QVERIFY2(entry.Name.size() > tail.size() && entry.Name.ends_with(tail), entry.Name.c_str());
            QVERIFY2(entry.Name.find(" mojibake") != std::string::npos, entry.Name.c_str());
        }
        // With an empty substitution table, Count must match the number of marked units and the
        // result must be the sentence byte for byte.
        const TFixAllResult fixed = FixAllUtf8WithTable(SpansOf(damaged), Marker(), TSubstitutions{});
        QCOMPARE(fixed.Count, units.size());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(fixed.Bytes.Data()), qsizetype(fixed.Bytes.Size())),
                 original);
    }

    // The run is named after the code page and the layers undone.
    void namesSayWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        // C3 83 C2 A9 is Ã© in UTF-8, the two bytes of é read once through windows-1252.
        QTest::newRow("once") << QByteArray("Caf\xC3\x83\xC2\xA9!")
                              << QString::fromUtf8("Windows-1252 mojibake: Ã© → é");
        // Ã© read through windows-1252 again gives ÃƒÂ©, and the name counts the two layers.
        QTest::newRow("two layers") << QByteArray("Caf\xC3\x83\xC6\x92\xC3\x82\xC2\xA9!")
                                     << QString::fromUtf8("Windows-1252 mojibake (2 layers): ÃƒÂ© → é");
        QTest::newRow("Cyrillic") << ReadThrough("мир", "windows-1251")
                                  << QString::fromUtf8("Windows-1251 mojibake: РјРёСЂ → мир");
        QTest::newRow("MacRoman") << ReadThrough("é", "macintosh") << QString::fromUtf8("MacRoman mojibake: √© → é");
    }
    void namesSayWhatHappened()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        const std::vector<TUtf8Unit> units = MarkedUnits(text);
        // The whole run, however many characters it spans, is one marked unit.
        QCOMPARE(units.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(Utf8UnitName(units[0])), name);
    }

    // Text that holds the characters mojibake is made of, written so on
    // purpose: nothing is marked as mojibake.
    void legitimateTextIsLeftAlone_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {
                 "São Paulo, JOÃO DA SILVA, Conceição, ÁGUA",
                 "©2024 Acme, €10, 5 £, ¥300, ±2 °C, x² × y³ ÷ z",
                 "Âme, Â bientôt, ÂÊÎÔÛ",
                 "╔══╗\n║  ║\n╚══╝ ├── │ └── ┌─┐ ░▒▓█",
                 "Привет, мир! Ёлка, ещё, её. Съёмка",
                 "Річка, її, копії, Їжак, Україна, Сіль, РІК",
                 "Καλημέρα κόσμε, ΤΌΤΕ, ΆΣΤΡΟ, ΜΈΡΑ, Ώρα",
                 "déjà vu, «CAFÉ», “CAFÉ’S”, naïve résumé, Noël, œuvre",
                 "—écoutez, dit-il. 2019–été, —à demain",
                 "Àá, Ẹ̀ẹ́, 100 lekë\u00A0¤, ÖšÖ Öš",
                 "ŻÓŁW, GÓŁKA, żółć, Łódź, Śląsk, dróżka",
                 "Příliš žluťoučký kůň úpěl ďábelské ódy",
                 "ÄÖÜ äöü ß, Größe, «Ça va?» ¿Qué? ¡Olé!",
                 "İSTANBUL, ağaç, ŞİŞE, ĞÜŞİÖÇ",
                 "Ω≈ç√∫˜µ≤≥÷ åß∂ƒ©˙∆˚¬…æ",
                 "中文, 日本語のテキスト, 한국어, Tiếng Việt, ภาษาไทย",
                 "שלום עולם, مرحبا بالعالم, नमस्ते",
                 "😀 👍🏽 🇫🇷",
             })
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void legitimateTextIsLeftAlone()
    {
        QFETCH(QString, text);
        // Other marks, such as one on the no-break space of a row, are allowed; only a mojibake
        // mark fails, with the unit's name as the message.
        for (const TUtf8Unit &unit : MarkedUnits(text.toUtf8()))
            QVERIFY2(unit.Mark != TUtf8MarkReason::Mojibake, Utf8UnitName(unit).c_str());
    }

    // Only the damaged runs of mixed text change; the class can be left out
    // of the marked ones; a position inside a run is in the run's unit.
    void mixedTextAndTheClass()
    {
        // Holds two clean words and their damaged copies. Damaged Café has one run and damaged
        // déjà has two, for é and à, so Count is 3.
        const QByteArray text = QByteArray("Café, ") + ReadThrough("Café", "windows-1252") + ", déjà "
                                + ReadThrough("déjà", "windows-1252") + " fin";
        const TDocumentSpans spans = SpansOf(text);
        const TFixAllResult fixed = FixAllUtf8WithTable(spans, Marker(), TSubstitutions{});
        QCOMPARE(fixed.Count, std::size_t(3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(fixed.Bytes.Data()), qsizetype(fixed.Bytes.Size())),
                 QByteArray("Café, Café, déjà déjà fin"));

        TUtf8Rules without = Rules();
        // With the mojibake class removed from the rules, the same text yields no mojibake mark.
        without.Classes = without.Classes.Without(TMarkClass::Mojibake);
        for (const TUtf8Unit &unit : MarkedUnits(text, TUtf8Marker(without)))
            QVERIFY(unit.Mark != TUtf8MarkReason::Mojibake);

        TMarkingMode mode;
        mode.SetEncoding(TEncoding::Utf8);
        mode.UpdateRules();
        // Finds the damaged é; run + 2 is its third byte, and UnitAt widens that to the whole
        // four-byte run starting at run.
        const qsizetype run = text.indexOf("\xC3\x83\xC2\xA9");
        const TMarkUnit inside = mode.UnitAt(spans, std::size_t(run + 2));
        QVERIFY(inside.Marked);
        QCOMPARE(inside.Start, std::size_t(run));
        QCOMPARE(inside.Length, std::size_t(4));
        QCOMPARE(QString::fromUtf8(mode.ClassName(inside)), QStringLiteral("mojibake"));
        // The mode gives the repair as the substitution for a mojibake value, and the value
        // survives a round trip through its key.
        QCOMPARE(*mode.Substitution(inside.Value), std::string("é"));
        QCOMPARE(TMarkValue::FromKey(inside.Value.Key()), inside.Value);
    }

    // Locale data and dictionaries of many languages: no run of mojibake.
    void realTextHasNone_data()
    {
        QTest::addColumn<QString>("path");
        // One row per language for the CLDR locale files under the system Unicode data directory;
        // hunspell dictionaries follow.
        const QString cldr = QStringLiteral("/usr/share/unicode/cldr/common/main/%1.xml");
        for (const char *language : {"fr", "de", "pt", "es", "it", "pl", "cs", "sk", "hu", "ro", "tr", "lt", "lv",
                                     "ru", "uk", "bg", "sr", "el", "is", "vi", "zh", "ja", "ko", "he", "ar", "hy"})
            QTest::newRow(language) << cldr.arg(QLatin1String(language));
        for (const char *dictionary : {"ru_RU", "fa_IR", "ar", "he_IL", "hi_IN", "th_TH"})
            QTest::newRow(dictionary) << QStringLiteral("/usr/share/hunspell/%1.dic").arg(QLatin1String(dictionary));
    }
    void realTextHasNone()
    {
        QFETCH(QString, path);
        // canonicalPath is empty for a file that does not exist; an empty text fails with a note
        // that the setup script installs it.
        const QByteArray text = ReadAll(QDir(path).canonicalPath());
        QVERIFY2(!text.isEmpty(), qPrintable(path + QStringLiteral(" is missing (scripts/setup.sh installs it)")));
        QStringList found;
        // Names at most ten offending runs, enough for the failure message.
        for (const TUtf8Unit &unit : MarkedUnits(text))
            if (unit.Mark == TUtf8MarkReason::Mojibake && found.size() < 10)
                found << QString::fromStdString(Utf8UnitName(unit));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }
};

QTEST_APPLESS_MAIN(TestMojibake)
#include "tst_mojibake.moc"
