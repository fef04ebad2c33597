// The progress dialog of long loads and saves: it stays away for quick work,
// appears with the file's name and a moving bar for slow work while the
// window keeps repainting, and its Cancel ends the work as a cancelled load
// or save ends (a save leaves the target as it was).
#include "hexeditor.h"
#include "progressdialog.h"
#include "streams.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QtTest>
#include <functional>

namespace {

constexpr std::int64_t kBlock = 61440; // the control's copy block

// A stream of size bytes whose every read takes a while; onRead runs before
// each read.
class TSlowStream : public TStream {
public:
    TSlowStream(std::int64_t size, std::function<void()> onRead) : FSize(size), FOnRead(std::move(onRead)) {}
    std::int64_t Read(void *buffer, std::int64_t count) override
    {
        FOnRead();
        QThread::msleep(3);
        count = std::min(count, FSize - FPosition);
        std::memset(buffer, 'a', std::size_t(count));
        FPosition += count;
        return count;
    }
    std::int64_t Write(const void *, std::int64_t) override { return 0; }
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t) override {}

private:
    std::int64_t FSize;
    std::function<void()> FOnRead;
};

// A window whose paints are counted.
class TPaintCounter : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++Paints; }
};

// What the dialog showed when it was first seen, and a click on its Cancel.
struct TSeenDialog {
    bool Seen = false;
    QString Label;
    int Value = -1;

    void LookAndCancel(const TProgressDialog &progress)
    {
        QProgressDialog *dialog = progress.Dialog();
        if (dialog == nullptr || !dialog->isVisible() || Seen)
            return;
        Seen = true;
        Label = dialog->findChild<QLabel *>()->text();
        Value = dialog->findChild<QProgressBar *>()->value();
        QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    }
};

} // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void quickWorkShowsNoDialog()
    {
        THexEditor editor;
        editor.Loaded();
        const TProgressDialog progress(editor);
        TSlowStream stream(3 * kBlock, [] {});
        editor.LoadFromStream(stream);
        QCOMPARE(editor.DataSize(), 3 * kBlock);
        QVERIFY(progress.Dialog() == nullptr);
    }

    void slowLoadShowsProgressRepaintsAndCancels()
    {
        TPaintCounter window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto editor = NewLoadedEditor(QByteArray("old document"));
        const TProgressDialog progress(*editor, 100);
        window.update();
        const int paintsBefore = window.Paints;
        int paintsWhileWaiting = -1;
        TSeenDialog seen;
        const double start = QDateTime::currentMSecsSinceEpoch();
        TSlowStream stream(200 * kBlock, [&] {
            if (paintsWhileWaiting < 0 && QDateTime::currentMSecsSinceEpoch() - start > 50)
                paintsWhileWaiting = window.Paints;
            seen.LookAndCancel(progress);
        });
        QCOMPARE(ErrorOf([&] { editor->LoadFromStream(stream); }), QStringLiteral("Operation cancelled"));
        QVERIFY(paintsWhileWaiting > paintsBefore); // repainted before the dialog came
        QVERIFY(seen.Seen);
        QCOMPARE(seen.Label, QStringLiteral("Loading %1").arg(editor->FileName()));
        QVERIFY(seen.Value > 0 && seen.Value < 100);
        QVERIFY(stream.Position() < stream.Size()); // the load stopped
        QCOMPARE(ContentsOf(*editor), QByteArray("old document")); // and kept the document
    }

    // Cancel during a save leaves the target as it was and nothing beside it.
    void cancelledSaveLeavesTheTargetAlone()
    {
        const QString dir = TestTempDir();
        const QString target = dir + QStringLiteral("/target.bin");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old contents") == 12);
        file.close();
        auto editor = NewLoadedEditor(QByteArray(8 << 20, 'n'));
        const TProgressDialog progress(*editor, 0);
        TSeenDialog seen;
        // The dialog shows at the first report; it is cancelled at the next.
        const THexProgressEvent report = editor->OnProgress;
        editor->OnProgress = [&](QObject *sender, THexProgressKind kind, const QString &name, Byte percent,
                                 bool &cancel) {
            report(sender, kind, name, percent, cancel);
            seen.LookAndCancel(progress);
        };
        QCOMPARE(ErrorOf([&] { editor->SaveToFile(target, true); }), QStringLiteral("Operation cancelled"));
        QVERIFY(seen.Seen);
        QCOMPARE(seen.Label, QStringLiteral("Saving target.bin"));
        QFile check(target);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("old contents"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"target.bin"});
        QVERIFY(editor->FileName() != target);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
