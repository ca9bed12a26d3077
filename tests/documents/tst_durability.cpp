#include "FileBytes.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// One call of the program, as strace shows it.
struct Call
{
    QString name;
    QString arguments;
    // What it returned: a descriptor, a count, or 0.
    qint64 result = 0;
};

// The calls that succeeded, in order. A call another thread interrupts shows as "unfinished" and
// "resumed" on two lines, which are joined here.
QList<Call> callsIn(const QString &trace)
{
    static const QRegularExpression pid(QStringLiteral("^(?:\\[pid\\s+)?(\\d+)\\]?\\s+"));
    static const QRegularExpression call(QStringLiteral("^(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)"));
    static const QRegularExpression resumed(QStringLiteral("^<\\.\\.\\. \\w+ resumed>\\s*"));
    QHash<QString, QString> unfinished;
    QList<Call> calls;
    for (QString line : trace.split(QLatin1Char('\n'))) {
        QString thread;
        if (const QRegularExpressionMatch match = pid.match(line); match.hasMatch()) {
            thread = match.captured(1);
            line = line.mid(match.capturedLength());
        }
        if (line.endsWith(QLatin1String("<unfinished ...>"))) {
            unfinished.insert(thread, line.chopped(16));
            continue;
        }
        if (const QRegularExpressionMatch match = resumed.match(line); match.hasMatch())
            line = unfinished.take(thread) + line.mid(match.capturedLength());
        const QRegularExpressionMatch match = call.match(line);
        if (match.hasMatch() && match.captured(3).toLongLong() >= 0)
            calls.append({match.captured(1), match.captured(2), match.captured(3).toLongLong()});
    }
    return calls;
}

// The first argument of a call on a descriptor.
qint64 descriptorOf(const Call &call)
{
    return call.arguments.section(QLatin1Char(','), 0, 0).toLongLong();
}

// Whether the call opened something: openat(AT_FDCWD, "name", ...) or open("name", ...).
bool isOpen(const Call &call)
{
    return call.name == QLatin1String("openat") || call.name == QLatin1String("open");
}

// The call's `n`th name in quotes, from 0.
QString quoted(const Call &call, int n)
{
    return call.arguments.section(QLatin1Char('"'), 2 * n + 1, 2 * n + 1);
}

QString openedName(const Call &call)
{
    return quoted(call, 0);
}

// What the descriptor `fd` was last opened as before the call at `before`.
qsizetype openingOf(const QList<Call> &calls, qint64 fd, qsizetype before)
{
    for (qsizetype i = before - 1; i >= 0; --i) {
        if (isOpen(calls.at(i)) && calls.at(i).result == fd)
            return i;
    }
    return -1;
}

bool isFlush(const Call &call)
{
    return call.name == QLatin1String("fsync") || call.name == QLatin1String("fdatasync");
}

bool isRename(const Call &call)
{
    return call.name.startsWith(QLatin1String("rename"));
}

// A save of "new" to `path` by the saving helper, seen through strace.
struct TracedSave
{
    // Why there is no trace to be had here, or "".
    QString unavailable;
    int exitCode = -1;
    // The traced calls that succeeded.
    QList<Call> calls;
};

// `traced` is strace's list of calls to follow.
TracedSave traceSave(const QString &path, const QString &traced)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return {QStringLiteral("strace is not installed (scripts/setup installs it)"), -1, {}};
    const QString trace = path + QStringLiteral(".trace");
    QProcess save;
    save.start(strace,
        {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
            QStringLiteral("trace=") + traced, QStringLiteral(PELWICK_SAVEONCE), path,
            QStringLiteral("new")});
    if (!save.waitForFinished(60000))
        return {{}, -1, {}};
    if (save.exitCode() != 0 && save.readAllStandardError().contains("ptrace"))
        return {QStringLiteral("strace may not trace processes here"), -1, {}};
    const QList<Call> calls = callsIn(QString::fromUtf8(readFile(trace)));
    QFile::remove(trace);
    return {{}, save.exitCode(), calls};
}

} // namespace

// The order in which a save reaches the disk: a power cut at any moment must leave the old file
// or the new one, whole. Seen from outside the program, through strace.
class tst_Durability : public QObject
{
    Q_OBJECT

private slots:
    void theNewFileIsFlushedBeforeTheRenameAndTheFolderAfter();
    void theBackupIsOnDiskBeforeTheFileIsTruncated();
};

void tst_Durability::theNewFileIsFlushedBeforeTheRenameAndTheFolderAfter()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    writeFile(path, "old\n");

    const TracedSave save
        = traceSave(path, QStringLiteral("fsync,fdatasync,rename,renameat,renameat2,linkat"));
    if (!save.unavailable.isEmpty())
        QSKIP(qPrintable(save.unavailable));
    QCOMPARE(save.exitCode, 0);
    QCOMPARE(readFile(path), QByteArray("new\n"));

    const QList<Call> &calls = save.calls;
    qsizetype rename = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (isRename(calls.at(i)))
            rename = i;
    }
    QVERIFY2(rename >= 0, "the save renames its new file over the old one");
    // The new file is flushed before it gets a name in the folder, let alone the old file's.
    QString flushed;
    for (qsizetype i = 0; i < rename; ++i) {
        if (isFlush(calls.at(i)))
            flushed = calls.at(i).arguments;
        if (calls.at(i).name == QLatin1String("linkat")
            && calls.at(i).arguments.contains(QLatin1String("/proc/self/fd/"))) {
            QVERIFY2(
                calls.at(i).arguments.contains(QStringLiteral("\"/proc/self/fd/%1\"").arg(flushed)),
                qPrintable(
                    QStringLiteral("named before it was flushed: ") + calls.at(i).arguments));
        }
    }
    QVERIFY2(!flushed.isEmpty(), "the new file is flushed before the rename");
    bool folderFlushed = false;
    for (qsizetype i = rename + 1; i < calls.size(); ++i)
        folderFlushed = folderFlushed || isFlush(calls.at(i));
    QVERIFY2(folderFlushed, "the folder is flushed after the rename");
}

// A file written in place (here, one with a second hard link) first has its old content copied
// to a backup. The backup's content and its name must both be on disk before the file is
// truncated: after a power cut in between, the file may be empty and the backup is all there is.
void tst_Durability::theBackupIsOnDiskBeforeTheFileIsTruncated()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    // Found again in the trace, where strace shows it as "the old text\n".
    writeFile(path, "the old text\n");
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                 QFile::encodeName(folder.filePath(QStringLiteral("other name.txt"))).constData()),
        0);

    const TracedSave save = traceSave(
        path, QStringLiteral("openat,open,write,close,fsync,fdatasync,ftruncate,linkat,link"));
    if (!save.unavailable.isEmpty())
        QSKIP(qPrintable(save.unavailable));
    QCOMPARE(save.exitCode, 0);
    QCOMPARE(readFile(path), QByteArray("new\n"));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("other name.txt"))), QByteArray("new\n"));

    const QList<Call> &calls = save.calls;
    // The truncation of the file itself, not of some other file the program writes.
    qsizetype truncate = -1;
    for (qsizetype i = 0; i < calls.size() && truncate < 0; ++i) {
        if (calls.at(i).name == QLatin1String("ftruncate")) {
            const qsizetype opened = openingOf(calls, descriptorOf(calls.at(i)), i);
            if (opened >= 0 && openedName(calls.at(opened)) == path)
                truncate = i;
        }
    }
    QVERIFY2(truncate >= 0, "the file is written in place, after a truncation");
    const qint64 file = descriptorOf(calls.at(truncate));

    // The backup: the descriptor the old content went to.
    qsizetype copied = -1;
    for (qsizetype i = 0; i < truncate; ++i) {
        const Call &call = calls.at(i);
        if (call.name == QLatin1String("write") && descriptorOf(call) != file
            && call.arguments.contains(QStringLiteral("\"the old text\\n\"")))
            copied = i;
    }
    QVERIFY2(copied >= 0, "the old content is copied before the file is truncated");
    const qint64 backup = descriptorOf(calls.at(copied));
    // A backup made without a name is linked to one through /proc; one made under a temporary
    // name gets a second name.
    const QString unnamed = QStringLiteral("/proc/self/fd/%1").arg(backup);
    const qsizetype backupOpened = openingOf(calls, backup, copied);
    QVERIFY(backupOpened >= 0);
    const QString temporaryName = openedName(calls.at(backupOpened));

    qsizetype flushed = -1;
    qsizetype named = -1;
    for (qsizetype i = copied + 1; i < truncate; ++i) {
        const Call &call = calls.at(i);
        if (call.name == QLatin1String("close") && descriptorOf(call) == backup)
            break;
        if (isFlush(call) && descriptorOf(call) == backup)
            flushed = i;
        if ((call.name == QLatin1String("linkat") && quoted(call, 0) == unnamed)
            || (call.name == QLatin1String("link") && quoted(call, 0) == temporaryName))
            named = i;
    }
    QVERIFY2(flushed >= 0, "the backup's content is flushed before the file is truncated");
    // Without a name that is on disk too, the flushed content could not be found again.
    QVERIFY2(named >= 0, "the backup is given a name before the file is truncated");
    const QString folderName = QFileInfo(quoted(calls.at(named), 1)).absolutePath();
    bool folderFlushed = false;
    for (qsizetype i = named + 1; i < truncate && !folderFlushed; ++i) {
        if (isFlush(calls.at(i))) {
            const qsizetype opened = openingOf(calls, descriptorOf(calls.at(i)), i);
            folderFlushed = opened >= 0 && openedName(calls.at(opened)) == folderName;
        }
    }
    QVERIFY2(folderFlushed, "the backup's folder is flushed before the file is truncated");
}

QTEST_MAIN(tst_Durability)
#include "tst_durability.moc"
