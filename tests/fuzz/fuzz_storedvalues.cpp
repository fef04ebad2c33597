// The stored-values reader on any values: one "Name=Value" per line, the
// value taken as an integer, a boolean or text, applied to a new control.
#include "hexeditor.h"
#include "storedproperties.h"

#include <QApplication>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QVariant ValueOf(const QString &text)
{
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber, 0);
    if (isNumber)
        return number >= INT_MIN && number <= INT_MAX ? QVariant(int(number)) : QVariant(number);
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TStoredValues values;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.append({line.left(equals), ValueOf(line.mid(equals + 1))});
    }
    THexEditor editor;
    try {
        ReadStoredProperties(editor, values);
    } catch (const Exception &) {
        return 0; // a refused value
    }
    WriteStoredProperties(editor);
    return 0;
}
