// Prints how long the program's own operations take, in this process, on the offscreen
// platform: start-up, new documents, loading and writing files, typing into big documents.
// Times are medians of several runs, except where a row says it is one sample.
#include "BenchSettings.h"
#include "BenchTexts.h"
#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Calls setUp before each run but outside the timer, so restarting the program does not count
// towards the work measured. The sorted middle value keeps one slow run from moving the result:
// with 9 runs it is index 4, with 3 runs index 1. runs must be at least 1, as an empty list has no
// element to return.
double medianMs(int runs, const std::function<void()> &setUp, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Zero bytes leaves the throughput column blank. Throughput is in units of 1,000,000 bytes while
// the samples are sized in powers of two: 1,048,576 bytes in 10 ms gives 104.9 MB/s.
void row(const char *what, double ms, qint64 bytes = 0)
{
    if (bytes > 0)
        std::printf("| %-62s | %10.2f ms | %9.1f MB/s |\n", what, ms, bytes / 1e6 / (ms / 1e3));
    else
        std::printf("| %-62s | %10.2f ms | %14s |\n", what, ms, "");
}

// Reads the resident size that the Linux kernel reports for this process, and returns -1 where
// that file or its line does not exist.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

enum class Breaks { CrLf, Mixed };

// Word lines of up to 79 characters, about `size` bytes, the same on every run; Mixed breaks each
// line with CR LF or LF at random.
QByteArray lines(qint64 size, Breaks breaks = Breaks::CrLf)
{
    // The fixed seed makes every call draw the same words, so figures from different runs compare
    // like with like.
    QRandomGenerator random(90210);
    QList<QByteArray> words;
    for (int i = 0; i < 4096; ++i) {
        QByteArray word;
        // The length is drawn once, as the loop starts: 2 plus 0 to 8, so 2 to 10 letters.
        for (int length = 2 + random.bounded(9); length > 0; --length)
            word += char('a' + random.bounded(26));
        words << word;
    }
    QByteArray bytes;
    // The last line can pass size by at most 80 bytes (79 characters and CR LF, added at size -
    // 1), so the spare 100 avoids a reallocation.
    bytes.reserve(size + 100);
    QByteArray line;
    while (bytes.size() < size) {
        const QByteArray &word = words.at(random.bounded(int(words.size())));
        if (line.size() + 1 + word.size() <= 79) {
            line += (line.isEmpty() ? "" : " ") + word;
            continue;
        }
        bytes += line;
        // The random choice is drawn only for Mixed, so after the first break its words differ
        // from those of a CrLf text of the same size.
        bytes += (breaks == Breaks::Mixed && random.bounded(2)) ? "\n" : "\r\n";
        // The word that did not fit starts the next line. Whatever is in line when the loop ends
        // is dropped, so the text ends with a line break.
        line = word;
    }
    return bytes;
}

QByteArray oneLine(qint64 size, bool spaces)
{
    QByteArray bytes(size, 'x');
    if (spaces) {
        // Spaces at 7, 15, 23 and so on make words of seven letters.
        for (qint64 i = 7; i < size; i += 8)
            bytes[i] = ' ';
    }
    return bytes;
}

// The time to type one character into the middle of the active document and show it.
double typeOneCharacter()
{
    frmNotePad *document = frmMDI::instance()->activeDocument();
    TextBox *box = document->Text1;
    box->setFocus();
    box->setSelStart(box->textLength() / 2);
    // Handles the events that the focus and caret changes left behind, so that they are not timed
    // with the key.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(box, Qt::Key_Z);
    // Paints at once instead of waiting for the event loop, so the sample includes the drawing.
    box->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const ThrowawaySettings settings;
    QTemporaryDir files;
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::No); });

    std::printf("| %-62s | %13s | %14s |\n", "operation", "median", "throughput");
    std::printf("|%s|%s|%s|\n", QByteArray(64, '-').data(), QByteArray(15, '-').data(),
        QByteArray(16, '-').data());

    // endProgram is the untimed step here, so it also runs before the first start, when no program
    // is up yet.
    row("start-up to the frame shown", medianMs(9, endProgram, [] {
        StartProgram();
        QCoreApplication::processEvents();
    }));

    startProgram();
    row("NewDocument, this machine's fonts",
        medianMs(
            9, [] {}, [] { FileCommands::NewDocument(); }));
    QStringList fonts;
    for (int i = 0; i < 500; ++i)
        fonts << QStringLiteral("Font %1").arg(i);
    Screen::setFontsForTesting(fonts);
    startProgram();
    row("NewDocument, 500 fonts",
        medianMs(
            9, [] {}, [] { FileCommands::NewDocument(); }));
    Screen::setFontsForTesting({});

    struct Sample
    {
        // Must begin with "LoadDocument ", 13 characters, because the typing and memory rows skip
        // that many to get the sample's description.
        const char *load;
        const char *write;
        QByteArray bytes;
    };
    // All the samples stay in memory until the end, about 161 MiB, and the resident memory rows
    // include them.
    const QList<Sample> samples {
        {"LoadDocument 64 KB of lines", "WriteDocument 64 KB of lines", lines(64 << 10)},
        {"LoadDocument 1 MB of lines", "WriteDocument 1 MB of lines", lines(1 << 20)},
        {"LoadDocument 20 MB of lines", "WriteDocument 20 MB of lines", lines(20 << 20)},
        {"LoadDocument 100 MB of lines", "WriteDocument 100 MB of lines", lines(100 << 20)},
        {"LoadDocument 20 MB, mixed CR LF / LF", "WriteDocument 20 MB, mixed CR LF / LF",
            lines(20 << 20, Breaks::Mixed)},
        {"LoadDocument 10 MB one line with spaces", "WriteDocument 10 MB one line with spaces",
            oneLine(10 << 20, true)},
        {"LoadDocument 10 MB one line without spaces",
            "WriteDocument 10 MB one line without spaces", oneLine(10 << 20, false)},
    };
    for (const Sample &sample : samples) {
        const QString path = files.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(sample.bytes) != sample.bytes.size())
            return 1;
        file.close();
        const int runs = sample.bytes.size() > (4 << 20) ? 3 : 9;
        // Drawn: the beginning is on screen and can be edited; whole: every line is in.
        const QByteArray drawn = QByteArray(sample.load) + ", drawn";
        row(drawn.constData(), medianMs(runs, startProgram, [&path] {
            LoadDocument(path);
            frmMDI::instance()->activeDocument()->Text1->repaint();
        }));
        // The last run may have loaded only the beginning; the rest is loaded here, untimed,
        // before the next measurement.
        frmMDI::instance()->activeDocument()->Text1->finishLoading();
        const QByteArray whole = QByteArray(sample.load) + ", whole";
        row(whole.constData(),
            medianMs(runs, startProgram,
                [&path] {
                    LoadDocument(path);
                    TextBox *box = frmMDI::instance()->activeDocument()->Text1;
                    box->repaint();
                    box->finishLoading();
                    box->repaint();
                }),
            sample.bytes.size());
        frmNotePad *document = frmMDI::instance()->activeDocument();
        // Writes the document left open by the last load, and does so before the typing below
        // changes its text.
        row(sample.write,
            medianMs(
                runs, [] {},
                [&] { DocumentFiles::WriteDocument(document->document(), document->Text1, path); }),
            sample.bytes.size());
        if (sample.bytes.size() > (4 << 20)) {
            const QByteArray what
                = QByteArray("type one character (one sample), ") + (sample.load + 13);
            row(what.constData(), typeOneCharacter());
        }
        // lines() never returns less than the size asked for, so the 20 MB samples reach this
        // limit; the 10 MB ones do not.
        if (sample.bytes.size() >= (20 << 20))
            std::printf("| %-62s | %10.1f MiB | %14s |\n",
                (QByteArray("resident memory (one reading), ") + (sample.load + 13)).constData(),
                residentKiB() / 1024.0, "");
    }
    endProgram();
    return 0;
}
