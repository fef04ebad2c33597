/*
 * Turns the editor's properties, except those of TCustomHexEditor and its bases, into name/value
 * pairs, and applies such pairs again. WriteStoredProperties walks the properties in declaration
 * order and writes enumerations by key name. It keeps a pair only when the name is always stored
 * or its value differs from a declared default, puts the colour table right after OffsetFormat,
 * and appends the mask character last as an integer. ReadStoredProperties replays a list between
 * BeginLoading and Loaded. It sends the mask character and "Colors." names to their own setters
 * and everything else through the meta-object, checking enumerated values against their
 * enumeration first.
 */
#include "storedproperties.h"

#include "hexeditor.h"

#include <QMetaProperty>
#include <climits>
#include <functional>
#include <map>

namespace {

// Properties always written, whatever their value.
const QStringList kAlwaysStored = {
    QStringLiteral("BytesPerRow"), QStringLiteral("Translation"), QStringLiteral("OffsetFormat"),
    QStringLiteral("FocusFrame"), QStringLiteral("DrawGridLines"), QStringLiteral("Version"),
};

// Declared defaults of the other stored properties.
const std::map<QString, QVariant> &DeclaredDefaults()
{
    // ShouldStore compares these with the value from StoredForm, so an enumerated default must be
    // given as its key name, such as "ckAuto". A name missing here is never written unless it is
    // always stored or is BookmarkBitmap, so a new property needs an entry to be saved.
    static const std::map<QString, QVariant> defaults = {
        {QStringLiteral("BytesPerColumn"), 2},
        {QStringLiteral("AutoBytesPerRow"), false},
        {QStringLiteral("CaretKind"), QStringLiteral("ckAuto")},
        {QStringLiteral("SwapNibbles"), false},
        {QStringLiteral("NoSizeChange"), false},
        {QStringLiteral("AllowInsertMode"), true},
        {QStringLiteral("WantTabs"), true},
        {QStringLiteral("ReadOnlyView"), false},
        {QStringLiteral("HideSelection"), false},
        {QStringLiteral("GraySelectionIfNotFocused"), false},
        {QStringLiteral("GutterWidth"), -1},
        {QStringLiteral("MaxUndo"), 1048576},
        {QStringLiteral("InsertMode"), false},
        {QStringLiteral("HexLowerCase"), false},
        {QStringLiteral("DrawGutter3D"), true},
        {QStringLiteral("ShowRuler"), false},
        {QStringLiteral("BytesPerUnit"), 1},
        {QStringLiteral("RulerBytesPerUnit"), -1},
        {QStringLiteral("ShowPositionIfNotFocused"), false},
        {QStringLiteral("UnicodeChars"), false},
        {QStringLiteral("UnicodeBigEndian"), false},
        {QStringLiteral("BytesPerBlock"), -1},
        {QStringLiteral("SeparateBlocksInCharField"), true},
        {QStringLiteral("FindProgress"), false},
        {QStringLiteral("RulerNumberBase"), 16},
    };
    return defaults;
}

// One colour's stored name with its getter and setter, so that writing and reading go through the
// same table.
struct TColorAccess {
    const char *Name;
    TColor (THexColors::*Get)() const;
    void (THexColors::*Set)(TColor);
};

// Writing follows this order; reading looks colours up by name, so order does not matter there.
const TColorAccess kColors[] = {
    {"Background", &THexColors::Background, &THexColors::SetBackground},
    {"ChangedBackground", &THexColors::ChangedBackground, &THexColors::SetChangedBackground},
    {"ChangedText", &THexColors::ChangedText, &THexColors::SetChangedText},
    {"CursorFrame", &THexColors::CursorFrame, &THexColors::SetCursorFrame},
    {"Offset", &THexColors::Offset, &THexColors::SetOffset},
    {"OddColumn", &THexColors::OddColumn, &THexColors::SetOddColumn},
    {"EvenColumn", &THexColors::EvenColumn, &THexColors::SetEvenColumn},
    {"CurrentOffsetBackground", &THexColors::CurrentOffsetBackground, &THexColors::SetCurrentOffsetBackground},
    {"OffsetBackground", &THexColors::OffsetBackground, &THexColors::SetOffsetBackground},
    {"CurrentOffset", &THexColors::CurrentOffset, &THexColors::SetCurrentOffset},
    {"Grid", &THexColors::Grid, &THexColors::SetGrid},
    {"NonFocusCursorFrame", &THexColors::NonFocusCursorFrame, &THexColors::SetNonFocusCursorFrame},
    {"ActiveFieldBackground", &THexColors::ActiveFieldBackground, &THexColors::SetActiveFieldBackground},
};

const QString kColorPrefix = QStringLiteral("Colors.");

// A property's value as it is written: enumerations by name.
QVariant StoredForm(const QMetaProperty &property, const QObject &object)
{
    const QVariant value = property.read(&object);
    // The number is turned back into its key, so a CaretKind holding the ckAuto member is written
    // as "ckAuto" and compares equal to the declared default.
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt()));
    return value;
}

// BookmarkBitmap is decided by the editor instead of a default. For the rest, GutterWidth -1
// equals its default and is skipped, while 40 differs and is written.
bool ShouldStore(const QString &name, const QVariant &value, const THexEditor &editor)
{
    if (kAlwaysStored.contains(name))
        return true;
    if (name == QLatin1String("BookmarkBitmap"))
        return editor.IsBookmarkBitmapStored();
    const auto declared = DeclaredDefaults().find(name);
    return declared != DeclaredDefaults().end() && declared->second != value;
}

[[noreturn]] void InvalidValue(const QString &name, const QVariant &value)
{
    throw EHexEditor(QStringLiteral("Invalid property value %1 for %2").arg(value.toString(), name));
}

// A stored enumerated value, by name or by number, as a member of the
// property's enumeration; anything else is refused before it reaches the
// setter, which could not represent it.
int EnumMember(const QMetaProperty &property, const QString &name, const QVariant &value)
{
    const QMetaEnum enumeration = property.enumerator();
    bool ok = false;
    int member = 0;
    // Only a QString is read as a key name; any other variant goes the numeric way, so a bool or
    // double is accepted if it converts and names a member.
    if (value.typeId() == QMetaType::QString) {
        member = enumeration.keyToValue(value.toString().toLatin1().constData(), &ok);
    } else {
        const qlonglong number = value.toLongLong(&ok);
        // The range check comes before the int cast so that a 64-bit number cannot wrap onto a
        // valid member; valueToKey then refuses numbers without a key.
        ok = ok && number >= INT_MIN && number <= INT_MAX && enumeration.valueToKey(int(number)) != nullptr;
        member = int(number);
    }
    if (!ok)
        InvalidValue(name, value);
    return member;
}

// Names the meta-object does not know return silently. Only enumerated properties are checked
// here; other values go to write unchanged.
void WriteProperty(THexEditor &editor, const QString &name, const QVariant &value)
{
    const QMetaObject *meta = editor.metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    property.write(&editor, property.isEnumType() ? QVariant(EnumMember(property, name, value)) : value);
}

char MaskCharFromText(const QVariant &value)
{
    const QString text = value.toString();
    // Only a one-character text counts, and its low byte is kept: "é" (U+00E9) gives 0xE9. Both ""
    // and "ab" give '.'.
    return text.size() == 1 ? char(text.at(0).unicode() & 0xFF) : '.';
}

char MaskCharFromInteger(const QVariant &value)
{
    bool ok = false;
    const qlonglong code = value.toLongLong(&ok);
    // Only the low 8 bits survive, so 300 gives 44 (','). Text that is not a number gives '.'.
    return ok ? char(code & 0xFF) : '.';
}

} // namespace

TStoredValues WriteStoredProperties(const THexEditor &editor)
{
    TStoredValues stored;
    const QMetaObject *meta = editor.metaObject();
    // Starting at the base class's count skips everything TCustomHexEditor and its bases declare.
    for (int i = TCustomHexEditor::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        // Skipped here because the mask character is appended after the loop under its integer
        // name.
        if (name == QLatin1String("MaskChar"))
            continue;
        const QVariant value = StoredForm(property, editor);
        if (ShouldStore(name, value, editor))
            stored.append({name, value});
        if (name == QLatin1String("OffsetFormat")) {
            // The colour set follows the offset format in declaration order.
            for (const TColorAccess &color : kColors)
                stored.append({kColorPrefix + QLatin1String(color.Name), (editor.Colors()->*color.Get)()});
        }
    }
    // The default '.' writes nothing. The unsigned cast keeps the range 0..255, so byte 0xB7 is
    // written as 183, not -73.
    if (editor.MaskChar() != '.')
        stored.append({QStringLiteral("MaskChar_AsInteger"), int(static_cast<unsigned char>(editor.MaskChar()))});
    return stored;
}

void ReadStoredProperties(THexEditor &editor, const TStoredValues &values)
{
    // Values are applied in list order, so a later duplicate overrides an earlier one. Loaded runs
    // only after all of them.
    editor.BeginLoading();
    for (const auto &[name, value] : values) {
        if (name == QLatin1String("MaskChar")) {
            editor.SetMaskChar(MaskCharFromText(value));
        } else if (name == QLatin1String("MaskChar_AsInteger")) {
            editor.SetMaskChar(MaskCharFromInteger(value));
        } else if (name.startsWith(kColorPrefix)) {
            const QString colorName = name.mid(kColorPrefix.size());
            // A colour name not in the table matches nothing and is ignored. A value that does not
            // convert to a number becomes colour 0.
            for (const TColorAccess &color : kColors)
                if (colorName == QLatin1String(color.Name))
                    (editor.Colors()->*color.Set)(TColor(value.toLongLong()));
        } else {
            WriteProperty(editor, name, value);
        }
    }
    editor.Loaded();
}
