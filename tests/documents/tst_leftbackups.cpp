#include "FileBytes.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/recovery/LeftBackups.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/FileReplacement.h"
#include "platform/text/TextBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// A save cut short in the middle of writing a file in place leaves the old content in a backup:
// opening the file says so and offers it back, or removes it.
class tst_LeftBackups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offeredOnOpen_data();
    void offeredOnOpen();
    void notOurs_data();
    void notOurs();

private:
    ProgramFixture program;
};

namespace {

using namespace Qt::StringLiterals;

const QByteArray OldContent = "the whole old content\r\n";
const QByteArray TornContent = "the new cont";

void setAge(const QString &path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(
            QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime))
        qWarning("can't set the time of %s", qPrintable(path));
}

} // namespace

void tst_LeftBackups::init()
{
    program.start();
}

void tst_LeftBackups::cleanup()
{
    program.end();
}

void tst_LeftBackups::offeredOnOpen_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    const int yes = MessageBoxes::Yes;
    const int no = MessageBoxes::No;
    const int cancel = MessageBoxes::Cancel;
    QTest::newRow("beside, restored") << u"beside"_s << u"a.txt.pelwick-backup"_s << yes;
    QTest::newRow("beside, kept") << u"beside"_s << u"a.txt.pelwick-backup"_s << no;
    QTest::newRow("beside, left") << u"beside"_s << u"a.txt.pelwick-backup"_s << cancel;
    QTest::newRow("second, restored") << u"beside"_s << u"a.txt.pelwick-backup-2"_s << yes;
    QTest::newRow("cache, restored") << u"cache"_s << u"a.txt.pelwick-backup"_s << yes;
    QTest::newRow("cache, kept") << u"cache"_s << u"a.txt.pelwick-backup-3"_s << no;
}

void tst_LeftBackups::offeredOnOpen()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    QFETCH(int, answer);
    const QTemporaryDir files;
    const QString path = files.filePath(u"a.txt"_s);
    const QString folder = where == u"cache" ? FileReplacement::backupFolder() : files.path();
    QVERIFY(QDir().mkpath(folder));
    const QString backup = QDir(folder).filePath(name);
    writeFile(backup, OldContent);
    setAge(backup, 60);
    writeFile(path, TornContent);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    program.messageAnswers << answer;
    FileCommands::OpenNamedFile(path);
    QCOMPARE(program.messages.size(), 1);
    const QString prompt = program.messages.first().prompt;
    QVERIFY(prompt.contains(QDir::toNativeSeparators(backup)));
    QVERIFY(prompt.contains(u"cut short"_s));
    QCOMPARE(program.messages.first().buttons, int(MessageBoxes::YesNoCancelExclamation));

    const QString torn = path + u".pelwick-torn"_s;
    const QByteArray shown = program.activeDocument()->Text1->Text().toUtf8();
    if (answer == MessageBoxes::Yes) {
        QCOMPARE(readFile(path), OldContent);
        QCOMPARE(readFile(torn), TornContent);
        QCOMPARE(QFileInfo(torn).permissions(), QFileInfo(path).permissions());
        QVERIFY(!QFileInfo::exists(backup));
        QCOMPARE(shown, "the whole old content\n"_ba);
    } else {
        QCOMPARE(readFile(path), TornContent);
        QVERIFY(!QFileInfo::exists(torn));
        QCOMPARE(QFileInfo::exists(backup), answer == MessageBoxes::Cancel);
        QCOMPARE(shown, TornContent);
    }
    QVERIFY(!program.unexpectedDialog);
}

void tst_LeftBackups::notOurs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("folder");
    QTest::newRow("another file's") << u"b.txt.pelwick-backup"_s << 60 << false;
    QTest::newRow("not a backup's name") << u"a.txt.pelwick-backup-x"_s << 60 << false;
    QTest::newRow("newer than the file") << u"a.txt.pelwick-backup"_s << -60 << false;
    QTest::newRow("a folder") << u"a.txt.pelwick-backup"_s << 60 << true;
}

void tst_LeftBackups::notOurs()
{
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(bool, folder);
    const QTemporaryDir files;
    const QString path = files.filePath(u"a.txt"_s);
    const QString other = files.filePath(name);
    writeFile(path, TornContent);
    if (folder) {
        QVERIFY(QDir().mkpath(other));
    } else {
        writeFile(other, OldContent);
        setAge(other, age);
    }
    QVERIFY(LeftBackups::find(path).isEmpty());
    FileCommands::OpenNamedFile(path);
    QVERIFY(program.messages.isEmpty());
    QVERIFY(QFileInfo::exists(other));
}

QTEST_MAIN(tst_LeftBackups)
#include "tst_leftbackups.moc"
