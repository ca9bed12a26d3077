// Times the everyday editing commands on big documents in the real program (offscreen):
// Replace All of a word that occurs 100,000 times in a 20 MiB document, and its undo; Go To the
// last line of that document; one keystroke with the status bar shown and hidden, in it and in a
// 10 MiB document of one line; Find Previous from the end of the 20 MiB document to a match
// near its start. Prints the median of several runs; a run that does not do what it should
// (a count, a place) stops the benchmark with an error instead of a figure.
#include "BenchSettings.h"
#include "BenchTexts.h"
#include "app/frmMDI.h"
#include "documents/window/StatusBar.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"
#include "platform/widgets/MessageBox.h"
#include "search/FindCommands.h"
#include "search/GoToLine.h"
#include "search/Search.h"
#include "search/frmReplace.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype BigSize = 20 * 1024 * 1024;
constexpr qsizetype OneLineSize = 10 * 1024 * 1024;
// Big enough that its lines share blocks.
constexpr qsizetype HugeSize = 100 * 1024 * 1024;
constexpr int Occurrences = 100000;
constexpr int Runs = 5;
constexpr int Keystrokes = 200;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_editing: %s; no figures\n", what);
    std::exit(1);
}

// Lines of 80 characters of filler words, "target" spread evenly `Occurrences` times, and
// "marker" once in the first line.
QString bigText()
{
    QString text = targetLines(BigSize, Occurrences);
    text.replace(0, 5, QStringLiteral("mark "));
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

void replaceAll(frmNotePad *document, const QString &text)
{
    std::vector<double> replacing, undoing;
    for (int run = 0; run < Runs; ++run) {
        document->Text1->setText(text);
        document->Text1->setSelStart(0);
        FindCommands::ShowReplace(document->Text1);
        frmReplace *dialog = frmReplace::loaded();
        dialog->txtFind->setText(QStringLiteral("targt"));
        dialog->txtReplace->setText(QStringLiteral("goal"));
        dialog->chkWord->setChecked(true);
        replacing.push_back(timeMs([dialog] { dialog->cmdReplaceAll->click(); }));
        if (dialog->lblResult->text()
            != QStringLiteral("Replaced %1 occurrences.").arg(Occurrences))
            fail("Replace All did not replace every occurrence");
        undoing.push_back(timeMs([document] { document->mnuEUndo->trigger(); }));
        if (document->Text1->textLength() != text.size())
            fail("undo did not bring the text back");
    }
    std::printf("%-52s %10.1f ms\n", "Replace All, 100,000 words in 20 MiB", median(replacing));
    std::printf("%-52s %10.1f ms\n", "its undo", median(undoing));
}

void goToLastLine(frmNotePad *document, const QString &what)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        document->Text1->setSelStart(0);
        GoToLine::Ask(document->Text1);
        auto *dialog = qobject_cast<frmGoTo *>(QApplication::activeModalWidget());
        if (!dialog)
            fail("the Go To dialog did not open");
        const int last = dialog->spnLine->maximum();
        dialog->spnLine->setValue(last);
        times.push_back(timeMs([dialog] { dialog->accept(); }));
        QApplication::processEvents();
        if (TextLines::caretPlace(document->Text1).line != last)
            fail("Go To did not reach the last line");
    }
    std::printf("%-52s %10.2f ms\n", qPrintable("Go To the last line, " + what), median(times));
}

// The time of one typed character, the status bar shown or hidden, in the middle of the text.
double keystroke(frmNotePad *document, bool statusBarShown)
{
    StatusBar::SetShown(statusBarShown);
    document->Text1->setSelStart(document->Text1->textLength() / 2);
    std::vector<double> times;
    for (int i = 0; i < Keystrokes; ++i)
        times.push_back(timeMs([document] { QTest::keyClick(document->Text1, Qt::Key_A); }));
    return median(times);
}

void typing(frmNotePad *document, const QString &what)
{
    const double shown = keystroke(document, true);
    const double hidden = keystroke(document, false);
    StatusBar::SetShown(true);
    std::printf("%-52s %10.3f ms\n", qPrintable("keystroke with the status bar, " + what), shown);
    std::printf("%-52s %10.3f ms\n", qPrintable("keystroke without it, " + what), hidden);
}

void findPrevious(frmNotePad *document)
{
    Search::SearchText = QStringLiteral("mark");
    Search::SearchMatchCase = 1;
    Search::SearchDirection = Search::Down;
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        document->Text1->setSelStart(document->Text1->textLength());
        Search::SearchFromCaret = true;
        times.push_back(timeMs([document] { FindCommands::FindPrevious(document->Text1); }));
        if (document->Text1->SelStart() != 0)
            fail("Find Previous did not find the match at the start");
    }
    std::printf("%-52s %10.1f ms\n", "Find Previous over 20 MiB", median(times));
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const ThrowawaySettings settings;
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::Ok); });

    frmMDI *frame = StartProgram();
    frmNotePad *document = frame->activeDocument();
    document->Text1->setFocus();
    const QString text = bigText();

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("median of %d runs (keystrokes: of %d)\n", Runs, Keystrokes);
    replaceAll(document, text);
    document->Text1->setText(text);
    goToLastLine(document, "20 MiB");
    typing(document, "20 MiB");
    document->Text1->setText(text);
    findPrevious(document);

    document->Text1->setText(QString(OneLineSize, QLatin1Char('x')));
    goToLastLine(document, "10 MiB of one line");
    typing(document, "10 MiB of one line");

    QString huge;
    huge.reserve(HugeSize + text.size());
    while (huge.size() < HugeSize)
        huge += text;
    huge.truncate(HugeSize);
    document->Text1->setText(huge);
    document->Text1->finishLoading();
    if (!document->Text1->joinsLines())
        fail("the 100 MiB text does not join its lines");
    goToLastLine(document, "100 MiB of lines, joined");
    typing(document, "100 MiB of lines, joined");

    MessageBoxes::setHandler({});
    delete frame;
    return 0;
}
