#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <QRegularExpression>
#include <windows.h>
#endif

// Kills a program that keeps saving two contents in turn over a big file at random moments: every
// time, the file holds one of them whole, byte for byte, or a backup beside it holds the old one,
// and across the kills both are seen. A file with a second hard link is written in place, after a
// backup of its old content.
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

#ifdef Q_OS_WIN
// Wine's ReplaceFileW moves the old file out of the way to a temporary file of its own beside it
// (GetTempFileNameW's "rf" and four hex digits), made empty first; a kill in between leaves it.
// Windows itself replaces the file without one.
bool isWinesReplaceLeftover(const QString &name)
{
    static const bool underWine
        = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    static const QRegularExpression pattern(
        QStringLiteral("^rf[0-9a-f]{4}\\.tmp$"), QRegularExpression::CaseInsensitiveOption);
    return underWine && pattern.match(name).hasMatch();
}
#endif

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

#ifdef Q_OS_UNIX
bool hardLink(const QString &path, const QString &link)
{
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0;
}
#endif

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

    // The moments follow the saver's own pace. After its first pair of saves the file holds the
    // old content while the new one is written, then the new content while the old one is
    // written, each for about half the time the pair took: even kills fall at a random moment of
    // the first half, odd ones of the second, so both contents come up on any machine. Should one
    // still be missing, a few more kills follow.
    int sawOld = 0, sawNew = 0, sawBackup = 0;
    int i = 0;
    for (; i < kills || (i < 4 * kills && (sawOld == 0 || sawNew == 0)); ++i) {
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
        QVERIFY(waitForLine(saver, "ready"));
        QElapsedTimer pair;
        pair.start();
        QVERIFY(waitForLine(saver, "saved"));
        const int half = int(pair.elapsed() / 2) + 1;
        QTest::qSleep((i % 2) * half + QRandomGenerator::global()->bounded(half));
        saver.kill();
        QVERIFY(saver.waitForFinished());

        const QByteArray now = readFile(path);
        if (linked)
            QVERIFY(readFile(link) == now);
        // Anything else left beside the file is a whole copy of one content, and in place it is
        // the backup; nothing goes to the cache while the file's own folder takes new files.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        for (const char *name : {"saved.txt", "link.txt", "new.txt"})
            left.removeOne(QLatin1String(name));
        for (const QString &name : std::as_const(left)) {
            if (linked)
                QVERIFY2(
                    name.startsWith(QStringLiteral("saved.txt.pelwick-backup")), qPrintable(name));
            const QByteArray kept = readFile(folder.filePath(name));
#ifdef Q_OS_WIN
            if (kept != oldBytes && kept != newBytes && isWinesReplaceLeftover(name))
                QSKIP("A kill inside Wine's ReplaceFileW left its own temporary file half made");
#endif
            QVERIFY2(kept == oldBytes || kept == newBytes,
                qPrintable(QStringLiteral("kill %1: %2 is not whole").arg(i).arg(name)));
            QVERIFY(QFile::remove(folder.filePath(name)));
        }
        QVERIFY2(now == oldBytes || now == newBytes || !left.isEmpty(),
            qPrintable(QStringLiteral("kill %1: %2 bytes of neither").arg(i).arg(now.size())));
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (!left.isEmpty())
            ++sawBackup;
        if (now == oldBytes)
            ++sawOld;
        else if (now == newBytes)
            ++sawNew;
    }
    qInfo("%d kills: old content %d times, new content %d times, another whole copy left beside "
          "it %d times",
        i, sawOld, sawNew, sawBackup);
    QVERIFY2(sawOld > 0 && sawNew > 0, "the kills did not see both the old and the new content");
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
