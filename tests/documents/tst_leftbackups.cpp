#include "FileBytes.h"
#include "ProgramFixture.h"
#include "SecondUser.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/recovery/LeftBackups.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/FileReplacement.h"
#include "platform/text/TextBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef PELWICK_TORNSAVE
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

// A save cut short in the middle of writing a file in place leaves the old content in a backup:
// opening the file says so and offers it back, or removes it. Only a backup that such a save of
// this very file left is offered, and only until a save of the file finishes. The saves cut short
// are real ones, killed (Linux, where a file with a second hard link is written in place).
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
    void notTheFilesOwn_data();
    void notTheFilesOwn();
    void staleOnceSaved_data();
    void staleOnceSaved();
    void staleOnceRecoveredAndSaved();
    void tornCopyIsTheFileOwners();

private:
    ProgramFixture program;
};

namespace {

using namespace Qt::StringLiterals;

// The CRLF tells bytes from text: a restored file must hold "\r\n" again, while the text box shows
// "\n" alone.
const QByteArray OldContent = "the whole old content\r\n";
const QByteArray TornContent = "the new cont";

// A positive age lies in the past and a negative one in the future, so -60 dates the file a minute
// ahead. ReadWrite opens it without emptying it. A failure only warns, and the test goes on with
// the time the file has.
void setAge(const QString &path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(
            QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime))
        qWarning("can't set the time of %s", qPrintable(path));
}

// Saves `path` with `text` in another process that is killed halfway through the writing.
bool tearSave(const QString &path, const QByteArray &text)
{
#ifdef PELWICK_TORNSAVE
    QProcess saver;
    saver.start(QStringLiteral(PELWICK_TORNSAVE), {path, QString::fromUtf8(text)});
    return saver.waitForFinished(60000) && saver.exitStatus() == QProcess::CrashExit;
#else
    Q_UNUSED(path)
    Q_UNUSED(text)
    return false;
#endif
}

// A file holding `OldContent` torn by a save of `TornContent` twice over, with a second hard
// link `link` so that it is written in place, after a backup.
bool tornFile(const QString &path, const QString &link)
{
#ifdef PELWICK_TORNSAVE
    if (!QFileInfo::exists(path))
        writeFile(path, OldContent);
    if (!QFileInfo::exists(link) && ::link(qPrintable(path), qPrintable(link)) != 0)
        return false;
    return tearSave(path, TornContent + TornContent) && readFile(path) == TornContent;
#else
    Q_UNUSED(path)
    Q_UNUSED(link)
    return false;
#endif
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
    // The numbered names stand alone in their folder, so a backup must be found without an
    // unnumbered one beside it.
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
    writeFile(path, OldContent);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Someone else's file under the first backup's name takes the save's backup to the second.
    const QString planted = files.filePath(u"a.txt.pelwick-backup"_s);
    if (name.endsWith(u"-2"_s)) {
        writeFile(planted, "not the file's\n");
        setAge(planted, 60);
    }
    if (!tornFile(path, files.filePath(u"link.txt"_s)))
        QSKIP("a save can't be killed halfway here (Linux only)");
    const QString folder = where == u"cache" ? FileReplacement::backupFolder() : files.path();
    const QString backup = QDir(folder).filePath(name);
    if (where == u"cache") {
        // Where a save puts it when the file's folder takes no new file.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::rename(planted, backup));
    }
    QCOMPARE(readFile(backup), OldContent);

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
    if (name.endsWith(u"-2"_s))
        QCOMPARE(readFile(planted), "not the file's\n"_ba);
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
        // The folder has the right name for a backup, so its kind alone must rule it out. Its age
        // is not set.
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

void tst_LeftBackups::notTheFilesOwn_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("planted by another user, in a shared folder") << u"planted"_s;
    QTest::newRow("another user's, with the file's mark") << u"forged"_s;
    QTest::newRow("its mode changed") << u"mode"_s;
    QTest::newRow("the file replaced since") << u"replaced"_s;
    QTest::newRow("another file's backup, renamed") << u"renamed"_s;
    QTest::newRow("the file itself, linked") << u"linked"_s;
}

// Files under a backup's name that a save of this very file did not leave, as it leaves them,
// are never offered, whatever their age; the file stays as it is.
void tst_LeftBackups::notTheFilesOwn()
{
#ifdef PELWICK_TORNSAVE
    QFETCH(QString, change);
    const bool stranger = change == u"planted" || change == u"forged";
    if (stranger && (::geteuid() != 0 || asNobody().isEmpty()))
        QSKIP("another user's file needs the superuser and setpriv or runuser");
    const QTemporaryDir files;
    // World-writable and sticky, as /tmp: anyone may put files in, only their owner remove them.
    QVERIFY(::chmod(qPrintable(files.path()), 01777) == 0);
    const QString path = files.filePath(u"a.txt"_s);
    const QString backup = path + u".pelwick-backup"_s;
    if (!tornFile(path, files.filePath(u"link.txt"_s)))
        QSKIP("a save can't be killed halfway here");
    QCOMPARE(LeftBackups::find(path), QStringList {backup});
    QByteArray expected = TornContent;

    if (stranger) {
        char mark[64];
        const ssize_t markSize
            = ::getxattr(qPrintable(backup), "user.pelwick.unfinished-save", mark, sizeof mark);
        QVERIFY(QFile::remove(backup));
        QProcess planter;
        planter.start(asNobody().first(),
            asNobody().mid(1)
                << u"sh"_s << u"-c"_s
                << u"printf 'a stranger\\n' > \"$1\" && touch -d '1 hour ago' \"$1\""_s << u"sh"_s
                << backup);
        QVERIFY(planter.waitForFinished(30000));
        QCOMPARE(planter.exitCode(), 0);
        QCOMPARE(QFileInfo(backup).ownerId(), 65534u);
        if (change == u"forged") {
            QVERIFY(markSize > 0);
            QVERIFY(::setxattr(qPrintable(backup), "user.pelwick.unfinished-save", mark,
                        size_t(markSize), 0)
                == 0);
        }
    } else if (change == u"mode") {
        QVERIFY(::chmod(qPrintable(backup), 0666) == 0);
    } else if (change == u"replaced") {
        QVERIFY(QFile::remove(path));
        writeFile(path, "a new file\n");
        expected = "a new file\n";
    } else if (change == u"renamed") {
        const QString other = files.filePath(u"b.txt"_s);
        QVERIFY(tornFile(other, files.filePath(u"link-b.txt"_s)));
        QVERIFY(QFile::remove(backup));
        QVERIFY(QFile::rename(other + u".pelwick-backup"_s, backup));
    } else if (change == u"linked") {
        QVERIFY(QFile::remove(backup));
        QVERIFY(::link(qPrintable(path), qPrintable(backup)) == 0);
    }
    setAge(backup, 3600);
    const QByteArray kept = readFile(backup);

    QVERIFY(LeftBackups::find(path).isEmpty());
    FileCommands::OpenNamedFile(path);
    QVERIFY2(program.messages.isEmpty(),
        program.messages.isEmpty() ? "" : qPrintable(program.messages.first().prompt));
    QCOMPARE(readFile(path), expected);
    QCOMPARE(readFile(backup), kept);
    QCOMPARE(program.activeDocument()->Text1->Text().toUtf8(), expected);
#else
    QSKIP("a save can't be killed halfway here (Linux only)");
#endif
}

void tst_LeftBackups::staleOnceSaved_data()
{
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("through the same name") << u"a.txt"_s;
    QTest::newRow("through its other hard link") << u"link.txt"_s;
}

// Once a save of the torn file finishes, through any of its names, its backup is old content
// that the file no longer needs: it is not offered again.
void tst_LeftBackups::staleOnceSaved()
{
    QFETCH(QString, savedAs);
    const QTemporaryDir files;
    const QString path = files.filePath(u"a.txt"_s);
    const QString backup = path + u".pelwick-backup"_s;
    if (!tornFile(path, files.filePath(u"link.txt"_s)))
        QSKIP("a save can't be killed halfway here (Linux only)");
    const QString saved = files.filePath(savedAs);
    // Under its own name, the offer comes first; Cancel leaves both.
    if (saved == path)
        program.messageAnswers << MessageBoxes::Cancel;
    FileCommands::OpenNamedFile(saved);
    QCOMPARE(program.messages.size(), saved == path ? 1 : 0);
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->document().path(), saved);
    document->Text1->setText(u"saved whole"_s);
    document->mnuFSave->trigger();
    QCOMPARE(readFile(path), "saved whole\n"_ba);
    document->mnuFClose->trigger();

    program.messages.clear();
    QVERIFY(LeftBackups::find(path).isEmpty());
    FileCommands::OpenNamedFile(path);
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(program.activeDocument()->Text1->Text(), u"saved whole\n"_s);
    QCOMPARE(readFile(backup), OldContent);
    QVERIFY(!program.unexpectedDialog);
}

// The program dies while it saves a file in place: its journal brings the changes back, and
// once they are saved, the backup of the torn save is not offered (with Yes, which would put
// the old content over the good save).
void tst_LeftBackups::staleOnceRecoveredAndSaved()
{
    const QTemporaryDir files;
    const QString path = files.filePath(u"a.txt"_s);
    writeFile(path, OldContent);
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    QVERIFY(document && document->document().path() == path);
    document->Text1->setSelStart(document->Text1->textLength());
    document->Text1->insertPlainText(u"typed\n"_s);
    document->journal()->flush();
    if (!tornFile(path, files.filePath(u"link.txt"_s)))
        QSKIP("a save can't be killed halfway here (Linux only)");

    // The recovery offer, the word that the file changed on disk since, and the question before
    // saving over it.
    program.messageAnswers << MessageBoxes::Yes << MessageBoxes::Ok << MessageBoxes::Yes;
    program.restart();
    QCOMPARE(program.messages.size(), 2);
    QVERIFY(program.messages.first().prompt.contains(u"did not end normally"_s));
    document = program.activeDocument();
    QVERIFY(document && document->document().path() == path);
    document->mnuFSave->trigger();
    QCOMPARE(readFile(path), "the whole old content\r\ntyped\r\n"_ba);
    QVERIFY(!document->document().isModified());
    QVERIFY(program.messageAnswers.isEmpty());
    document->mnuFClose->trigger();

    program.messages.clear();
    QVERIFY(LeftBackups::find(path).isEmpty());
    FileCommands::OpenNamedFile(path);
    QVERIFY2(program.messages.isEmpty(),
        program.messages.isEmpty() ? "" : qPrintable(program.messages.first().prompt));
    QCOMPARE(program.activeDocument()->Text1->Text(), u"the whole old content\ntyped\n"_s);
}

// The superuser restores another user's torn file: the copy of its torn content is that user's,
// with the file's group and mode, so they can read it.
void tst_LeftBackups::tornCopyIsTheFileOwners()
{
#ifdef PELWICK_TORNSAVE
    if (::geteuid() != 0)
        QSKIP("another user's file needs the superuser");
    const QTemporaryDir files;
    const QString path = files.filePath(u"theirs.txt"_s);
    writeFile(path, OldContent);
    QVERIFY(::chown(qPrintable(path), 65534, 65534) == 0);
    QVERIFY(::chmod(qPrintable(path), 0640) == 0);
    if (!tornFile(path, files.filePath(u"link.txt"_s)))
        QSKIP("a save can't be killed halfway here");
    program.messageAnswers << MessageBoxes::Yes;
    FileCommands::OpenNamedFile(path);
    QCOMPARE(program.messages.size(), 1);
    const QString torn = path + u".pelwick-torn"_s;
    QCOMPARE(readFile(torn), TornContent);
    struct stat copy;
    QVERIFY(::stat(qPrintable(torn), &copy) == 0);
    QCOMPARE(copy.st_uid, uid_t(65534));
    QCOMPARE(copy.st_gid, gid_t(65534));
    QCOMPARE(copy.st_mode & 07777, mode_t(0640));
    QCOMPARE(readFile(path), OldContent);
#else
    QSKIP("a save can't be killed halfway here (Linux only)");
#endif
}

QTEST_MAIN(tst_LeftBackups)
#include "tst_leftbackups.moc"
