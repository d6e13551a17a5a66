/*
 * Starts the program in a throwaway home and, for each of three termination signals, checks that
 * it ends cleanly, that its browser's process group ends, and that its browser folders are
 * removed. The helpers read /proc/<pid>/stat and take the fields after the last ')', so the
 * process name cannot shift them: field 0 is the state, 1 the parent and 2 the group. The test
 * waits until a browser child, a "launched" log line and at least two folders exist before it
 * signals.
 */
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace QMApplicationTest {

namespace {

// The processes whose parent is `parent`.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = TestUtil::readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        // "pid (name) state ppid ...": the name may hold anything.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // A stat too short to hold a parent field is skipped rather than indexed.
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children.append(entry.toLongLong());
    }
    return children;
}

// Whether any process of the group is left (a zombie counts as gone).
bool groupLives(qint64 group)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = TestUtil::readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // Field 0 is the state letter; "Z" means a zombie, whose folders and resources are already
        // released.
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z")
            return true;
    }
    return false;
}

// The program's browser folders: its profile under the cache, its
// temporary and downloads folders under the temporary folders.
QStringList foldersOf(qint64 pid, const QString &cache, const QString &temporary)
{
    QStringList found;
    const auto look = [&](const QString &root, const QString &pattern) {
        for (const QString &name : QDir(root).entryList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot))
            found.append(root + u'/' + name);
    };
    look(cache + QStringLiteral("/Quillmark"), QStringLiteral("browser-%1-*").arg(pid));
    // The program's temporary folders are searched for under TMPDIR and under both system
    // temporary roots, so one made in any of them is found.
    for (const QString &root : {temporary, QStringLiteral("/tmp"), QStringLiteral("/dev/shm")}) {
        look(root, QStringLiteral("quillmark-browser-%1-*").arg(pid));
        look(root, QStringLiteral("quillmark-downloads-%1-*").arg(pid));
    }
    found.removeDuplicates();
    return found;
}

} // namespace

// A termination signal ends the program as Quit does: the browser ends and
// its folders go with it (#100).
TEST(QMApplication, ATerminationSignalEndsTheBrowserAndRemovesItsFolders)
{
    // An empty QUILLMARK_BINARY means there is no program to start.
    if (QStringLiteral(QUILLMARK_BINARY).isEmpty())
        GTEST_SKIP() << "the sanitizer build has no program to start";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Each signal gets a fresh home, so no folder or log from an earlier run is counted.
        QTemporaryDir home;
        const QString cache = home.filePath(QStringLiteral("cache"));
        const QString temporary = home.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        env.insert(QStringLiteral("TMPDIR"), temporary);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString log = home.filePath(QStringLiteral("state/Quillmark/Quillmark.log"));

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMARK_BINARY), {});
        // A loaded machine may take long to start a program this size.
        ASSERT_TRUE(program.waitForStarted(120000)) << program.errorString().toStdString();
        const qint64 pid = program.processId();
        qint64 browser = 0;
        const bool running = TestUtil::waitUntil(
            [&] {
                if (!browser) {
                    // The browser is the child whose executable path contains "chromium"; once
                    // found, it is not searched for again.
                    for (const qint64 child : childrenOf(pid)) {
                        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(child)).contains(u"chromium"))
                            browser = child;
                    }
                }
                // Two folders are enough here, for example the profile and one temporary folder.
                return browser && TestUtil::readFile(log).contains("launched")
                    && foldersOf(pid, cache, temporary).size() >= 2;
            },
            60000);
        // Taken before the signal, so a failure can list what existed then.
        const QStringList folders = foldersOf(pid, cache, temporary);
        // A program that never got ready is killed here, so it does not outlive the failed
        // assertion.
        if (!running) {
            program.kill();
            program.waitForFinished(5000);
        }
        ASSERT_TRUE(running) << folders.join(u' ').toStdString() << TestUtil::readFile(log).toStdString();

        ::kill(pid_t(pid), signal);
        EXPECT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // The browser's group is its own, named after it.
        EXPECT_TRUE(TestUtil::waitUntil([&] { return !groupLives(browser); }, 10000));
        EXPECT_EQ(foldersOf(pid, cache, temporary), QStringList()) << "before: " << folders.join(u' ').toStdString();
        // Folders outside the temporary home are removed by hand, so a failure does not carry over
        // into the next signal's run.
        for (const QString &left : foldersOf(pid, cache, temporary))
            QDir(left).removeRecursively();
        // A program still running after a failed wait is killed before its home is removed.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
}

} // namespace QMApplicationTest
