// The top of the work tree that --diff finds without running git: where
// it answers, the answer is git's own (rev-parse in the same folder);
// where git's variables, the repository's configuration or its own folder
// could make git answer otherwise, it leaves the question to git.
#include "worktreetop.h"

#include "gitsupport.h"
#include "tempdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

// One repository with a linked work tree is built once and shared by all rows; each row changes
// the environment or the repository's configuration and undoes the change when it ends.
class TestWorkTreeTop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void asGitFindsIt_data();
    void asGitFindsIt();

private:
    QString FRoot; // a repository "repo", with a linked work tree "linked"
};

void TestWorkTreeTop::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    // The path is made canonical because git's --show-toplevel prints a resolved path and the test
    // compares the two byte for byte.
    FRoot = QFileInfo(TestTempDir()).canonicalFilePath();
    const QString repo = FRoot + QStringLiteral("/repo");
    QVERIFY(QDir().mkpath(repo + QStringLiteral("/a/b")));
    QVERIFY(Git(repo, {"init", "-q"}).has_value());
    WriteTestFile(repo + QStringLiteral("/a/b/file.txt"), "text\n");
    QVERIFY(Git(repo, {"add", "-A"}).has_value());
    QVERIFY(Git(repo, {"-c", "user.name=t", "-c", "user.email=t@example.org", "commit", "-q", "-m", "one"}).has_value());
    QVERIFY(Git(repo, {"worktree", "add", "-q", "../linked"}).has_value());
    // A linked work tree has a .git file rather than a folder, so that row covers the file case.
    QVERIFY(QFileInfo(FRoot + QStringLiteral("/linked/.git")).isFile());
}

void TestWorkTreeTop::asGitFindsIt_data()
{
    QTest::addColumn<QString>("folder");    // below the test's folder
    QTest::addColumn<QByteArray>("setting"); // NAME=VALUE set for the run; or "config:KEY=VALUE" for the repository
    QTest::addColumn<bool>("found");
    QTest::newRow("the top") << "repo" << QByteArray() << true;
    QTest::newRow("a subfolder") << "repo/a/b" << QByteArray() << true;
    QTest::newRow("a linked work tree's subfolder") << "linked/a" << QByteArray() << true;
    QTest::newRow("GIT_DIR set") << "repo/a" << QByteArray("GIT_DIR=.") << false;
    QTest::newRow("GIT_WORK_TREE set") << "repo/a" << QByteArray("GIT_WORK_TREE=/") << false;
    QTest::newRow("GIT_CEILING_DIRECTORIES set") << "repo/a/b" << QByteArray("GIT_CEILING_DIRECTORIES=/x") << false;
    QTest::newRow("a variable that moves nothing") << "repo/a" << QByteArray("GIT_SSL_CAINFO=/x") << true;
    QTest::newRow("core.worktree configured") << "repo/a" << QByteArray("config:core.worktree=/") << false;
    QTest::newRow("core.bare configured") << "repo" << QByteArray("config:core.bare=true") << false;
    QTest::newRow("another file included") << "repo" << QByteArray("config:include.path=other") << false;
    QTest::newRow("in the repository's own folder") << "repo/.git/refs" << QByteArray() << false;
    // "." is the test folder itself, which lies outside both work trees.
    QTest::newRow("in no repository") << "." << QByteArray() << false;
}

void TestWorkTreeTop::asGitFindsIt()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, setting);
    QFETCH(bool, found);
    const QString path = QDir::cleanPath(FRoot + '/' + folder);
    const QString repo = FRoot + QStringLiteral("/repo");
    // For example, "config:core.bare=true" has '=' at index 16, so the name is mid(7, 9),
    // "core.bare", and the value is "true". For "GIT_DIR=." the name is left(7), "GIT_DIR". An
    // empty setting is never applied.
    const int equals = int(setting.indexOf('='));
    const bool config = setting.startsWith("config:");
    const QByteArray name = config ? setting.mid(7, equals - 7) : setting.left(equals);
    const QByteArray value = setting.mid(equals + 1);
    if (config)
        QVERIFY(Git(repo, {"config", QString::fromUtf8(name), QString::fromUtf8(value)}).has_value());
    else if (!setting.isEmpty())
        qputenv(name.constData(), value);
    // Every row shares the repository, so the configured key is unset or the variable removed when
    // the row ends, even after a failed check.
    const auto restore = qScopeGuard([&] {
        if (config)
            Git(repo, {"config", "--unset", QString::fromUtf8(name)});
        else if (!setting.isEmpty())
            qunsetenv(name.constData());
    });

    const std::optional<TWorkTreePlace> place = FindWorkTreeTop(QFile::encodeName(path).toStdString());
    // Only whether an answer exists is compared here; its content is then checked against git.
    QCOMPARE(place.has_value(), found);
    if (!place)
        return;
    // git prints the top and then the prefix, each on its own line. The prefix is empty at the top
    // and ends with '/' below it, as in "a/b/".
    const std::optional<QByteArray> git = Git(path, {"rev-parse", "--show-toplevel", "--show-prefix"});
    QVERIFY(git.has_value());
    // The found top and prefix are joined the same way, so they must match git's output exactly.
    QCOMPARE(QByteArray::fromStdString(place->Top + '\n' + place->Prefix + '\n'), *git);
}

QTEST_GUILESS_MAIN(TestWorkTreeTop)
#include "tst_worktreetop.moc"
