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

// Kills a program that types into a short note, a 4 MB file and an untitled document at random
// moments, many times: each next start recovers every document with exactly the text it had
// after some keystroke, never a mixture, and no keystroke older than the bound is missing.
//
// The bound: a change is journaled at most RecoveryJournal::LongestWaitMs (2 s) after it was made,
// plus the time one write takes; the check allows one second more for a busy machine.
class tst_RecoveryKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWhileTypingRecoversWhatWasTyped();
    void runningFramesJournalsAreLeftAlone();

private:
    QTemporaryDir m_folder;
    std::array<QString, 3> m_initial;
};

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 BoundMs = 50;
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
    std::array<int, 3> last {};
};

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

QProcessEnvironment environmentIn(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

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
    QByteArray big;
    const QByteArray line = QByteArray(77, 'b') + " \r\n";
    while (big.size() < 4 * 1024 * 1024)
        big += line;
    QFile bigFile(m_folder.filePath(Names[1]));
    QVERIFY(bigFile.open(QIODevice::WriteOnly));
    bigFile.write(big);
    bigFile.close();
    big.replace("\r\n", "\n");
    m_initial[1] = QString::fromLatin1(big);
}

void tst_RecoveryKill::killedWhileTypingRecoversWhatWasTyped()
{
    const int kills = envInt("PELWICK_RECOVERY_KILLS", 12);
    QRandomGenerator random(envInt("PELWICK_RECOVERY_SEED", 19));
    for (int round = 0; round < kills; ++round) {
        const quint32 seed = 100 * quint32(round + 1);
        QProcess typist;
        typist.setProcessEnvironment(environmentIn(m_folder.path()));
        typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        typist.start(QStringLiteral(PELWICK_TYPIST),
            {QStringLiteral("type"), m_folder.path(), QString::number(seed)});
        QVERIFY(typist.waitForStarted());
        QVERIFY(typist.waitForReadyRead(60000));
        QCOMPARE(typist.readLine().trimmed(), QByteArray("ready"));

        QElapsedTimer clock;
        clock.start();
        const qint64 killAt = 1500 + random.bounded(6000);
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
        recovery.start(QStringLiteral(PELWICK_TYPIST),
            {QStringLiteral("recover"), m_folder.path(), QStringLiteral("0")});
        QVERIFY(recovery.waitForFinished(120000));
        QCOMPARE(recovery.exitCode(), 0);

        for (int which = 0; which < 3; ++which) {
            int mustHave = 0;
            for (const auto &[at, count] : std::as_const(progress.strokes[which])) {
                if (at <= killed - BoundMs)
                    mustHave = count;
            }
            const QString recoveredPath
                = m_folder.filePath(QStringLiteral("recovered-") + Names[which]);
            const bool recoveredAny = QFile::exists(recoveredPath);
            const QString recovered = QString::fromUtf8(readAll(recoveredPath));
            QFile::remove(recoveredPath);
            QRandomGenerator script(seed + quint32(which));
            QString text = m_initial[which];
            // The caret starts where a file opens, at the start.
            int caret = 0;
            int found = recoveredAny ? -1 : 0;
            for (int count = 0; count <= progress.last[which] + 1 && recoveredAny; ++count) {
                if (count > 0)
                    TypingScript::apply(TypingScript::next(script), text, caret);
                if (count > 0 && text == recovered) {
                    found = count;
                    break;
                }
            }
            QVERIFY2(found >= 0,
                qPrintable(QStringLiteral("round %1: %2 recovered text that was never typed")
                               .arg(round)
                               .arg(Names[which])));
            qInfo("round %d, %s: %d of %d strokes recovered, %d required", round,
                qPrintable(Names[which]), found, progress.last[which], mustHave);
            QVERIFY2(found >= mustHave,
                qPrintable(QStringLiteral("round %1: %2 recovered %3 strokes, %4 were typed more "
                                          "than %5 ms before the kill")
                               .arg(round)
                               .arg(Names[which])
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
