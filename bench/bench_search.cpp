// Times RunSearch over a 20 MiB document in the real program (offscreen): downward and upward,
// with the match near the far end of the search and with no match, with and without Match
// Case, and once more right after an edit, when the searchable text has to be built again.
// Two documents: lines of 80 characters, and lines of 100,000 characters, which the text box
// holds in pieces. Prints the median time per search and the document's size in bytes divided
// by that time.
#include "BenchSettings.h"
#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "search/Search.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype DocumentSize = 20 * 1024 * 1024;
constexpr int Runs = 21;

// Lines of ordinary English words, the same every run; none of the searched words occur.
QString fillerText(int lineLength, qsizetype size = DocumentSize)
{
    const QStringList words {"the", "of", "and", "a", "to", "in", "is", "you", "that", "it", "he",
        "was", "for", "on", "are", "as", "with", "his", "they", "at", "be", "this", "have", "from",
        "or", "one", "had", "by", "word", "but", "not", "what", "all", "were", "we", "when", "your",
        "can", "said", "there", "use", "an", "each", "which", "she", "do", "how", "their", "if",
        "nearly", "needs", "eagle", "noble", "nested", "needed"};
    quint32 state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    QString text;
    text.reserve(size + lineLength);
    while (text.size() < size) {
        QString row;
        while (row.size() < lineLength - 1) {
            row += words.at(int(next() % words.size()));
            row += QLatin1Char(' ');
        }
        row.truncate(lineLength - 1);
        text += row;
        text += QLatin1Char('\n');
    }
    text.truncate(size);
    // One match in the first line and one in the last, for the upward and downward cases.
    text.replace(10, 6, QStringLiteral("noodle"));
    text.replace(text.size() - 40, 6, QStringLiteral("needle"));
    return text;
}

struct Case
{
    const char *name;
    bool up;
    bool matchCase;
    QString needle;
    bool afterEdit = false;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all {
        {"down, match near the end", false, true, QStringLiteral("needle")},
        {"down, match near the end", false, false, QStringLiteral("NEEDLE")},
        {"down, no match", false, true, QStringLiteral("nozzle")},
        {"down, no match", false, false, QStringLiteral("NOZZLE")},
        {"up, match near the start", true, true, QStringLiteral("noodle")},
        {"up, match near the start", true, false, QStringLiteral("NOODLE")},
        {"up, no match", true, true, QStringLiteral("nozzle")},
        {"up, no match", true, false, QStringLiteral("NOZZLE")},
        {"down, no match, 2 characters", false, true, QStringLiteral("zq")},
        {"down, no match, 2 characters", false, false, QStringLiteral("ZQ")},
        {"down, no match, after an edit", false, true, QStringLiteral("nozzle"), true},
        {"down, no match, after an edit", false, false, QStringLiteral("NOZZLE"), true},
    };
    return all;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of one case, in milliseconds.
double timeCase(TextBox *box, const Case &c, int runs = Runs)
{
    Search::SearchText = c.needle;
    Search::SearchMatchCase = c.matchCase ? 1 : 0;
    Search::SearchDirection = c.up ? Search::Up : Search::Down;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (c.afterEdit) {
            QTextCursor cursor(box->document());
            cursor.insertText(QStringLiteral("x"));
            cursor.deletePreviousChar();
        }
        box->setSelStart(c.up ? box->textLength() : 0);
        Search::SearchFromCaret = true;
        QElapsedTimer timer;
        timer.start();
        Search::RunSearch();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void runCases(TextBox *box, int lineLength)
{
    const QString text = fillerText(lineLength);
    box->setText(text);
    const qsizetype bytes = text.toUtf8().size();
    std::printf("\nRunSearch over %lld bytes in lines of %d characters, median of %d searches\n",
        static_cast<long long>(bytes), lineLength, Runs);
    std::printf("%-32s %-10s %12s %12s\n", "case", "match case", "ms/search", "MB/s");
    for (const Case &c : cases()) {
        const double ms = timeCase(box, c);
        std::printf("%-32s %-10s %12.2f %12.0f\n", c.name, c.matchCase ? "on" : "off", ms,
            double(bytes) / 1e6 / (ms / 1e3));
    }
}

// A text too big to keep a copy of is searched a part at a time; a long line in it is shown in
// pieces, which must cost no more than short lines.
void runBigCases(TextBox *box)
{
    constexpr qsizetype BigSize = qsizetype(80) << 20;
    constexpr int BigRuns = 5;
    std::printf("\nRunSearch of a missing word over %lld characters in lines of 80, median of %d\n",
        static_cast<long long>(BigSize), BigRuns);
    std::printf("%-40s %12s\n", "text", "ms/search");
    for (const bool longLine : {false, true}) {
        QString text = fillerText(80, BigSize);
        if (longLine)
            text.insert(text.indexOf(QLatin1Char('\n'), text.size() / 2) + 1,
                QStringLiteral("one long line ").repeated(215) + QLatin1Char('\n'));
        box->setText(text);
        while (box->isLoading())
            QCoreApplication::processEvents();
        const Case missing {"", false, true, QStringLiteral("nozzle")};
        std::printf("%-40s %12.1f\n",
            longLine ? "one 3,010-character line in the middle" : "short lines only",
            timeCase(box, missing, BigRuns));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const ThrowawaySettings settings;
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::Ok); });

    frmMDI *frame = StartProgram();
    TextBox *box = frame->activeDocument()->Text1;
    runCases(box, 80);
    runCases(box, 100000);
    runBigCases(box);

    MessageBoxes::setHandler({});
    delete frame;
    return 0;
}
