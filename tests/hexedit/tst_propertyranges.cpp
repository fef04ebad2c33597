// Values outside a property's range, set directly or from stored values,
// are refused before they are used: nothing overflows, and no integer that
// names no member becomes an enumerated value.
#include "hexeditor.h"
#include "storedproperties.h"
#include "testsupport.h"

#include <QtTest>
#include <climits>

class TestPropertyRanges : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a property name, a value that is out of range and the exact error text
    // expected.
    void outOfRangeValuesAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid property value %1 for %2");
        QTest::newRow("Translation past the last member")
            << "Translation" << QVariant(6) << invalid.arg(QLatin1String("6"), QLatin1String("Translation"));
        QTest::newRow("Translation negative")
            << "Translation" << QVariant(-1) << invalid.arg(QLatin1String("-1"), QLatin1String("Translation"));
        QTest::newRow("CaretKind past the last member")
            << "CaretKind" << QVariant(4) << invalid.arg(QLatin1String("4"), QLatin1String("CaretKind"));
        QTest::newRow("CaretKind unknown name")
            << "CaretKind" << QVariant(QStringLiteral("ckNone"))
            << invalid.arg(QLatin1String("ckNone"), QLatin1String("CaretKind"));
        // INT_MAX / 2 + 1 doubled is larger than INT_MAX, so doubling it in a 32-bit int would
        // overflow.
        QTest::newRow("BytesPerBlock that doubles past 32 bits")
            << "BytesPerBlock" << QVariant(INT_MAX / 2 + 1) << "Invalid bytes per block argument";
        QTest::newRow("BytesPerBlock longer than any row")
            << "BytesPerBlock" << QVariant(257) << "Invalid bytes per block argument";
        QTest::newRow("BytesPerColumn that doubles past 32 bits")
            << "BytesPerColumn" << QVariant(INT_MAX / 2 + 1) << "Invalid bytes per column argument";
        // INT_MIN + 2 doubled in 32-bit arithmetic wraps to 4, a small positive count; it must
        // still be refused.
        QTest::newRow("BytesPerColumn that doubles to the current digits")
            << "BytesPerColumn" << QVariant(INT_MIN + 2) << "Invalid bytes per column argument";
    }
    void outOfRangeValuesAreRefusedAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        THexEditor editor;
        // A snapshot of all stored values taken before the read, so the last check shows the
        // refusal came before any property changed.
        const TStoredValues before = WriteStoredProperties(editor);
        QCOMPARE(ErrorOf([&] { ReadStoredProperties(editor, {{name, value}}); }), message);
        QCOMPARE(WriteStoredProperties(editor), before);
    }

    void valuesInRangeAreTaken_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("Translation by number") << "Translation" << QVariant(int(tkMac)) << QVariant(int(tkMac));
        QTest::newRow("CaretKind by name") << "CaretKind" << QVariant(QStringLiteral("ckLeft")) << QVariant(int(ckLeft));
        QTest::newRow("BytesPerBlock 256") << "BytesPerBlock" << QVariant(256) << QVariant(256);
        // INT_MIN is accepted for BytesPerBlock, unlike INT_MIN + 2 for BytesPerColumn above.
        QTest::newRow("BytesPerBlock far below 2") << "BytesPerBlock" << QVariant(INT_MIN) << QVariant(INT_MIN);
        QTest::newRow("BytesPerColumn 256") << "BytesPerColumn" << QVariant(256) << QVariant(256);
    }
    void valuesInRangeAreTaken()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, read);
        THexEditor editor;
        ReadStoredProperties(editor, {{name, value}});
        // Read back through the Qt property system as an int, so a value given by name and one
        // given by number compare the same way.
        QCOMPARE(editor.property(name.toLatin1().constData()).toInt(), read.toInt());
    }
};

QTEST_MAIN(TestPropertyRanges)
#include "tst_propertyranges.moc"
