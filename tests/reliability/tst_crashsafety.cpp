#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Kills a program that keeps saving two contents in turn over a big file at random moments: every
// time, the file holds one of them whole, byte for byte, or a backup beside it does. A file with
// a second hard link is written in place, after a backup of its old content.
class tst_CrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesOldOrNew_data();
    void killedWhileSavingLeavesOldOrNew();
};

namespace {

QByteArray content(char letter, qint64 size)
{
    QByteArray line(79, letter);
    line += "\r\n";
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += line;
    return bytes;
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

#ifdef Q_OS_UNIX
bool hardLink(const QString &path, const QString &link)
{
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0;
}
#endif

} // namespace

void tst_CrashSafety::killedWhileSavingLeavesOldOrNew_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("kills");
    const int kills = envInt("PELWICK_CRASH_KILLS", 10);
    QTest::newRow("replaced") << false << kills;
#ifdef Q_OS_UNIX
    QTest::newRow("in place") << true << std::max(kills, 50);
#endif
}

void tst_CrashSafety::killedWhileSavingLeavesOldOrNew()
{
    QFETCH(bool, linked);
    QFETCH(int, kills);
    const qint64 size = qint64(envInt("PELWICK_CRASH_MB", 4)) << 20;
    QTemporaryDir folder, cache;
    const QString path = folder.filePath(QStringLiteral("saved.txt"));
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    const QString newPath = folder.filePath(QStringLiteral("new.txt"));
    const QByteArray oldBytes = content('o', size);
    const QByteArray newBytes = content('n', size);
    QFile newFile(newPath);
    QVERIFY(newFile.open(QIODevice::WriteOnly));
    newFile.write(newBytes);
    newFile.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());

    int sawOld = 0, sawNew = 0, sawCopy = 0;
    for (int i = 0; i < kills; ++i) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(oldBytes);
        file.close();
#ifdef Q_OS_UNIX
        if (linked && i == 0)
            QVERIFY(hardLink(path, link));
#endif

        QProcess saver;
        saver.setProcessEnvironment(environment);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(PELWICK_SAVER), {path, newPath});
        QVERIFY(saver.waitForStarted());
        QVERIFY(saver.waitForReadyRead(60000));
        QTest::qSleep(QRandomGenerator::global()->bounded(int(size >> 14) + 50));
        saver.kill();
        QVERIFY(saver.waitForFinished());

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        file.close();
        // Anything else left beside the file must be a whole copy of one content, and in place
        // it must be the backup.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("saved.txt"));
        left.removeOne(QStringLiteral("new.txt"));
        left.removeOne(QStringLiteral("link.txt"));
        bool backupWhole = false;
        for (const QString &name : std::as_const(left)) {
            if (linked)
                QVERIFY2(
                    name.startsWith(QStringLiteral("saved.txt.pelwick-backup")), qPrintable(name));
            QFile extra(folder.filePath(name));
            QVERIFY(extra.open(QIODevice::ReadOnly));
            const QByteArray kept = extra.readAll();
            QVERIFY2(kept == oldBytes || kept == newBytes,
                qPrintable(QStringLiteral("kill %1: %2 is not whole").arg(i).arg(name)));
            backupWhole = true;
            QVERIFY(extra.remove());
        }
        if (linked) {
            QFile other(link);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QVERIFY(other.readAll() == now);
        }
        QVERIFY2(now == oldBytes || now == newBytes || backupWhole,
            qPrintable(QStringLiteral("kill %1: %2 bytes of neither").arg(i).arg(now.size())));
        if (backupWhole)
            ++sawCopy;
        if (now == oldBytes || now == newBytes)
            (now == oldBytes ? sawOld : sawNew)++;
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    qInfo("%d kills: old content %d times, new content %d times, another whole copy left beside it "
          "%d times",
        kills, sawOld, sawNew, sawCopy);
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
