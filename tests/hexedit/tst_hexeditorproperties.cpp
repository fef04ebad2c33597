// The control's published properties: initial values, validation, the
// colour set, and what a form stores for it.
#include "hexeditor.h"
#include "storedproperties.h"

#include <QtTest>
#include <functional>

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestHexEditorProperties : public QObject {
    Q_OBJECT

private slots:
    // Each row names one published property and its value on a freshly constructed control, read
    // through the Qt property system rather than through the getters.
    void newControlHasTheInitialValues_data();
    void newControlHasTheInitialValues();
    void invalidValuesRaiseTheirMessageAndChangeNothing_data();
    void invalidValuesRaiseTheirMessageAndChangeNothing();
    void constructedControlHasNoDocumentUntilLoaded();
    void versionIgnoresWrites();
    void backgroundColourBecomesTheControlColour();
    void assigningColoursCopiesAllThirteen();
    void defaultsStoreOnlyTheAlwaysStoredValues();
    void changedValuesAreStored();
    void maskCharIsStoredAsItsCode();
    void storedValuesLoadBack();
    void olderMaskCharDataLoads_data();
    void olderMaskCharDataLoads();
};

void TestHexEditorProperties::newControlHasTheInitialValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    // Enumerated properties are given here as plain ints, and MaskChar as a char variant, so that
    // each expected value has the type the comparison below ends up with.
    const QList<QPair<const char *, QVariant>> table = {
        {"BytesPerRow", 16}, {"BytesPerColumn", 2}, {"AutoBytesPerRow", false},
        {"Translation", int(tkAsIs)}, {"OffsetFormat", QStringLiteral("-!10:0x|")},
        {"CaretKind", int(ckAuto)}, {"FocusFrame", true}, {"SwapNibbles", false},
        {"MaskChar", QVariant::fromValue(char('.'))}, {"NoSizeChange", false},
        {"AllowInsertMode", true}, {"DrawGridLines", false}, {"WantTabs", true},
        {"ReadOnlyView", false}, {"HideSelection", false}, {"GraySelectionIfNotFocused", false},
        {"GutterWidth", -1}, {"MaxUndo", 1048576}, {"InsertMode", false},
        {"HexLowerCase", false}, {"DrawGutter3D", true}, {"ShowRuler", false},
        {"BytesPerUnit", 1}, {"RulerBytesPerUnit", -1}, {"ShowPositionIfNotFocused", false},
        {"UnicodeChars", false}, {"UnicodeBigEndian", false}, {"BytesPerBlock", -1},
        {"SeparateBlocksInCharField", true}, {"FindProgress", false}, {"RulerNumberBase", 16},
    };
    // The property name is used both as the row name and as the data column.
    for (const auto &[name, value] : table)
        QTest::newRow(name) << QString::fromLatin1(name) << value;
}

void TestHexEditorProperties::newControlHasTheInitialValues()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    THexEditor editor;
    // property() returns an invalid QVariant when no property of that name is published, and
    // QVERIFY2 then reports the name.
    QVariant actual = editor.property(name.toLatin1().constData());
    QVERIFY2(actual.isValid(), qPrintable(name));
    // Only enum-typed properties are converted. For example, CaretKind reads back as its enum and
    // compares equal to int(ckAuto) only after this toInt().
    if (expected.typeId() == QMetaType::Int && actual.metaType().flags() & QMetaType::IsEnumeration)
        actual = actual.toInt();
    QCOMPARE(actual, expected);
}

// Each row pairs a setter that must throw EHexEditor with a getter for the value that setter
// targets, plus the exact message expected.
void TestHexEditorProperties::invalidValuesRaiseTheirMessageAndChangeNothing_data()
{
    using Setter = std::function<void(THexEditor &)>;
    using Getter = std::function<QVariant(THexEditor &)>;
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QString>("message");
    const Getter bytesPerRow = [](THexEditor &e) { return QVariant(e.BytesPerRow()); };
    QTest::newRow("bytes per row 0") << Setter([](THexEditor &e) { e.SetBytesPerRow(0); }) << bytesPerRow
                                     << "Invalid bytes per line argument";
    QTest::newRow("bytes per row 257") << Setter([](THexEditor &e) { e.SetBytesPerRow(257); }) << bytesPerRow
                                       << "Invalid bytes per line argument";
    QTest::newRow("bytes per column 0")
        << Setter([](THexEditor &e) { e.SetBytesPerColumn(0); })
        << Getter([](THexEditor &e) { return QVariant(e.BytesPerColumn()); }) << "Invalid bytes per column argument";
    QTest::newRow("bytes per unit 3")
        << Setter([](THexEditor &e) { e.SetBytesPerUnit(3); })
        << Getter([](THexEditor &e) { return QVariant(e.BytesPerUnit()); })
        << "Invalid bytes per unit value 3, allowed: 1,2,4,8";
    QTest::newRow("ruler bytes per unit 0")
        << Setter([](THexEditor &e) { e.SetRulerBytesPerUnit(0); })
        << Getter([](THexEditor &e) { return QVariant(e.RulerBytesPerUnit()); })
        << "Invalid ruler bytes per unit value 0, allowed: -1,1,2,4,8";
    QTest::newRow("offset format radix 11")
        << Setter([](THexEditor &e) { e.SetOffsetFormat(QStringLiteral("11:|")); })
        << Getter([](THexEditor &e) { return QVariant(e.OffsetFormat()); })
        << "Invalid radix in offset format (11h), allowed: 02h..10h";
    // The setter switches unicode on first, which is accepted. Only the following SetTranslation
    // call is expected to throw, and the getter checks that Translation keeps its earlier value.
    QTest::newRow("translation in unicode mode")
        << Setter([](THexEditor &e) { e.SetUnicodeChars(true); e.SetTranslation(tkMac); })
        << Getter([](THexEditor &e) { return QVariant(int(e.Translation())); })
        << "Translations cannot be used in unicode mode";
    QTest::newRow("bookmark bitmap of the wrong size")
        << Setter([](THexEditor &e) { e.SetBookmarkBitmap(QImage(10, 200, QImage::Format_RGB32)); })
        << Getter([](THexEditor &e) { return QVariant(e.BookmarkBitmap().size()); })
        << "Invalid bookmark bitmap (must be 10 x 200 px)";
}

void TestHexEditorProperties::invalidValuesRaiseTheirMessageAndChangeNothing()
{
    using Setter = std::function<void(THexEditor &)>;
    using Getter = std::function<QVariant(THexEditor &)>;
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(QString, message);
    THexEditor editor;
    // Loaded() starts the empty document before the value is read, so the before value comes from
    // a control in its working state.
    editor.Loaded();
    const QVariant before = get(editor);
    try {
        set(editor);
        // Reached only when the setter returned normally, which counts as a failure.
        QFAIL("no exception");
    } catch (const EHexEditor &e) {
        QCOMPARE(e.Message(), message);
    }
    // Comparing with the value captured before the call checks that the rejected call left the
    // property as it was.
    QCOMPARE(get(editor), before);
}

// Before Loaded() the control reports the placeholder name "---", no modification and a read-only
// file. Loaded() then opens an untitled empty document of 3 rows and 51 columns.
void TestHexEditorProperties::constructedControlHasNoDocumentUntilLoaded()
{
    THexEditor editor;
    QCOMPARE(editor.FileName(), QStringLiteral("---"));
    QVERIFY(!editor.Modified());
    QVERIFY(editor.ReadOnlyFile());
    editor.Loaded();
    QCOMPARE(editor.FileName(), QStringLiteral("Untitled"));
    QCOMPARE(editor.RowCount(), 3);
    QCOMPARE(editor.ColCount(), 51);

    // A second control is shown without calling Loaded(), and the test expects showing it to start
    // the untitled document as well.
    THexEditor shown;
    shown.show();
    QCOMPARE(shown.FileName(), QStringLiteral("Untitled"));
}

void TestHexEditorProperties::versionIgnoresWrites()
{
    THexEditor editor;
    const QString version = editor.Version();
    QVERIFY(!version.isEmpty());
    // A write through the property system is expected to have no effect, so Version keeps the
    // value read first.
    editor.setProperty("Version", QStringLiteral("something else"));
    QCOMPARE(editor.Version(), version);
}

void TestHexEditorProperties::backgroundColourBecomesTheControlColour()
{
    THexEditor editor;
    QCOMPARE(editor.Color(), clWindow);
    // Changing the background in the colour set is expected to change Color() of the control
    // itself.
    editor.Colors()->SetBackground(clRed);
    QCOMPARE(editor.Color(), clRed);
}

void TestHexEditorProperties::assigningColoursCopiesAllThirteen()
{
    THexColors source;
    // Thirteen distinct values, one per colour, so that a value copied into the wrong slot makes
    // at least one comparison fail.
    const TColor values[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    source.SetBackground(values[0]);
    source.SetChangedBackground(values[1]);
    source.SetChangedText(values[2]);
    source.SetCursorFrame(values[3]);
    source.SetOffset(values[4]);
    source.SetOddColumn(values[5]);
    source.SetEvenColumn(values[6]);
    source.SetCurrentOffsetBackground(values[7]);
    source.SetOffsetBackground(values[8]);
    source.SetCurrentOffset(values[9]);
    source.SetGrid(values[10]);
    source.SetNonFocusCursorFrame(values[11]);
    source.SetActiveFieldBackground(values[12]);

    THexEditor editor;
    // SetColors takes another colour set by pointer and copies its values. The control's own set
    // is then read back through Colors().
    editor.SetColors(&source);
    const THexColors &c = *editor.Colors();
    const TColor copied[13] = {c.Background(), c.ChangedBackground(), c.ChangedText(), c.CursorFrame(),
                               c.Offset(), c.OddColumn(), c.EvenColumn(), c.CurrentOffsetBackground(),
                               c.OffsetBackground(), c.CurrentOffset(), c.Grid(), c.NonFocusCursorFrame(),
                               c.ActiveFieldBackground()};
    for (int i = 0; i < 13; ++i)
        QCOMPARE(copied[i], values[i]);
    // The copied background also becomes the control colour.
    QCOMPARE(editor.Color(), values[0]);

    // Passing nullptr is expected to leave the colours as they were, so Grid still holds 11.
    editor.SetColors(nullptr);
    QCOMPARE(editor.Colors()->Grid(), values[10]);
}

// Collects the stored names in their stored order and drops the values.
static QStringList Names(const TStoredValues &values)
{
    QStringList names;
    for (const auto &entry : values)
        names << entry.first;
    return names;
}

void TestHexEditorProperties::defaultsStoreOnlyTheAlwaysStoredValues()
{
    THexEditor editor;
    // A new control stores exactly these names in this order: three layout settings, the thirteen
    // colours under the Colors. prefix, then FocusFrame, DrawGridLines and Version. Each of them
    // is stored even though it still holds its initial value.
    const QStringList names = Names(WriteStoredProperties(editor));
    QStringList expected = {QStringLiteral("BytesPerRow"), QStringLiteral("Translation"),
                            QStringLiteral("OffsetFormat")};
    for (const char *color : {"Background", "ChangedBackground", "ChangedText", "CursorFrame", "Offset",
                              "OddColumn", "EvenColumn", "CurrentOffsetBackground", "OffsetBackground",
                              "CurrentOffset", "Grid", "NonFocusCursorFrame", "ActiveFieldBackground"})
        expected << QStringLiteral("Colors.") + QLatin1String(color);
    expected << QStringLiteral("FocusFrame") << QStringLiteral("DrawGridLines") << QStringLiteral("Version");
    QCOMPARE(names, expected);
}

void TestHexEditorProperties::changedValuesAreStored()
{
    THexEditor editor;
    editor.SetShowRuler(true);
    editor.SetBytesPerColumn(1);
    editor.SetCaretKind(ckLeft);
    const TStoredValues stored = WriteStoredProperties(editor);
    const QStringList names = Names(stored);
    QVERIFY(names.contains(QStringLiteral("ShowRuler")));
    QVERIFY(names.contains(QStringLiteral("BytesPerColumn")));
    // WantTabs keeps its initial value and is therefore not stored. BookmarkBitmap is not stored
    // either.
    QVERIFY(!names.contains(QStringLiteral("WantTabs")));
    QVERIFY(!names.contains(QStringLiteral("BookmarkBitmap")));
    // Enumerated values are stored as the enumerator's name, not as its number.
    QCOMPARE(stored.at(names.indexOf(QStringLiteral("CaretKind"))).second, QVariant(QStringLiteral("ckLeft")));
}

void TestHexEditorProperties::maskCharIsStoredAsItsCode()
{
    THexEditor editor;
    // With the initial mask '.' nothing about the mask char is stored.
    QVERIFY(!Names(WriteStoredProperties(editor)).contains(QStringLiteral("MaskChar_AsInteger")));
    editor.SetMaskChar('*');
    const TStoredValues stored = WriteStoredProperties(editor);
    // The mask char is appended as the last entry, under MaskChar_AsInteger, holding its character
    // code: '*' is 42.
    QCOMPARE(stored.last().first, QStringLiteral("MaskChar_AsInteger"));
    QCOMPARE(stored.last().second.toInt(), 42);
    QVERIFY(!Names(stored).contains(QStringLiteral("MaskChar")));
}

void TestHexEditorProperties::storedValuesLoadBack()
{
    THexEditor source;
    source.SetBytesPerRow(8);
    source.SetShowRuler(true);
    source.SetHexLowerCase(true);
    source.SetCaretKind(ckBottom);
    source.SetMaskChar('#');
    source.Colors()->SetOddColumn(clTeal);

    THexEditor target;
    // Writes every stored value of one control and reads them into a fresh control. This covers a
    // plain int, two booleans, an enum, the mask char and one colour.
    ReadStoredProperties(target, WriteStoredProperties(source));
    QCOMPARE(target.BytesPerRow(), 8);
    QVERIFY(target.ShowRuler());
    QVERIFY(target.HexLowerCase());
    QCOMPARE(target.CaretKind(), ckBottom);
    QCOMPARE(target.MaskChar(), '#');
    QCOMPARE(target.Colors()->OddColumn(), clTeal);
    // After the stored values are read, the target also has its untitled document, without any
    // Loaded() call in this test.
    QCOMPARE(target.FileName(), QStringLiteral("Untitled"));
}

void TestHexEditorProperties::olderMaskCharDataLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<char>("expected");
    QTest::newRow("one character") << "MaskChar" << QVariant(QStringLiteral("x")) << 'x';
    QTest::newRow("two characters") << "MaskChar" << QVariant(QStringLiteral("ab")) << '.';
    QTest::newRow("empty") << "MaskChar" << QVariant(QString()) << '.';
    // 0x12A keeps only its low byte 0x2A, which is '*'.
    QTest::newRow("integer low byte") << "MaskChar_AsInteger" << QVariant(0x12A) << '*';
    QTest::newRow("unreadable integer") << "MaskChar_AsInteger" << QVariant(QStringLiteral("abc")) << '.';
}

void TestHexEditorProperties::olderMaskCharDataLoads()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(char, expected);
    THexEditor editor;
    // Starting from '?' shows whether loading reset the mask to '.' or left it unchanged.
    editor.SetMaskChar('?');
    // A stored list holding a single entry is enough for ReadStoredProperties.
    ReadStoredProperties(editor, {{name, value}});
    QCOMPARE(editor.MaskChar(), expected);
}

// QTEST_MAIN provides main() with the application object the widgets need. The moc include
// supplies the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestHexEditorProperties)
#include "tst_hexeditorproperties.moc"
