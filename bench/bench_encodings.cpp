// Times reading a 20 MB legacy file against a UTF-8 file of the same size: the charset detector
// alone, TextFile::decode (which finds the encoding and decodes), and opening the file in the
// real program (offscreen) until its beginning is drawn. Prints medians.
#include "BenchSettings.h"
#include "BenchTexts.h"
#include "app/frmMDI.h"
#include "documents/codec/CharsetDetection.h"
#include "documents/codec/LegacyEncodings.h"
#include "documents/codec/TextFile.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype FileSize = 20 * 1024 * 1024;
constexpr int Runs = 5;

// setUp runs before every run but outside the timer, so its cost stays out of the figure. Runs is
// odd, so the result is a time really measured: with 5 runs, index 5 / 2 = 2, the third smallest.
double medianMs(const std::function<void()> &setUp, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        setUp();
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Lines of prose in one language, repeated in a varying order to about FileSize bytes in
// `encoding`.
QByteArray prose(const QStringList &lines, TextFile::Encoding encoding)
{
    QString text;
    quint32 state = 2027;
    qsizetype bytes = 0;
    while (bytes < FileSize) {
        // The fixed seed gives the same text every time, and both samples of a language draw their
        // lines in the same order. The product wraps modulo 2^32; the upper half picks the line
        // because the low bits of such a generator repeat quickly. The first step from 2027 gives
        // 3442420040, and >> 16 makes that 52527: index 3 of four lines, index 0 of three.
        state = state * 1103515245u + 12345u;
        const QString &line = lines.at(int((state >> 16) % lines.size()));
        text += line + QLatin1Char('\n');
        bytes += encoding == TextFile::Encoding::Utf8 ? line.toUtf8().size() + 1 : line.size() * 2;
    }
    // The loop ends with at least FileSize bytes counted, line feeds included, so this cut leaves
    // exactly FileSize.
    if (encoding == TextFile::Encoding::Utf8)
        return text.toUtf8().left(FileSize);
    QByteArray encoded = *LegacyEncodings::encode(text, encoding);
    // Cutting after a line feed splits no two-byte character: 0x0A is never the second byte of one
    // in Shift-JIS or GB2312.
    return encoded.left(encoded.lastIndexOf('\n', FileSize) + 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QApplication, whose constructor picks the platform plugin.
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const ThrowawaySettings settings;
    QTemporaryDir files;
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::No); });

    const QStringList japanese = {QStringLiteral("吾輩は猫である。名前はまだ無い。"),
        QStringLiteral("どこで生れたかとんと見当がつかぬ。"),
        QStringLiteral("何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"),
        QStringLiteral("このテキストは古いエディタで保存されたものです。")};
    const QStringList chinese = {QStringLiteral("今天天气很好，我们去公园散步吧。"),
        QStringLiteral("这个文件是用旧的编辑器保存的，里面有一些中文句子。"),
        QStringLiteral("春天来了，花都开了，孩子们在草地上玩耍。")};
    const QStringList russian = {
        QStringLiteral("Сегодня прекрасная погода, и мы идём гулять в парк."),
        QStringLiteral("Этот файл был сохранён старым редактором, в нём несколько предложений."),
        QStringLiteral("Весной распускаются цветы, а дети играют на траве.")};
    struct Sample
    {
        const char *name;
        QByteArray bytes;
    };
    const QList<Sample> samples {
        {"Japanese, UTF-8", prose(japanese, TextFile::Encoding::Utf8)},
        {"Japanese, Shift-JIS", prose(japanese, TextFile::Encoding::ShiftJis)},
        {"Chinese, UTF-8", prose(chinese, TextFile::Encoding::Utf8)},
        {"Chinese, GB2312", prose(chinese, TextFile::Encoding::Gb2312)},
        {"Russian, UTF-8", prose(russian, TextFile::Encoding::Utf8)},
        {"Russian, Windows-1251", prose(russian, TextFile::Encoding::Windows1251)},
    };

    std::printf("| 20 MB file | read as | detector | decode | opened, drawn |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Sample &sample : samples) {
        const double detector = medianMs([] {}, [&] { CharsetDetection::detect(sample.bytes); });
        QString readAs;
        // readAs keeps the name from the last run, so the table shows which encoding the time was
        // spent on.
        const double decode = medianMs(
            [] {}, [&] { readAs = TextFile::encodingName(TextFile::decode(sample.bytes).format); });
        const QString path = files.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        // WriteOnly truncates, so one path serves the samples in turn.
        if (!file.open(QIODevice::WriteOnly) || file.write(sample.bytes) != sample.bytes.size())
            return 1;
        // Flushes what QFile still buffers, before LoadDocument gets the path.
        file.close();
        // startProgram is the untimed set-up: it deletes the previous windows, so each run loads
        // into a program just started. repaint draws at once instead of waiting for the event
        // loop, which keeps the drawing inside the time.
        const double drawn = medianMs(startProgram, [&path] {
            LoadDocument(path);
            frmMDI::instance()->activeDocument()->Text1->repaint();
        });
        std::printf("| %s | %s | %.1f ms | %.1f ms | %.1f ms |\n", sample.name, qPrintable(readAs),
            detector, decode, drawn);
    }
    // The last run's windows are deleted while the QApplication and the temporary folders still
    // exist.
    endProgram();
    return 0;
}
