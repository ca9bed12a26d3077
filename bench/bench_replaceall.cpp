// Times, in the real program (offscreen) with a 100 MiB document: Find of a missing word, Find
// Next in the Replace dialog, Replace All of a word that occurs 500,000 times, and its undo. For
// each: how long it takes, the longest the event loop went without a turn while it ran, and the
// peak memory over the memory before it. A run that does not do what it should (a count, the
// text after the undo, a progress dialog) stops the benchmark with an error instead of a figure.
#include "BenchSettings.h"
#include "BenchTexts.h"
#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "search/FindCommands.h"
#include "search/Search.h"
#include "search/frmReplace.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr qsizetype HugeSize = 100 * 1024 * 1024;
constexpr int Occurrences = 500000;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_replaceall: %s; no figures\n", what);
    std::exit(1);
}

QString hugeText()
{
    return targetLines(HugeSize, Occurrences);
}

// A figure of /proc/self/status, in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// Starts the peak memory afresh from the memory now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Figures
{
    double ms = 0;
    double longestGapMs = 0;
    double beforeMiB = 0;
    double peakMiB = 0;
    // Whether a progress dialog was up at some turn.
    bool sawProgress = false;
};

// Runs `run`, then the events it left behind, timing the whole and the longest gap between two
// turns of a timer that wants to run every 5 ms.
Figures measure(const std::function<void()> &run)
{
    QApplication::processEvents();
    Figures figures;
    figures.beforeMiB = statusMiB("VmRSS:");
    resetPeak();
    QElapsedTimer sinceTurn;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        figures.longestGapMs = qMax(figures.longestGapMs, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
        if (qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
            figures.sawProgress = true;
    });
    QElapsedTimer timer;
    timer.start();
    sinceTurn.start();
    ticks.start();
    run();
    QApplication::processEvents();
    figures.ms = double(timer.nsecsElapsed()) / 1e6;
    figures.longestGapMs = qMax(figures.longestGapMs, double(sinceTurn.nsecsElapsed()) / 1e6);
    ticks.stop();
    figures.peakMiB = statusMiB("VmHWM:");
    return figures;
}

void print(const char *what, const Figures &figures)
{
    std::printf("%-40s %9.1f ms, longest gap %7.1f ms, memory %6.0f MiB, peak %6.0f MiB\n", what,
        figures.ms, figures.longestGapMs, figures.beforeMiB, figures.peakMiB);
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const ThrowawaySettings settings;
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::Ok); });

    // With --bare a text box of its own, without the rest of the program (the recovery
    // journal, the status bar), shows what Replace All itself costs.
    const bool bare = app.arguments().contains(QStringLiteral("--bare"));
    frmMDI *frame = bare ? nullptr : StartProgram();
    static TextBox *box = bare ? new TextBox : frame->activeDocument()->Text1;
    if (bare) {
        box->resize(800, 600);
        box->show();
        Search::SetActiveText([] { return box; });
    }
    box->setFocus();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    {
        const QString text = hugeText();
        box->setText(text);
    }
    box->finishLoading();
    box->setSelStart(0);

    Search::SearchText = QStringLiteral("absent");
    Search::SearchMatchCase = 0;
    Search::SearchDirection = Search::Down;
    Search::SearchFromCaret = true;
    const Figures find = measure([] { Search::RunSearch(); });
    if (box->SelLength() != 0)
        fail("Find found a word that is not there");
    print("Find of a missing word in 100 MiB", find);

    const int lengthBefore = box->textLength();
    FindCommands::ShowReplace(box);
    frmReplace *dialog = frmReplace::loaded();
    dialog->txtFind->setText(QStringLiteral("absent"));
    const Figures findNext = measure([dialog] { dialog->cmdFindNext->click(); });
    if (box->SelLength() != 0)
        fail("Find Next found a word that is not there");
    print("Find Next in Replace, a missing word", findNext);
    dialog->txtFind->setText(QStringLiteral("targt"));
    dialog->txtReplace->setText(QStringLiteral("goal"));
    dialog->chkWord->setChecked(true);
    const Figures replacing = measure([dialog] { dialog->cmdReplaceAll->click(); });
    if (dialog->lblResult->text() != QStringLiteral("Replaced %1 occurrences.").arg(Occurrences))
        fail("Replace All did not replace every occurrence");
    if (box->textLength() != lengthBefore - Occurrences)
        fail("Replace All left a text of the wrong length");
    print("Replace All, 500,000 words in 100 MiB", replacing);
    if (replacing.ms > 1000 && !replacing.sawProgress)
        fail("Replace All ran a second without showing its progress");

    const Figures undoing = measure([frame] {
        if (frame)
            frame->activeDocument()->mnuEUndo->trigger();
        else
            box->undo();
    });
    if (box->textLength() != lengthBefore || box->Text() != hugeText())
        fail("undo did not bring the text back");
    print("its undo", undoing);

    MessageBoxes::setHandler({});
    if (bare)
        delete box;
    delete frame;
    return 0;
}
