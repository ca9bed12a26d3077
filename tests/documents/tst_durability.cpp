#include "FileBytes.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One call that puts bytes or names on disk, as strace shows it.
struct Call
{
    QString name;
    QString arguments;
};

QList<Call> callsIn(const QString &trace)
{
    static const QRegularExpression line(
        QStringLiteral("^(?:\\[pid\\s+\\d+\\]\\s+|\\d+\\s+)?(\\w+)\\((.*)\\)\\s+=\\s+0"),
        QRegularExpression::MultilineOption);
    QList<Call> calls;
    for (const QRegularExpressionMatch &match : line.globalMatch(trace))
        calls.append({match.captured(1), match.captured(2)});
    return calls;
}

bool isFlush(const Call &call)
{
    return call.name == QLatin1String("fsync") || call.name == QLatin1String("fdatasync");
}

bool isRename(const Call &call)
{
    return call.name.startsWith(QLatin1String("rename"));
}

} // namespace

// The order in which a save reaches the disk: a power cut at any moment must leave the old file
// or the new one, whole. Seen from outside the program, through strace.
class tst_Durability : public QObject
{
    Q_OBJECT

private slots:
    void theNewFileIsFlushedBeforeTheRenameAndTheFolderAfter();
};

void tst_Durability::theNewFileIsFlushedBeforeTheRenameAndTheFolderAfter()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed (scripts/setup installs it)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    const QString trace = folder.filePath(QStringLiteral("trace"));
    writeFile(path, "old\n");

    QProcess save;
    save.start(strace,
        {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
            QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2,linkat"),
            QStringLiteral(PELWICK_SAVEONCE), path, QStringLiteral("new")});
    QVERIFY(save.waitForFinished(60000));
    if (save.exitCode() != 0 && save.readAllStandardError().contains("ptrace"))
        QSKIP("strace may not trace processes here");
    QCOMPARE(save.exitCode(), 0);
    QCOMPARE(readFile(path), QByteArray("new\n"));

    const QList<Call> calls = callsIn(QString::fromUtf8(readFile(trace)));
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

QTEST_MAIN(tst_Durability)
#include "tst_durability.moc"
