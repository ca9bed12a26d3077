#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Kills a program that keeps saving two contents in turn over a big file at random moments: every
// time, the file holds one of them whole, byte for byte.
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

    int sawOld = 0, sawNew = 0;
    for (int i = 0; i < kills; ++i) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(oldBytes);
        file.close();

        QProcess saver;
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
        QVERIFY2(now == oldBytes || now == newBytes,
            qPrintable(QStringLiteral("kill %1: %2 bytes of neither").arg(i).arg(now.size())));
        (now == oldBytes ? sawOld : sawNew)++;
    }
    qInfo("%d kills: old content %d times, new content %d times", kills, sawOld, sawNew);
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
