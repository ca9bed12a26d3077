#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Kills a program that keeps saving two contents in turn over a big file at random moments: every
// time, the file holds one of them whole, byte for byte, and across the kills both are seen.
class tst_CrashSafety : public QObject
{
    Q_OBJECT

private slots:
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

// Reads the output of `process` until it has written the line `line`.
bool waitForLine(QProcess &process, const QByteArray &line)
{
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line)
                return true;
        }
        if (!process.waitForReadyRead(60000))
            return false;
    }
}

} // namespace

void tst_CrashSafety::killedWhileSavingLeavesOldOrNew()
{
    const int kills = envInt("PELWICK_CRASH_KILLS", 10);
    const qint64 size = qint64(envInt("PELWICK_CRASH_MB", 4)) << 20;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.txt"));
    const QString newPath = folder.filePath(QStringLiteral("new.txt"));
    const QByteArray oldBytes = content('o', size);
    const QByteArray newBytes = content('n', size);
    QFile newFile(newPath);
    QVERIFY(newFile.open(QIODevice::WriteOnly));
    newFile.write(newBytes);
    newFile.close();

    // The moments follow the saver's own pace. After its first pair of saves the file holds the
    // old content while the new one is written, then the new content while the old one is
    // written, each for about half the time the pair took: even kills fall at a random moment of
    // the first half, odd ones of the second, so both contents come up on any machine. Should one
    // still be missing, a few more kills follow.
    int sawOld = 0, sawNew = 0;
    int i = 0;
    for (; i < kills || (i < 4 * kills && (sawOld == 0 || sawNew == 0)); ++i) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(oldBytes);
        file.close();

        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(PELWICK_SAVER), {path, newPath});
        QVERIFY(saver.waitForStarted());
        QVERIFY(waitForLine(saver, "ready"));
        QElapsedTimer pair;
        pair.start();
        QVERIFY(waitForLine(saver, "saved"));
        const int half = int(pair.elapsed() / 2) + 1;
        QTest::qSleep((i % 2) * half + QRandomGenerator::global()->bounded(half));
        saver.kill();
        QVERIFY(saver.waitForFinished());

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        file.close();
        QVERIFY2(now == oldBytes || now == newBytes,
            qPrintable(QStringLiteral("kill %1: %2 bytes of neither").arg(i).arg(now.size())));
        (now == oldBytes ? sawOld : sawNew)++;
    }
    qInfo("%d kills: old content %d times, new content %d times", i, sawOld, sawNew);
    QVERIFY2(sawOld > 0 && sawNew > 0, "the kills did not see both the old and the new content");
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
