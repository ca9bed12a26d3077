// Times RunSearch over a 20 MiB document in the real program (offscreen): downward and upward,
// with the match near the far end of the search and with no match, with and without Match
// Case, and once more right after an edit, when the searchable text has to be built again.
// Prints the median time per search and the document's size in bytes divided by that time.
#include "app/frmMDI.h"
#include "documents/frmNotePad.h"
#include "platform/MessageBox.h"
#include "platform/TextBox.h"
#include "search/Search.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int LineCount = 262144; // of 80 characters: 20 MiB
constexpr int Runs = 21;

// Lines of ordinary English words, the same every run; none of the searched words occur.
QString fillerText()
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
    text.reserve(qsizetype(LineCount) * 80);
    for (int line = 0; line < LineCount; ++line) {
        QString row;
        while (row.size() < 79) {
            row += words.at(int(next() % words.size()));
            row += QLatin1Char(' ');
        }
        row.truncate(79);
        text += row;
        text += QLatin1Char('\n');
    }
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program reads its settings store at start; this one is empty and thrown away.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    int messages = 0;
    MessageBoxes::setHandler([&messages](const MessageBoxes::Request &) {
        ++messages;
        return int(MessageBoxes::Ok);
    });

    frmMDI *frame = StartProgram();
    TextBox *box = frame->activeDocument()->Text1;
    QString text = fillerText();
    // One match in the first line and one in the last, for the upward and downward cases.
    text.replace(10, 6, QStringLiteral("noodle"));
    text.replace(text.size() - 40, 6, QStringLiteral("needle"));
    box->setText(text);
    const qsizetype bytes = text.toUtf8().size();

    const std::vector<Case> cases {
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

    std::printf("RunSearch over %lld bytes (%d lines), median of %d searches\n",
        static_cast<long long>(bytes), LineCount, Runs);
    std::printf("%-32s %-10s %12s %12s\n", "case", "match case", "ms/search", "MB/s");
    for (const Case &c : cases) {
        Search::SearchText = c.needle;
        Search::SearchMatchCase = c.matchCase ? 1 : 0;
        Search::SearchDirection = c.up ? 0 : 1;
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            if (c.afterEdit) {
                QTextCursor cursor(box->document());
                cursor.insertText(QStringLiteral("x"));
                cursor.deletePreviousChar();
            }
            box->setSelStart(c.up ? int(text.size()) : 0);
            Search::SearchFromCaret = true;
            QElapsedTimer timer;
            timer.start();
            Search::RunSearch();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double ms = median(times);
        std::printf("%-32s %-10s %12.2f %12.0f\n", c.name, c.matchCase ? "on" : "off", ms,
            double(bytes) / 1e6 / (ms / 1e3));
    }
    std::printf("(%d \"Cannot find\" messages answered)\n", messages);
    MessageBoxes::setHandler({});
    delete frame;
    return 0;
}
