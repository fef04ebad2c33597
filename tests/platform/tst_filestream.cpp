// Files whose size the system does not tell (/proc reports 0, /sys a page)
// are read to their end, as a plain read of them does.
#include "streams.h"

#include <QFile>
#include <QtTest>

class TestFileStream : public QObject {
    Q_OBJECT

private slots:
    void filesOfUnknownSizeAreReadToTheirEnd_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("/proc, size 0") << QStringLiteral("/proc/version");
        QTest::newRow("/sys, size of a page") << QStringLiteral("/sys/devices/system/cpu/possible");
    }
    void filesOfUnknownSizeAreReadToTheirEnd()
    {
        QFETCH(QString, path);
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::ReadOnly));
        const QByteArray expected = plain.readAll();
        QVERIFY(!expected.isEmpty());

        TFileStream stream(path);
        QCOMPARE(stream.Size(), expected.size());
        QByteArray read(stream.Size(), '\0');
        stream.ReadBuffer(read.data(), read.size());
        QCOMPARE(read, expected);
    }
};

QTEST_MAIN(TestFileStream)
#include "tst_filestream.moc"
