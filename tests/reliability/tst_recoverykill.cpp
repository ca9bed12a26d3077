#include "TypingScript.h"

#include "documents/recovery/RecoveryJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>

// Kills a program that types into a short note, a big file (20 MB, or 150 MiB) and an untitled
// document at random moments, many times, and under a PID namespace, where every start is
// process 1: each next start recovers every document with exactly the text it had after some
// keystroke, never a mixture, and no keystroke older than the bound is missing.
//
// The bound: each change is handed to the system at the next turn of the event loop, so a key
// reported 50 ms before the kill is always in the journal.
class tst_RecoveryKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWhileTypingRecoversWhatWasTyped_data();
    void killedWhileTypingRecoversWhatWasTyped();
    void runningFramesJournalsAreLeftAlone();

private:
    // Makes the big file `name` of `size` bytes once, and gives its text.
    QString bigFile(const QString &name, qint64 size);
    QTemporaryDir m_folder;
    std::array<QString, 3> m_initial;
    QString m_bigName;
};

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 BoundMs = 50;
// The order is shared with the typist: the index is the number it prints for a document and the
// offset it adds to the seed. The name also ends the recovered file's name.
const std::array<QString, 3> Names {
    QStringLiteral("note.txt"), QStringLiteral("big.txt"), QStringLiteral("untitled")};

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

struct Progress
{
    // For each document, (time received, strokes so far).
    std::array<QList<QPair<qint64, int>>, 3> strokes;
    // Zero until a document's first line arrives, so a document without strokes replays just one.
    std::array<int, 3> last {};
};

// Takes whole lines only, so a line cut short by the kill stays unread. The time noted is the
// arrival, never earlier than the keystroke, so a slow pipe can only make fewer strokes required.
void readProgress(QProcess &process, Progress &progress, const QElapsedTimer &clock)
{
    while (process.canReadLine()) {
        const QList<QByteArray> parts = process.readLine().trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        const int which = parts[0].toInt();
        const int count = parts[1].toInt();
        progress.strokes[which].append({clock.elapsed(), count});
        progress.last[which] = count;
    }
}

// Both runs must share one cache folder, or the second would not find the journals of the first;
// it also keeps the user's own cache and settings out of the test.
QProcessEnvironment environmentIn(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// A missing file and an empty one both give empty bytes, so callers that must tell them apart
// check for existence first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_RecoveryKill::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile note(m_folder.filePath(Names[0]));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("A short note\r\n");
    note.close();
    m_initial[0] = QStringLiteral("A short note\n");
    m_initial[1] = bigFile(Names[1], 4 * 1024 * 1024);
}

QString tst_RecoveryKill::bigFile(const QString &name, qint64 size)
{
    const QString key = name + QLatin1Char('/') + QString::number(size);
    if (key == m_bigName)
        return m_initial[1];
    const QByteArray line = QByteArray(77, 'b') + " \r\n";
    QByteArray big;
    big.reserve(size + line.size());
    while (big.size() < size)
        big += line;
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(big) != big.size())
        return {};
    file.close();
    big.replace("\r\n", "\n");
    m_bigName = key;
    return QString::fromLatin1(big);
}

void tst_RecoveryKill::killedWhileTypingRecoversWhatWasTyped_data()
{
    QTest::addColumn<QString>("big");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("typeMs");
    QTest::addColumn<bool>("namespaced");
    const int kills = envInt("PELWICK_RECOVERY_KILLS", 8);
    QTest::newRow("note, 20 MB, untitled")
        << u"big.txt"_s << qint64(20 * 1000 * 1000) << kills << 6000 << false;
    // Heavy: a few kills, and short typing, so the check's replays of 150 MiB stay quick.
    QTest::newRow("150 MiB") << u"huge.txt"_s << qint64(150 * 1024 * 1024)
                             << envInt("PELWICK_RECOVERY_HEAVY_KILLS", 2) << 1500 << false;
    QTest::newRow("PID namespace")
        << u"big.txt"_s << qint64(20 * 1000 * 1000) << std::max(1, kills / 3) << 3000 << true;
}

void tst_RecoveryKill::killedWhileTypingRecoversWhatWasTyped()
{
    QFETCH(QString, big);
    QFETCH(qint64, size);
    QFETCH(int, kills);
    QFETCH(int, typeMs);
    QFETCH(bool, namespaced);
#ifdef Q_OS_LINUX
    if (namespaced
        && QProcess::execute(u"unshare"_s,
               {u"--pid"_s, u"--fork"_s, u"--kill-child"_s, u"--mount-proc"_s, u"true"_s})
            != 0)
        QSKIP("PID namespaces can't be made here (unshare needs root or user namespaces)");
#else
    if (namespaced)
        QSKIP("PID namespaces are Linux's");
#endif
    m_initial[1] = bigFile(big, size);
    QVERIFY(!m_initial[1].isEmpty());
    const std::array<QString, 3> names {Names[0], big, Names[2]};
    // Each start in a namespace of its own is process 1 there, as the one that died was, with
    // the namespace's own /proc, as a sandbox gives it: a lock that names a process by its id
    // then names a live process, the start itself.
    const auto start = [namespaced](QProcess &process, const QStringList &arguments) {
        if (namespaced)
            process.start(u"unshare"_s,
                QStringList {u"--pid"_s, u"--fork"_s, u"--kill-child"_s, u"--mount-proc"_s,
                    QStringLiteral(PELWICK_TYPIST)}
                    + arguments);
        else
            process.start(QStringLiteral(PELWICK_TYPIST), arguments);
    };
    QRandomGenerator random(envInt("PELWICK_RECOVERY_SEED", 19));
    for (int round = 0; round < kills; ++round) {
        const quint32 seed = 100 * quint32(round + 1);
        QProcess typist;
        typist.setProcessEnvironment(environmentIn(m_folder.path()));
        typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start(typist, {QStringLiteral("type"), m_folder.path(), QString::number(seed), big});
        QVERIFY(typist.waitForStarted());
        QVERIFY(typist.waitForReadyRead(120000));
        QCOMPARE(typist.readLine().trimmed(), QByteArray("ready"));

        QElapsedTimer clock;
        clock.start();
        const qint64 killAt = 500 + random.bounded(typeMs);
        Progress progress;
        while (clock.elapsed() < killAt) {
            typist.waitForReadyRead(10);
            readProgress(typist, progress, clock);
        }
        const qint64 killed = clock.elapsed();
        typist.kill();
        QVERIFY(typist.waitForFinished());
        readProgress(typist, progress, clock);

        QProcess recovery;
        recovery.setProcessEnvironment(environmentIn(m_folder.path()));
        recovery.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start(recovery, {QStringLiteral("recover"), m_folder.path(), QStringLiteral("0")});
        QVERIFY(recovery.waitForFinished(180000));
        QCOMPARE(recovery.exitCode(), 0);

        for (int which = 0; which < 3; ++which) {
            int mustHave = 0;
            for (const auto &[at, count] : std::as_const(progress.strokes[which])) {
                if (at <= killed - BoundMs)
                    mustHave = count;
            }
            const QString recoveredPath
                = m_folder.filePath(QStringLiteral("recovered-") + names[which]);
            const bool recoveredAny = QFile::exists(recoveredPath);
            const QString recovered = QString::fromUtf8(readAll(recoveredPath));
            QFile::remove(recoveredPath);
            QRandomGenerator script(seed + quint32(which));
            QString text = m_initial[which];
            // The caret starts where a file opens, at the start.
            int caret = 0;
            int found = recoveredAny ? -1 : 0;
            // The last stroke that leaves that text: a stroke that changes nothing (Backspace at
            // the start) leaves the same text as the one before it.
            for (int count = 0; count <= progress.last[which] + 1 && recoveredAny; ++count) {
                if (count > 0)
                    TypingScript::apply(TypingScript::next(script), text, caret);
                if (count > 0 && text == recovered)
                    found = count;
            }
            QVERIFY2(found >= 0,
                qPrintable(QStringLiteral("round %1: %2 recovered text that was never typed")
                               .arg(round)
                               .arg(names[which])));
            qInfo("round %d, %s: %d of %d strokes recovered, %d required", round,
                qPrintable(names[which]), found, progress.last[which], mustHave);
            QVERIFY2(found >= mustHave,
                qPrintable(QStringLiteral("round %1: %2 recovered %3 strokes, %4 were typed more "
                                          "than %5 ms before the kill")
                               .arg(round)
                               .arg(names[which])
                               .arg(found)
                               .arg(mustHave)
                               .arg(BoundMs)));
        }
        QVERIFY(QDir(m_folder.filePath(QStringLiteral("cache/pelwick/recovery")))
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
}

// A second frame started while the typist runs finds nothing to recover: the typist's journals
// are its own until it is gone.
void tst_RecoveryKill::runningFramesJournalsAreLeftAlone()
{
    QProcess typist;
    typist.setProcessEnvironment(environmentIn(m_folder.path()));
    typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    typist.start(QStringLiteral(PELWICK_TYPIST), {QStringLiteral("type"), m_folder.path(), u"5"_s});
    QVERIFY(typist.waitForStarted());
    QVERIFY(typist.waitForReadyRead(60000));
    QCOMPARE(typist.readLine().trimmed(), QByteArray("ready"));
    // Long enough for every document's journal to be on disk.
    QTest::qWait(1000);

    auto recoverBeside = [this] {
        QProcess recovery;
        recovery.setProcessEnvironment(environmentIn(m_folder.path()));
        recovery.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recovery.start(QStringLiteral(PELWICK_TYPIST),
            {QStringLiteral("recover"), m_folder.path(), QStringLiteral("0")});
        return recovery.waitForFinished(120000) && recovery.exitCode() == 0;
    };
    QVERIFY(recoverBeside());
    for (const QString &name : Names)
        QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("recovered-") + name)));

    typist.kill();
    QVERIFY(typist.waitForFinished());
    QVERIFY(recoverBeside());
    for (const QString &name : Names) {
        const QString recovered = m_folder.filePath(QStringLiteral("recovered-") + name);
        QVERIFY2(QFile::exists(recovered), qPrintable(name));
        QFile::remove(recovered);
    }
}

QTEST_MAIN(tst_RecoveryKill)
#include "tst_recoverykill.moc"
