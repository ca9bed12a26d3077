// Prints what the recovery journal costs: the write one keystroke makes in a 20 MB document and
// in an 80-character note (time and bytes), the first write of a 100 MB document and of an
// untitled one of 20 MB (a snapshot), typing into the 20 MB document with the journal on,
// a start that recovers 10 documents, and the digest that tells a recovered document whether its
// file's content changed.
#include "BenchSettings.h"
#include "app/frmMDI.h"
#include "documents/codec/ContentDigest.h"
#include "documents/model/Document.h"
#include "documents/model/FileChanges.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 21;

QByteArray lines(qint64 size)
{
    const QByteArray line = QByteArray(78, 'x') + "\r\n";
    QByteArray bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes += line;
    return bytes;
}

frmNotePad *open(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    file.close();
    LoadDocument(path);
    frmNotePad *window = frmMDI::instance()->activeDocument();
    if (window)
        window->Text1->finishLoading();
    // The turn of the event loop that follows a load, in which the journal counts the text.
    QCoreApplication::processEvents();
    return window;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct KeystrokeWrite
{
    double firstMs = 0;
    qint64 firstBytes = 0;
    double ms = 0;
    qint64 bytes = 0;
};

// The first write (from the file, or a snapshot), then the median write of one keystroke after it.
std::optional<KeystrokeWrite> measureKeystroke(frmNotePad *window)
{
    TextBox *text = window->Text1;
    RecoveryJournal *journal = window->journal();
    text->setSelStart(text->textLength() / 2);
    KeystrokeWrite result;
    QList<double> times;
    QList<qint64> sizes;
    for (int run = 0; run <= Runs; ++run) {
        QTest::keyClick(text, Qt::Key_Z);
        const qint64 before = journal->bytesWritten();
        QElapsedTimer timer;
        timer.start();
        journal->flush();
        const double ms = timer.nsecsElapsed() / 1e6;
        const qint64 written = journal->bytesWritten() - before;
        if (written <= 0)
            return std::nullopt;
        if (run == 0) {
            result.firstMs = ms;
            result.firstBytes = written;
        } else {
            times << ms;
            sizes << written;
        }
    }
    result.ms = median(times);
    std::sort(sizes.begin(), sizes.end());
    result.bytes = sizes.at(sizes.size() / 2);
    return result;
}

struct Typing
{
    double meanMs = 0;
    // The longest keystroke, the event loop's work after it included: the journal's own work on
    // this thread shows here.
    double longestMs = 0;
};

// Typing with the event loop running, so the journal writes as it would, from a document with
// no changes yet: its first keystroke starts the journal from the file.
Typing typeInto(frmNotePad *window, int characters)
{
    TextBox *text = window->Text1;
    text->setSelStart(text->textLength() / 3);
    Typing typing;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < characters; ++i) {
        QElapsedTimer one;
        one.start();
        QTest::keyClick(text, Qt::Key_A);
        QCoreApplication::processEvents();
        typing.longestMs = std::max(typing.longestMs, one.nsecsElapsed() / 1e6);
    }
    typing.meanMs = total.nsecsElapsed() / 1e6 / characters;
    return typing;
}

bool fail(const char *what)
{
    std::fprintf(stderr, "bench_recovery: %s\n", what);
    return false;
}

bool run(const QTemporaryDir &files)
{
    StartProgram();
    frmNotePad *big = open(files.filePath(QStringLiteral("big.txt")), lines(20 * 1000 * 1000));
    frmNotePad *note
        = open(files.filePath(QStringLiteral("note.txt")), QByteArray(78, 'n') + "\r\n");
    if (!big || !note)
        return fail("the documents could not be opened");
    const std::optional<KeystrokeWrite> bigWrite = measureKeystroke(big);
    const std::optional<KeystrokeWrite> noteWrite = measureKeystroke(note);
    frmNotePad *huge = open(files.filePath(QStringLiteral("huge.txt")), lines(100 * 1000 * 1000));
    const std::optional<KeystrokeWrite> hugeWrite = huge ? measureKeystroke(huge) : std::nullopt;
    FileCommands::NewDocument();
    frmNotePad *untitled = frmMDI::instance()->activeDocument();
    untitled->Text1->setText(QString::fromLatin1(lines(20 * 1000 * 1000)));
    QCoreApplication::processEvents();
    const std::optional<KeystrokeWrite> untitledWrite = measureKeystroke(untitled);
    if (!bigWrite || !noteWrite || !hugeWrite || !untitledWrite)
        return fail("a keystroke wrote no journal");
    std::printf("| %-48s | %10s | %12s |\n", "journal write", "time", "bytes");
    std::printf("| %-48s | %7.2f ms | %12lld |\n", "20 MB document, first write", bigWrite->firstMs,
        bigWrite->firstBytes);
    std::printf("| %-48s | %7.2f ms | %12lld |\n", "20 MB document, one keystroke", bigWrite->ms,
        bigWrite->bytes);
    std::printf("| %-48s | %7.2f ms | %12lld |\n", "80-character note, first write",
        noteWrite->firstMs, noteWrite->firstBytes);
    std::printf("| %-48s | %7.2f ms | %12lld |\n", "80-character note, one keystroke",
        noteWrite->ms, noteWrite->bytes);
    std::printf("| %-48s | %7.2f ms | %12lld |\n", "100 MB document, first write",
        hugeWrite->firstMs, hugeWrite->firstBytes);
    std::printf("| %-48s | %7.2f ms | %12lld |\n", "untitled 20 MB, first write (snapshot)",
        untitledWrite->firstMs, untitledWrite->firstBytes);
    big->mnuFSave->trigger();
    if (big->document().isModified())
        return fail("the 20 MB document could not be saved");
    const qint64 beforeTyping = big->journal()->bytesWritten();
    const Typing typing = typeInto(big, 3000);
    big->journal()->flush();
    std::printf("| %-48s | %7.3f ms | %12lld |\n", "typing 3000 characters into 20 MB, mean",
        typing.meanMs, big->journal()->bytesWritten() - beforeTyping);
    std::printf("| %-48s | %7.1f ms | %12s |\n", "typing into 20 MB, longest keystroke",
        typing.longestMs, "");
    return true;
}

// Ten documents of 100 kB, each with 100 edits journaled, left by a frame that did not end.
bool recoverTen(const QTemporaryDir &files)
{
    StartProgram();
    for (int i = 0; i < 10; ++i) {
        frmNotePad *window
            = open(files.filePath(QStringLiteral("doc%1.txt").arg(i)), lines(100 * 1000));
        if (!window)
            return fail("a document could not be opened");
        for (int edit = 0; edit < 100; ++edit) {
            QTest::keyClick(window->Text1, Qt::Key_Q);
            window->journal()->flush();
        }
    }
    // Deleted without ending, as a crash leaves it: the journals stay.
    delete frmMDI::instance();
    QCoreApplication::processEvents();
    int recovered = 0;
    MessageBoxes::setHandler([&recovered](const MessageBoxes::Request &request) {
        recovered += int(request.prompt.count(QStringLiteral("(last changed")));
        return int(MessageBoxes::Yes);
    });
    QElapsedTimer timer;
    timer.start();
    StartProgram();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (recovered != 10 || OpenDocuments().size() != 10)
        return fail("the start did not recover the 10 documents");
    std::printf("| %-48s | %7.1f ms | %12s |\n", "start recovering 10 documents of 100 kB", ms, "");
    return true;
}

// The digest of 100 MB in memory (what a load and a save add), and the look at a file of 100 MB
// whose time changed but not its content (read from the disk cache and digested).
bool digestCost(const QTemporaryDir &files)
{
    const QByteArray bytes = lines(100 * 1000 * 1000);
    const QString path = files.filePath(QStringLiteral("digested.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return fail("the 100 MB file could not be written");
    file.close();
    QList<double> inMemory;
    QList<double> fromFile;
    quint64 sum = 0;
    FileChanges::DiskState state = FileChanges::Describe(path, bytes);
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        sum += ContentDigest::of(bytes);
        inMemory << timer.nsecsElapsed() / 1e6;
        state.identity.modified -= 1;
        timer.restart();
        const FileChanges::Change change = FileChanges::Compare(state, path);
        fromFile << timer.nsecsElapsed() / 1e6;
        if (change != FileChanges::Change::None)
            return fail("the file read back did not match its digest");
    }
    if (sum != quint64(Runs) * state.digest)
        return fail("the digest of the same bytes differed");
    std::printf("| %-48s | %7.1f ms | %12lld |\n", "digest of 100 MB in memory", median(inMemory),
        qint64(bytes.size()));
    std::printf("| %-48s | %7.1f ms | %12lld |\n", "touched 100 MB file: read and digested",
        median(fromFile), qint64(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessChosen();
    ThrowawaySettings settings;
    QApplication app(argc, argv);
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::No); });
    QTemporaryDir files;
    if (!files.isValid() || !run(files))
        return 1;
    delete frmMDI::instance();
    QCoreApplication::processEvents();
    return recoverTen(files) && digestCost(files) ? 0 : 1;
}
