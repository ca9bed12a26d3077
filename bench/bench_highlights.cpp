// Times the marks of every match and finding as the user types, in a 20 MiB document in the
// real program (offscreen): a Page Down with the marks of a common word and without any, and one
// key typed into the Find dialog, the match near the end or nowhere. Two documents: lines of 80
// characters, and lines of 100,000 characters, which the text box holds in pieces. Prints the
// median time of each, in milliseconds.
#include "BenchSettings.h"
#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "search/FindCommands.h"
#include "search/MatchHighlights.h"
#include "search/Search.h"
#include "search/frmFind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype DocumentSize = 20 * 1024 * 1024;
constexpr int Runs = 21;

// Lines of words, the same every run, with "needle" once near the end.
QString fillerText(int lineLength)
{
    const QStringList words {"the", "of", "and", "a", "to", "in", "is", "you", "that", "it", "he",
        "was", "for", "on", "are", "as", "with", "his", "they", "at", "be", "this", "have", "from"};
    quint32 state = 12345;
    QString text;
    text.reserve(DocumentSize + lineLength);
    while (text.size() < DocumentSize) {
        QString row;
        while (row.size() < lineLength - 1) {
            state = state * 1103515245u + 12345u;
            row += words.at(int(((state >> 16) & 0x7fff) % words.size()));
            row += QLatin1Char(' ');
        }
        row.truncate(lineLength - 1);
        text += row;
        text += QLatin1Char('\n');
    }
    text.truncate(DocumentSize);
    text.replace(text.size() - 40, 6, QStringLiteral("needle"));
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of `step`, each run drawn before the next, in milliseconds.
double timed(const std::function<void()> &step)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        // The marks come from the event loop, and so does the drawing.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void runCases(TextBox *box, int lineLength)
{
    box->setText(fillerText(lineLength));
    box->finishLoading();
    box->setFocus();
    std::printf("\n%lld characters in lines of %d, median of %d\n",
        static_cast<long long>(DocumentSize), lineLength, Runs);
    auto pageDown = [box] { QTest::keyClick(box, Qt::Key_PageDown); };

    Search::SearchText.clear();
    MatchHighlights::Refresh();
    QCoreApplication::processEvents();
    box->setSelStart(0);
    std::printf("%-44s %8.2f ms\n", "Page Down, nothing marked", timed(pageDown));
    Search::SearchText = QStringLiteral("the");
    MatchHighlights::Refresh();
    box->setSelStart(0);
    std::printf("%-44s %8.2f ms\n", "Page Down, every \"the\" marked", timed(pageDown));
    std::printf("%-44s %8lld\n", "  matches marked on the screen",
        static_cast<long long>(box->findChild<MatchHighlights *>()->marked().size()));
    Search::SearchText.clear();

    const struct
    {
        const char *name;
        QString typed;
    } keys[] {{"a key in Find, the match near the end", QStringLiteral("needle")},
        {"a key in Find, no match", QStringLiteral("nozzle")}};
    for (const auto &key : keys) {
        box->setSelStart(0);
        FindCommands::ShowFind(box);
        frmFind *dialog = FindCommands::FindDialog();
        dialog->Text1->setFocus();
        QTest::keyClicks(dialog->Text1, key.typed.chopped(1));
        const double ms = timed([dialog, &key] {
            QTest::keyClick(dialog->Text1, key.typed.back().toLatin1());
            QTest::keyClick(dialog->Text1, Qt::Key_Backspace);
        });
        std::printf("%-44s %8.2f ms\n", key.name, ms / 2);
        dialog->close();
        QCoreApplication::processEvents();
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

    MessageBoxes::setHandler({});
    delete frame;
    return 0;
}
