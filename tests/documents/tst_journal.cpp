#include "DocumentHelpers.h"
#include "FileBytes.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/codec/ContentDigest.h"
#include "documents/codec/LegacyEncodings.h"
#include "documents/marks/LineBreakMarks.h"
#include "documents/model/Document.h"
#include "documents/recovery/JournalFile.h"
#include "documents/recovery/RecoveryFolder.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

// The recovery journal of a document: it keeps the text exactly, through any edit, in a file
// only its owner can read, and goes when the document has nothing left to recover.
class tst_Journal : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheFileAsItWasSeen();
    void init();
    void cleanup();
    void keepsTextExactly_data();
    void keepsTextExactly();
    void replaysEveryEdit_data();
    void replaysEveryEdit();
    void snapshotReadInSlicesKeepsEditsMadeMeanwhile_data();
    void snapshotReadInSlicesKeepsEditsMadeMeanwhile();
    void readsAsFarAsWhole();
    void followsFormatChanges();
    void keepsEveryLegacyEncoding();
    void isPrivate();
    void goesWhenNothingIsLeft_data();
    void goesWhenNothingIsLeft();
    void writesSoonAfterTyping();
    void tellsOnceWhenItCantWrite();
    void eachEditReachesTheFileAsItIsMade();
    void fullDiskIsToldAtOnce();
    void unchangedFileKeepsNoCopyOfItsText_data();
    void unchangedFileKeepsNoCopyOfItsText();
    void fileChangedOnDiskIsSnapshotted();
    void typedBeforeTheFirstStepOfALoad();
    void recoveredSnapshotOfAnUnchangedFile();
    void craftedSizesAreRefused_data();
    void craftedSizesAreRefused();
    void readsJournalsOfTheVersionBefore();

private:
    frmNotePad *openFile(const QByteArray &bytes);
    ProgramFixture program;
};

namespace {

using namespace Qt::StringLiterals;

QByteArray utf16LE(const QString &text)
{
    // The code units are copied as they lie in memory, so a lone surrogate reaches the file intact
    // where an encoder could replace it. The byte order matches the mark on a little-endian host.
    QByteArray bytes("\xff\xfe");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

JournalFile::Contents readJournal(const RecoveryJournal *journal)
{
    const std::optional<JournalFile::Contents> contents
        = JournalFile::read(readFile(journal->fileName()));
    // A journal that can't be parsed becomes an empty state marked incomplete, so callers fail at
    // their check of `complete` instead of reading an empty optional.
    return contents.value_or(JournalFile::Contents {{}, false});
}

// The file's text the document would be saved with, from the document and from its journal.
QString savedText(frmNotePad *window)
{
    return LineBreakMarks::FileText(window->Text1, window->document().format().lineBreak);
}

// The file's time moved on, as another program's write would: the journal can't start from the
// file any more, and keeps a snapshot of the text.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5),
        QFileDevice::FileModificationTime));
}

// An edit near `position`: before it, after it or across it.
void editAround(TextBox *text, int position, QRandomGenerator &random)
{
    // The upper bound is exclusive, so span is 1 to 59 and the start lies within span of the
    // position on either side. With position 100 and span 20 the start is 80 to 120: a deletion
    // from 80 ends at the position, one from 90 crosses it and one from 110 lies after it.
    const int span = int(random.bounded(1, 60));
    text->setSelStart(
        std::clamp(position + int(random.bounded(-span, span + 1)), 0, text->textLength()));
    switch (random.bounded(4)) {
    case 0:
        text->setSelLength(span);
        text->setSelText(QString());
        break;
    case 1:
        QTest::keyClick(text, Qt::Key_Backspace);
        break;
    case 2:
        QTest::keyClick(text, Qt::Key_Return);
        break;
    default:
        QTest::keyClicks(text, u"ab"_s);
        break;
    }
}

} // namespace

// The journal keeps the file's identity whole, so a later start compares the file with what the
// document saw without reading it again.
void tst_Journal::keepsTheFileAsItWasSeen()
{
    const QString path = program.tempPath(QStringLiteral("seen.txt"));
    writeFile(path, "seen\n");
    JournalFile::State state;
    state.path = path;
    state.diskState = FileChanges::Describe(path, "seen\n");
    // Without this check two descriptions of a file that wasn't found could compare equal, and the
    // comparisons below would prove nothing.
    QVERIFY(state.diskState.identity.exists && state.diskState.identity.isFile);
    const std::optional<JournalFile::Contents> read
        = JournalFile::read(JournalFile::snapshotRecord(state));
    QVERIFY(read);
    QCOMPARE(read->state.diskState.identity, state.diskState.identity);
    QVERIFY(read->state.diskState.identity == FileIdentity::of(path));
}

void tst_Journal::init()
{
    program.start();
}

void tst_Journal::cleanup()
{
    // The slice sizes are static and outlive a test. They are put back here and not at the end of
    // the test that lowers them, because a failed check returns from that test early.
    RecoveryJournal::setSlicesForTesting(
        RecoveryJournal::ReadInSlicesAbove, RecoveryJournal::SliceLength);
    program.end();
}

frmNotePad *tst_Journal::openFile(const QByteArray &bytes)
{
    const QString path = program.tempPath(u"file.txt"_s);
    writeFile(path, bytes);
    LoadDocument(path);
    return program.activeDocument();
}

void tst_Journal::keepsTextExactly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split before "e" and "f" because both are hex digits and would otherwise be
    // taken into the escape in front of them.
    QTest::newRow("every break kind") << "a\r\nb\nc\rd\xe2\x80\xa9"
                                         "e\xef\xb7\x90"
                                         "f\xef\xb7\x91g\r\n"_ba;
    QTest::newRow("no break at the end") << "one\ntwo"_ba;
    // The length is given because the bytes start with a zero, which would end a C string at once.
    // Nine characters are spelled out, so a length of 10 also takes the literal's closing zero:
    // the text ends in a zero character after its last break.
    QTest::newRow("control characters") << QByteArray("\0\x01\t\x1b\x7f x\r\n", 10);
    QTest::newRow("half a surrogate pair")
        << utf16LE(u"x"_s + QChar(0xd800) + u"y\r\nz"_s + QChar(0xdc00) + u"\r\n"_s);
    // The byte e9 followed by a carriage return isn't valid UTF-8, so these bytes can't be decoded
    // as that.
    QTest::newRow("8-bit") << "caf\xe9\r\n\x80\x9f\r\n"_ba;
    QTest::newRow("long line in pieces")
        << QByteArray(5000, 'w') + "\r\nshort\n" + QByteArray(3000, 'v');
}

void tst_Journal::keepsTextExactly()
{
    QFETCH(QByteArray, bytes);
    frmNotePad *window = openFile(bytes);
    QVERIFY(window);
    QVERIFY(focusText(window));
    window->Text1->setSelStart(1);
    QTest::keyClicks(window->Text1, u"12"_s);
    QTest::keyClick(window->Text1, Qt::Key_Return);
    window->journal()->flush();

    const JournalFile::Contents contents = readJournal(window->journal());
    QVERIFY(contents.complete);
    const JournalFile::State now = RecoveryJournal::stateOf(window->document(), window->Text1);
    QCOMPARE(contents.state.text, now.text);
    QCOMPARE(contents.state.breaks, now.breaks);
    QCOMPARE(contents.state.path, window->document().path());
    QCOMPARE(contents.state.format, window->document().format());

    frmNotePad *reopened = OpenRecoveredDocument(contents.state);
    QCOMPARE(reopened->Text1->Text(), window->Text1->Text());
    QCOMPARE(savedText(reopened), savedText(window));
    QVERIFY(reopened->document().isModified());
    QCOMPARE(reopened->document().path(), window->document().path());
}

void tst_Journal::replaysEveryEdit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("seed");
    QByteArray mixed;
    for (int i = 0; i < 60; ++i)
        mixed += QByteArray("line ") + QByteArray::number(i)
            + (i % 3        ? "\r\n"
                    : i % 2 ? "\n"
                            : "\r");
    // Each row carries its own seed, so a failing run of random edits can be repeated exactly.
    QTest::newRow("mixed breaks") << mixed << 1u;
    QTest::newRow("long lines") << QByteArray(4000, 'a') + "\nb\n" + QByteArray(2500, 'c') << 2u;
    QTest::newRow("empty") << QByteArray() << 3u;
    QByteArray lines;
    for (int i = 0; i < 80; ++i)
        lines += "line " + QByteArray::number(i) + (i % 7 ? "\n" : "\n\n");
    QTest::newRow("one kind of break") << lines << 4u;
}

// Random edits of every kind, written after each few: the journal read back is always the text.
void tst_Journal::replaysEveryEdit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, seed);
    frmNotePad *window = openFile(bytes);
    QVERIFY(focusText(window));
    TextBox *text = window->Text1;
    QRandomGenerator random(seed);
    for (int round = 0; round < 120; ++round) {
        const int length = text->textLength();
        // The bound is one more than the length, so the caret can also land at the very end of the
        // text.
        const int at = length ? int(random.bounded(length + 1)) : 0;
        text->setSelStart(at);
        switch (random.bounded(7)) {
        case 0:
            QTest::keyClicks(text, u"xy z"_s);
            break;
        case 1:
            QTest::keyClick(text, Qt::Key_Return);
            break;
        case 2:
            QTest::keyClick(text, Qt::Key_Backspace);
            break;
        case 3:
            QTest::keyClick(text, Qt::Key_Delete);
            break;
        case 4:
            text->setSelLength(int(random.bounded(200)));
            text->setSelText(QString());
            break;
        case 5:
            text->setSelText(QString(1500, u'p') + u"\n\u2029q"_s);
            break;
        default:
            // An undo changes the text where an earlier edit was made, not at the caret just set,
            // so a change can turn up far from the last one.
            text->undo();
            break;
        }
        if (round % 3 == 0)
            window->journal()->flush();
        // Multiples of 9 are multiples of 3 too, so the flush above has always run before the
        // journal is read.
        if (round % 9 == 0) {
            const JournalFile::Contents contents = readJournal(window->journal());
            QVERIFY(contents.complete);
            const JournalFile::State now = RecoveryJournal::stateOf(window->document(), text);
            QCOMPARE(contents.state.text.size(), now.text.size());
            QCOMPARE(contents.state.text, now.text);
            QCOMPARE(contents.state.breaks, now.breaks);
        }
        // This extra flush after round 8 leaves only round 9's edit for the next one, while the
        // flush at round 12 gathers the edits of three rounds. Both single and combined edits are
        // thus replayed.
        if (round % 9 == 8)
            window->journal()->flush();
    }
}

void tst_Journal::snapshotReadInSlicesKeepsEditsMadeMeanwhile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("seed");
    QByteArray mixed;
    QByteArray lines;
    for (int i = 0; i < 300; ++i) {
        mixed += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : i % 2 ? "\n" : "\r");
        lines += "line " + QByteArray::number(i) + (i % 7 ? "\n" : "\n\n");
    }
    QTest::newRow("mixed breaks") << mixed << 5u;
    QTest::newRow("one kind of break") << lines << 6u;
}

// A big text's snapshot is read a slice at a time while the user goes on typing: what is written
// once it is read, with the edits made meanwhile, is the text as it is then.
void tst_Journal::snapshotReadInSlicesKeepsEditsMadeMeanwhile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, seed);
    RecoveryJournal::setSlicesForTesting(100, 37);
    frmNotePad *window = openFile(bytes);
    QVERIFY(focusText(window));
    TextBox *text = window->Text1;
    const auto journalKeepsTheText = [window, text] {
        const JournalFile::Contents contents = readJournal(window->journal());
        QVERIFY(contents.complete);
        const JournalFile::State now = RecoveryJournal::stateOf(window->document(), text);
        QCOMPARE(contents.state.text, now.text);
        QCOMPARE(contents.state.breaks, now.breaks);
    };
    // A flush reads a snapshot it starts to its end before it returns.
    QTest::keyClicks(text, u"x"_s);
    window->journal()->flush();
    journalKeepsTheText();
    QVERIFY(DocumentFiles::WriteDocument(window->document(), text, window->document().path()));
    // Gone from the disk: the journal can't start from the file, and keeps a snapshot.
    QVERIFY(QFile::remove(window->document().path()));

    QRandomGenerator random(seed);
    for (int snapshot = 0; snapshot < 3; ++snapshot) {
        // A key starts the snapshot; then each turn of the event loop reads a slice and makes an
        // edit, wherever it falls.
        QTest::keyClicks(text, u"x"_s);
        const int caret = int(random.bounded(text->textLength() / 2));
        bool started = false;
        int editsMeanwhile = 0;
        bool replacedAcross = false;
        QTimer editing;
        editing.setInterval(0);
        connect(&editing, &QTimer::timeout, [&] {
            if (!window->journal()->isReadingSnapshot())
                return;
            started = true;
            ++editsMeanwhile;
            // Once, well past that place, lines replaced from before the part still to read into
            // it.
            const int readTo = window->journal()->snapshotReadTo();
            if (!replacedAcross && readTo > caret + 120 && readTo + 20 < text->textLength()) {
                text->setSelStart(readTo - 40);
                text->setSelLength(60);
                text->setSelText(u"QQ"_s);
                replacedAcross = true;
                return;
            }
            // The reading passes the place where the user types: edits come after it, across
            // it and before it. Only the lines typed in are written again after the snapshot,
            // so the rest of it must be the document's as it is.
            editAround(text, caret, random);
        });
        editing.start();
        QTRY_VERIFY_WITH_TIMEOUT(started && !window->journal()->isReadingSnapshot(), 10000);
        editing.stop();
        QVERIFY2(editsMeanwhile > 10, qPrintable(QString::number(editsMeanwhile)));
        QVERIFY(replacedAcross);
        window->journal()->flush();
        journalKeepsTheText();
        // The next snapshot starts from a document that has no changes to keep.
        QVERIFY(DocumentFiles::WriteDocument(window->document(), text, window->document().path()));
        QVERIFY(QFile::remove(window->document().path()));
    }
}

// A format chosen while the document has changes (its encoding, its break kind) is kept too, and
// breaks that follow the typed kind follow it after recovery.
void tst_Journal::followsFormatChanges()
{
    frmNotePad *window = openFile("one\r\ntwo\nthree\r\n"_ba);
    QVERIFY(focusText(window));
    QTest::keyClick(window->Text1, Qt::Key_Return);
    window->journal()->flush();
    TextFile::Format format = window->document().format();
    format.lineBreak = TextFile::LineBreak::Lf;
    format.encoding = TextFile::Encoding::Utf16BE;
    format.byteOrderMark = true;
    window->document().setFormat(format);
    window->journal()->flush();
    const JournalFile::Contents contents = readJournal(window->journal());
    QVERIFY(contents.complete);
    QCOMPARE(contents.state.format, format);
    frmNotePad *reopened = OpenRecoveredDocument(contents.state);
    QCOMPARE(reopened->document().format(), format);
    QCOMPARE(savedText(reopened), savedText(window));
    QCOMPARE(savedText(reopened), u"\none\ntwo\nthree\n"_s);
}

// A document recovered in a legacy code page is written in it again: each one's number in the
// journal is read back as that code page.
void tst_Journal::keepsEveryLegacyEncoding()
{
    frmNotePad *window = openFile("one\ntwo\n"_ba);
    QVERIFY(focusText(window));
    QTest::keyClick(window->Text1, Qt::Key_Return);
    const QList<TextFile::Encoding> encodings = LegacyEncodings::available();
    QVERIFY(!encodings.isEmpty());
    for (TextFile::Encoding encoding : encodings) {
        TextFile::Format format = window->document().format();
        format.encoding = encoding;
        window->document().setFormat(format);
        window->journal()->flush();
        const JournalFile::Contents contents = readJournal(window->journal());
        QVERIFY(contents.complete);
        QCOMPARE(contents.state.format, format);
    }
}

// A journal cut anywhere, or with a damaged record, gives back every whole record before it.
void tst_Journal::readsAsFarAsWhole()
{
    frmNotePad *window = openFile("first\r\nsecond\r\n"_ba);
    QVERIFY(focusText(window));
    touch(window->document().path());
    QList<qsizetype> ends;
    QList<QString> texts;
    for (const QString &typed : {u"a"_s, u"bc"_s, u"def"_s}) {
        QTest::keyClicks(window->Text1, typed);
        window->journal()->flush();
        ends << QFileInfo(window->journal()->fileName()).size();
        texts << window->Text1->Text();
    }
    const QByteArray whole = readFile(window->journal()->fileName());
    QCOMPARE(whole.size(), ends.last());
    for (qsizetype cut = ends.first() - 1; cut < whole.size(); ++cut) {
        const std::optional<JournalFile::Contents> contents = JournalFile::read(whole.left(cut));
        if (cut < ends.first()) {
            QVERIFY(!contents);
            continue;
        }
        QVERIFY(contents);
        const qsizetype whole_records = std::count_if(
            ends.cbegin(), ends.cend(), [cut](qsizetype end) { return end <= cut; });
        QCOMPARE(contents->state.text, texts.at(whole_records - 1));
        QCOMPARE(contents->complete, ends.contains(cut));
    }
    QByteArray damaged = whole;
    damaged[ends.at(1) - 3] = char(damaged[ends.at(1) - 3] ^ 0x20);
    const std::optional<JournalFile::Contents> contents = JournalFile::read(damaged);
    QVERIFY(contents);
    QVERIFY(!contents->complete);
    QCOMPARE(contents->state.text, texts.first());
    QVERIFY(!JournalFile::read(QByteArray("PJR1 not a journal")));
}

void tst_Journal::isPrivate()
{
    frmNotePad *window = openFile("text\n"_ba);
    QVERIFY(focusText(window));
    QTest::keyClicks(window->Text1, u"x"_s);
    window->journal()->flush();
    const QFileInfo journal(window->journal()->fileName());
    QVERIFY(journal.isFile());
    QVERIFY(journal.absoluteFilePath().startsWith(RecoveryFolder::root()));
    QVERIFY(RecoveryFolder::root().startsWith(program.settingsFolder()));
#ifdef Q_OS_WIN
    // The skip ends the test here, after the checks of where the journal lies, so only the
    // permission bits go unchecked on Windows.
    QSKIP("Windows keeps the journals private by the access list of the user's profile folder "
          "they lie in; Qt's permission bits show only the read-only attribute there");
#endif
    // Qt reports the current user's rights besides the owner's, so the user bits are masked out.
    // Exact equality then rules out any right for the group or for others.
    QCOMPARE(journal.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
        QFile::ReadOwner | QFile::WriteOwner);
#ifdef Q_OS_UNIX
    const QFileInfo folder(journal.absolutePath());
    const QFileInfo root(RecoveryFolder::root());
    for (const QFileInfo &dir : {folder, root}) {
        // Folders also need the execute bit, without which the owner couldn't enter them.
        QCOMPARE(dir.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
#endif
}

void tst_Journal::goesWhenNothingIsLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("saved") << u"save"_s;
    QTest::newRow("closed without saving") << u"close"_s;
    QTest::newRow("typed back to as read, then saved") << u"undo"_s;
    QTest::newRow("normal exit") << u"exit"_s;
}

void tst_Journal::goesWhenNothingIsLeft()
{
    QFETCH(QString, how);
    frmNotePad *window = openFile("text\n"_ba);
    QVERIFY(focusText(window));
    QTest::keyClicks(window->Text1, u"typed"_s);
    window->journal()->flush();
    // The name is taken while the window is open, because closing it or the program may take the
    // journal object away.
    const QString journal = window->journal()->fileName();
    QVERIFY(QFileInfo::exists(journal));
    if (how == u"save") {
        window->mnuFSave->trigger();
    } else if (how == u"undo") {
        window->Text1->undo();
        window->journal()->flush();
        window->mnuFSave->trigger();
    } else if (how == u"close") {
        // The answer is queued before closing, as the question about unsaved changes comes up
        // during the call.
        program.messageAnswers << MessageBoxes::No;
        QVERIFY(window->closeWindow());
    } else {
        program.messageAnswers << MessageBoxes::No;
        program.frame()->close();
        // After a normal exit no folder may be left under the root either, so the running
        // program's own folder has to go along with the journal.
        QVERIFY(!QFileInfo::exists(RecoveryFolder::root() + u"/x"_s)
            && QDir(RecoveryFolder::root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(!program.unexpectedDialog);
}

// Typing goes on: the journal is written within two seconds however long typing lasts.
void tst_Journal::writesSoonAfterTyping()
{
    frmNotePad *window = openFile("text\n"_ba);
    QVERIFY(focusText(window));
    QTest::keyClick(window->Text1, Qt::Key_A);
    window->journal()->flush();
    const QString journal = window->journal()->fileName();
    const qint64 snapshot = QFileInfo(journal).size();
    // A new QFileInfo is made on each call, since one kept from before could return a cached size.
    auto written = [&] { return QFileInfo(journal).size() > snapshot; };
    // Never a pause of a second: only the longest wait makes it write.
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 3000 && !written()) {
        QTest::keyClick(window->Text1, Qt::Key_A);
        // The wait runs the event loop, where the journal's own delayed write can happen. Nothing
        // flushes here, so growth of the file can only come from that write.
        QTest::qWait(100);
    }
    QVERIFY(written());
}

// The cache taken away under the running frame: the user is told once, and typing goes on.
void tst_Journal::tellsOnceWhenItCantWrite()
{
    const QString folder = RecoveryFolder::Own::running()->path();
    QVERIFY(QDir(folder).removeRecursively());
    writeFile(folder, "a file where the folder was");
    FileCommands::NewDocument();
    frmNotePad *window = program.activeDocument();
    QVERIFY(focusText(window));
    program.messageAnswers << MessageBoxes::Ok;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClicks(window->Text1, u"more"_s);
        window->journal()->flush();
    }
    // At once, with the document's name and the system's reason.
    QTRY_COMPARE(program.messages.size(), 1);
    const QString prompt = program.messages.first().prompt;
    QVERIFY(prompt.contains(u"can't be kept for recovery"_s));
    QVERIFY(prompt.contains(QDir::toNativeSeparators(folder)));
    QVERIFY2(prompt.contains(window->document().caption()), qPrintable(prompt));
    QVERIFY2(prompt.contains(u"("_s) && !prompt.contains(u"()"_s), qPrintable(prompt));
    QTest::qWait(50);
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(window->Text1->Text(), u"moremoremoremore"_s);
    QFile::remove(folder);
}

// Each edit is in the journal file once the event loop has turned, without a flush: a program
// killed right after a key loses nothing. The events are handled once, and the file is then
// waited for without handling any more: a journal waiting for a pause in typing never comes.
void tst_Journal::eachEditReachesTheFileAsItIsMade()
{
    frmNotePad *window = openFile("text\n"_ba);
    QVERIFY(focusText(window));
    for (const QString &typed : {u"a"_s, u"b"_s, u"c"_s}) {
        QTest::keyClicks(window->Text1, typed);
        const QString expected = window->Text1->Text();
        QCoreApplication::processEvents();
        const auto written = [window, &expected] {
            return !window->journal()->fileName().isEmpty()
                && readJournal(window->journal()).state.text == expected;
        };
        QElapsedTimer waiting;
        waiting.start();
        while (!written() && waiting.elapsed() < 5000)
            QThread::msleep(5);
        QVERIFY(written());
    }
}

// A journal that no longer fits on its disk is told at once, with the document's name and the
// system's reason, not at the next write (which may never come before a crash).
void tst_Journal::fullDiskIsToldAtOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("a small tmpfs is Linux's");
#else
    program.end();
    const QString root = RecoveryFolder::root();
    QVERIFY(QDir().mkpath(root));
    if (QProcess::execute(
            u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, root})
        != 0)
        QSKIP("a small tmpfs can't be mounted here (it needs the superuser, outside a sandbox)");
    const auto unmount = qScopeGuard([this, root] {
        program.end();
        QProcess::execute(u"umount"_s, {root});
    });
    program.restart();
    FileCommands::NewDocument();
    frmNotePad *window = program.activeDocument();
    QVERIFY(focusText(window));
    program.messageAnswers << MessageBoxes::Ok;
    // More than the disk holds, in one paste: nothing is typed after it.
    window->Text1->setSelText(QString(200 * 1000, u'x'));
    QTRY_COMPARE(program.messages.size(), 1);
    const QString prompt = program.messages.first().prompt;
    QVERIFY2(prompt.contains(window->document().caption()), qPrintable(prompt));
    QVERIFY2(prompt.contains(u"No space left on device"_s), qPrintable(prompt));
    QCOMPARE(window->Text1->textLength(), 200 * 1000);
#endif
}

void tst_Journal::unchangedFileKeepsNoCopyOfItsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("most");
    QByteArray lines;
    while (lines.size() < 4 * 1024 * 1024)
        lines += "a line of the file, with its break\r\n";
    QTest::newRow("4 MB of lines") << lines << qint64(1024);
    QTest::newRow("every break kind") << "a\r\nb\nc\rd\xe2\x80\xa9"
                                         "e\xef\xb7\x90"
                                         "f\xef\xb7\x91g\r\n"_ba
                                      << qint64(1024);
    QTest::newRow("8-bit") << "caf\xe9\r\n\x80\x9f\r\n"_ba << qint64(1024);
    QTest::newRow("long line in pieces")
        << QByteArray(5000, 'w') + "\r\nshort\n" + QByteArray(3000, 'v') << qint64(1024);
    QTest::newRow("a line of 2 MB") << QByteArray(2 * 1024 * 1024, 'l') + "\n" << qint64(1024);
}

// A document whose file is as it was read keeps the file in its journal by identity and digest:
// a key writes a few hundred bytes, however big the file, and the journal still reads back as
// the text, also after a recovery, which goes on from the same file.
void tst_Journal::unchangedFileKeepsNoCopyOfItsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, most);
    frmNotePad *window = openFile(bytes);
    QVERIFY(focusText(window));
    // Counted once it is in.
    QTRY_VERIFY(!window->Text1->isLoading());
    QTest::qWait(10);
    window->Text1->setSelStart(3);
    QTest::keyClicks(window->Text1, u"z"_s);
    window->journal()->flush();
    QVERIFY2(QFileInfo(window->journal()->fileName()).size() < most,
        qPrintable(QString::number(QFileInfo(window->journal()->fileName()).size())));
    JournalFile::Contents contents = readJournal(window->journal());
    QVERIFY(contents.complete);
    QVERIFY(contents.state.base);
    JournalFile::State now = RecoveryJournal::stateOf(window->document(), window->Text1);
    QCOMPARE(contents.state.text, now.text);
    QCOMPARE(contents.state.breaks, now.breaks);

    frmNotePad *reopened = OpenRecoveredDocument(contents.state);
    QCOMPARE(savedText(reopened), savedText(window));
    reopened->journal()->flush();
    QVERIFY(QFileInfo(reopened->journal()->fileName()).size() < most);
    QVERIFY(focusText(reopened));
    reopened->Text1->setSelStart(reopened->Text1->textLength());
    QTest::keyClicks(reopened->Text1, u"end"_s);
    reopened->journal()->flush();
    contents = readJournal(reopened->journal());
    QVERIFY(contents.complete);
    now = RecoveryJournal::stateOf(reopened->document(), reopened->Text1);
    QCOMPARE(contents.state.text, now.text);
    QCOMPARE(contents.state.breaks, now.breaks);
    QCOMPARE(contents.state.id, readJournal(window->journal()).state.id);
}

// Once another program changes the file, the journal can't start from it any more: it keeps a
// snapshot of the text, in a byte a character where the text is ASCII.
void tst_Journal::fileChangedOnDiskIsSnapshotted()
{
    frmNotePad *window = openFile("first\nsecond\n"_ba);
    QVERIFY(focusText(window));
    QTest::qWait(10);
    QTest::keyClicks(window->Text1, u"typed "_s);
    window->journal()->flush();
    QVERIFY(readJournal(window->journal()).state.base);
    QTest::qWait(20);
    writeFile(window->document().path(), "another program's text, longer than the first\n");
    QTRY_VERIFY_WITH_TIMEOUT(
        readJournal(window->journal()).state.text == u"typed first\nsecond\n"_s,
        RecoveryJournal::SyncMs * 3);
    QVERIFY(!readJournal(window->journal()).state.base);
    QVERIFY(QFileInfo(window->journal()->fileName()).size() < 400);
}

// A key typed while a big file is still coming in, before even its first step: the journal counts
// no beginning as the whole file, and reads back as the text, also once that is recovered and
// typed into again.
void tst_Journal::typedBeforeTheFirstStepOfALoad()
{
    QByteArray lines;
    while (lines.size() < 4 * 1024 * 1024)
        lines += "a line of the file, with its break\r\n";
    frmNotePad *window = openFile(lines);
    QVERIFY(window->Text1->isLoading());
    QTest::keyClick(window->Text1, Qt::Key_Z);
    QVERIFY(window->Text1->isLoading());
    window->journal()->flush();
    JournalFile::Contents contents = readJournal(window->journal());
    QVERIFY(contents.complete);
    JournalFile::State now = RecoveryJournal::stateOf(window->document(), window->Text1);
    QCOMPARE(contents.state.text.size(), now.text.size());
    QVERIFY(contents.state.text == now.text);
    QVERIFY(contents.state.breaks == now.breaks);

    frmNotePad *reopened = OpenRecoveredDocument(contents.state);
    QVERIFY(focusText(reopened));
    reopened->Text1->setSelStart(5);
    QTest::keyClicks(reopened->Text1, u"end"_s);
    reopened->journal()->flush();
    contents = readJournal(reopened->journal());
    QVERIFY(contents.complete);
    now = RecoveryJournal::stateOf(reopened->document(), reopened->Text1);
    QCOMPARE(contents.state.text.size(), now.text.size());
    QVERIFY(contents.state.text == now.text);
}

// A recovered snapshot of a file that is still as it was read holds the journal's text, not the
// file's: what the journal goes on with counts from that text, and reads back as it.
void tst_Journal::recoveredSnapshotOfAnUnchangedFile()
{
    frmNotePad *window = openFile("first\nsecond\n"_ba);
    JournalFile::State state = RecoveryJournal::stateOf(window->document(), window->Text1);
    state.text = u"recovered\n"_s;
    state.breaks = QByteArray(1, JournalFile::TypedBreak);
    frmNotePad *reopened = OpenRecoveredDocument(state);
    QVERIFY(focusText(reopened));
    QTest::qWait(10);
    reopened->Text1->setSelStart(9);
    QTest::keyClicks(reopened->Text1, u" text"_s);
    reopened->journal()->flush();
    const JournalFile::Contents contents = readJournal(reopened->journal());
    QVERIFY(contents.complete);
    QCOMPARE(contents.state.text, u"recovered text\n"_s);
}

void tst_Journal::craftedSizesAreRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("past the record, doubled past 63 bits") << qint64(0x4000000000000002);
    QTest::newRow("negative") << qint64(-1);
    QTest::newRow("the largest") << std::numeric_limits<qint64>::max();
    QTest::newRow("one past the record") << qint64(64);
}

// A journal whose text length is crafted, in a record whose digest holds, reads as a journal that
// can't be read: never an allocation that fails or overflows.
void tst_Journal::craftedSizesAreRefused()
{
    QFETCH(qint64, size);
    JournalFile::State state;
    state.text = u"0123456789"_s;
    QByteArray record = JournalFile::snapshotRecord(state);
    QVERIFY(JournalFile::read(record));
    // The length goes before the form byte and the UTF-8 byte count of the text, which are
    // followed by the text itself.
    const qsizetype text = record.indexOf("0123456789");
    QVERIFY(text > 17);
    qToBigEndian(size, record.data() + text - 17);
    const qsizetype body = record.size() - 8;
    qToBigEndian(ContentDigest::of(QByteArrayView(record).first(body)), record.data() + body);
    QVERIFY(!JournalFile::read(record));
    // The same size given as UTF-16 code units.
    record.replace(text - 9, 1, "\0", 1);
    qToBigEndian(ContentDigest::of(QByteArrayView(record).first(body)), record.data() + body);
    QVERIFY(!JournalFile::read(record));
}

// A start after an update finds the journals the version before wrote (records digested with MD5,
// texts in UTF-16): they are read as they were.
void tst_Journal::readsJournalsOfTheVersionBefore()
{
    const auto record = [](quint8 kind, const std::function<void(QDataStream &)> &write) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << quint32(0x504a5232) << kind << quint32(0);
            write(out);
        }
        qToBigEndian(quint32(bytes.size() - 9), bytes.data() + 5);
        return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    };
    const auto text = [](QDataStream &out, const QString &value) {
        out << qint64(value.size());
        QByteArray units(value.size() * 2, Qt::Uninitialized);
        qToLittleEndian<quint16>(value.utf16(), value.size(), units.data());
        out.writeRawData(units.constData(), int(units.size()));
    };
    const FileChanges::DiskState disk;
    const FileIdentity &id = disk.identity;
    const QByteArray snapshot = record(1, [&](QDataStream &out) {
        out << QDateTime::currentDateTimeUtc() << u"Untitled:1"_s << QString() << quint8(0) << false
            << quint8(TextFile::LineBreak::Lf) << disk.known << id.exists << id.isLink << id.isFile
            << id.size << id.modified << id.device << id.inode << disk.digest;
        text(out, u"one\ntwo"_s);
        out << QByteArray(1, JournalFile::TypedBreak) << qint64(2);
    });
    const QByteArray edit = record(3, [&](QDataStream &out) {
        out << QDateTime::currentDateTimeUtc() << qint64(3) << qint64(3) << qint64(0) << qint64(0);
        text(out, u"!"_s);
        out << QByteArray() << qint64(4);
    });
    const std::optional<JournalFile::Contents> contents = JournalFile::read(snapshot + edit);
    QVERIFY(contents);
    QVERIFY(contents->complete);
    QCOMPARE(contents->state.text, u"one!\ntwo"_s);
    QCOMPARE(contents->state.breaks, QByteArray(1, JournalFile::TypedBreak));
    QCOMPARE(contents->state.caption, u"Untitled:1"_s);
    QCOMPARE(contents->state.caret, 4);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it; without that the meta-object code would be missing at link time.
QTEST_MAIN(tst_Journal)
#include "tst_journal.moc"
