// Whether git's index lists every file of a work tree, read without git:
// --diff leaves out git's listing of untracked files only when this says
// yes, so a yes must never hide a file that git lists as untracked.
#include "indexedfiles.h"

#include "gitsupport.h"
#include "tempdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

// Each row builds its own repository under a folder named after the row's tag, so rows never share
// a tree or an index.
class TestIndexedFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsAll_data();
    void listsAll();
};

void TestIndexedFiles::initTestCase()
{
    // Every row runs git both to build its repository and to check a yes, so without git no row
    // could run.
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
}

void TestIndexedFiles::listsAll_data()
{
    QTest::addColumn<QString>("change");     // what is done to a committed tree of a/b/one.txt, two.txt, link
    QTest::addColumn<QStringList>("paths");  // asked about; none: the whole tree
    QTest::addColumn<bool>("listed");
    // An empty change leaves the committed tree as it is: one.txt, two.txt and the symlink, all in
    // the index.
    QTest::newRow("all committed") << "" << QStringList() << true;
    QTest::newRow("index version 4") << "version4" << QStringList() << true;
    QTest::newRow("an untracked file") << "untracked" << QStringList() << false;
    QTest::newRow("an untracked file, version 4") << "version4 untracked" << QStringList() << false;
    // The excluded build.log is missing from git's untracked listing, yet the expected answer is
    // still no.
    QTest::newRow("an ignored file: git tells") << "ignored" << QStringList() << false;
    QTest::newRow("an untracked empty folder") << "empty" << QStringList() << true;
    // The inner folder holds only its own repository and no tracked file, and a no is expected.
    QTest::newRow("another repository inside") << "nested" << QStringList() << false;
    // The gitlink entry and the untracked inside.txt within sub still give a yes.
    QTest::newRow("a submodule is not entered") << "submodule" << QStringList() << true;
    // Pointing GIT_INDEX_FILE at the very index that is already used still expects a no.
    QTest::newRow("GIT_INDEX_FILE set") << "indexfile" << QStringList() << false;
    // The tree holds the untracked a/new.txt, but only the named tracked paths are asked about, so
    // the answer is yes.
    QTest::newRow("named, all tracked") << "untracked" << QStringList{"a/b/one.txt", "two.txt"} << true;
    QTest::newRow("named, one untracked") << "untracked" << QStringList{"two.txt", "a/new.txt"} << false;
}

void TestIndexedFiles::listsAll()
{
    QFETCH(QString, change);
    QFETCH(QStringList, paths);
    QFETCH(bool, listed);
    // The canonical path keeps the work tree path free of symlinks in the temp folder, and the
    // data tag gives each row a fresh folder.
    const QString top = QFileInfo(TestTempDir()).canonicalFilePath() + '/' + QTest::currentDataTag();
    QVERIFY(QDir().mkpath(top + QStringLiteral("/a/b")));
    QVERIFY(Git(top, {"init", "-q"}));
    WriteTestFile(top + QStringLiteral("/a/b/one.txt"), "one\n");
    WriteTestFile(top + QStringLiteral("/two.txt"), "two\n");
    // POSIX symlink returns 0 on success; the link is committed as a symlink entry in the index.
    QVERIFY(symlink("two.txt", QFile::encodeName(top + QStringLiteral("/link")).constData()) == 0);
    QVERIFY(Git(top, {"add", "-A"}));
    // The identity is given with -c, so the commit works where no user name or email is
    // configured.
    QVERIFY(Git(top, {"-c", "user.name=t", "-c", "user.email=t@example.org", "commit", "-q", "-m", "one"}));
    // contains() lets the row "version4 untracked" apply both this step and the untracked file
    // below; the other changes are matched exactly.
    if (change.contains(QStringLiteral("version4")))
        QVERIFY(Git(top, {"update-index", "--index-version", "4"}));
    if (change.contains(QStringLiteral("untracked")))
        WriteTestFile(top + QStringLiteral("/a/new.txt"), "new\n");
    if (change == QStringLiteral("ignored")) {
        WriteTestFile(top + QStringLiteral("/.git/info/exclude"), "*.log\n");
        WriteTestFile(top + QStringLiteral("/a/b/build.log"), "log\n");
    }
    if (change == QStringLiteral("empty"))
        QVERIFY(QDir().mkpath(top + QStringLiteral("/a/empty")));
    if (change == QStringLiteral("nested")) {
        QVERIFY(QDir().mkpath(top + QStringLiteral("/inner")));
        QVERIFY(Git(top + QStringLiteral("/inner"), {"init", "-q"}));
    }
    if (change == QStringLiteral("submodule")) {
        // A gitlink in the index, and the submodule's own repository in
        // its folder.
        QVERIFY(QDir().mkpath(top + QStringLiteral("/sub")));
        QVERIFY(Git(top + QStringLiteral("/sub"), {"init", "-q"}));
        WriteTestFile(top + QStringLiteral("/sub/inside.txt"), "inside\n");
        // The outer repository's HEAD commit id serves as the object id of the gitlink entry.
        const std::optional<QByteArray> head = Git(top, {"rev-parse", "HEAD"});
        QVERIFY(head);
        // Mode 160000 makes "sub" a gitlink, so the index records a commit there and not the files
        // inside the folder.
        QVERIFY(Git(top, {"update-index", "--add", "--cacheinfo",
                          QStringLiteral("160000,%1,sub").arg(QString::fromUtf8(head->trimmed()))}));
    }
    if (change == QStringLiteral("indexfile"))
        qputenv("GIT_INDEX_FILE", QFile::encodeName(top + QStringLiteral("/.git/index")));
    // The guard unsets GIT_INDEX_FILE when each row ends, even after a failed check, so it never
    // leaks into later rows.
    const auto restore = qScopeGuard([] { qunsetenv("GIT_INDEX_FILE"); });

    const std::optional<TWorkTreePlace> place = FindWorkTreeTop(QFile::encodeName(top).toStdString());
    QVERIFY(place);
    std::vector<std::string> asked;
    for (const QString &path : paths)
        asked.push_back(path.toStdString());
    QCOMPARE(IndexListsAll(*place, asked), listed);
    // A yes agrees with git: it lists nothing untracked there.
    if (listed) {
        // The paths follow "--", so git takes none of them as an option; with no paths git lists
        // the untracked files of the whole tree.
        QStringList arguments = {"ls-files", "--others", "--exclude-standard", "--"};
        arguments += paths;
        const std::optional<QByteArray> untracked = Git(top, arguments);
        QVERIFY(untracked);
        // Empty output means git lists nothing untracked, which is the condition a yes must agree
        // with.
        QCOMPARE(*untracked, QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestIndexedFiles)
#include "tst_indexedfiles.moc"
