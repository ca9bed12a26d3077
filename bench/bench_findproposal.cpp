// Times Search > Find with a big selection in the real program (offscreen): from choosing the
// menu item to the Find dialog drawn, and the Find button's search for the whole proposal.
// Selections of 10 kB to 5 MB in one line of words. Prints the median of several runs.
#include "BenchSettings.h"
#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/ScreenScale.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "search/FindCommands.h"
#include "search/Search.h"
#include "search/frmFind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;

// Takes a copy to sort, and needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void runCase(frmNotePad *document, qsizetype size)
{
    QString selected;
    selected.reserve(size + 64);
    // The phrase has 41 characters, so the loop overshoots by at most 40, within the 64 reserved.
    // For 10,000 it stops at 10,004 and the last 4 are cut.
    while (selected.size() < size)
        selected += QStringLiteral("all work and no play makes a dull editor ");
    selected.truncate(size);
    document->Text1->setText(QStringLiteral("before ") + selected + QStringLiteral(" after"));

    std::vector<double> shown;
    std::vector<double> found;
    for (int run = 0; run < Runs; ++run) {
        // "before " is 7 characters long, so the selection starts right behind it. Each run
        // selects afresh and so starts from the same state.
        document->Text1->setSelStart(7);
        document->Text1->setSelLength(int(selected.size()));
        QElapsedTimer timer;
        timer.start();
        document->mnuSFind->trigger();
        frmFind *dialog = FindCommands::FindDialog();
        // Draws at once, so that the first figure includes the drawing.
        dialog->repaint();
        shown.push_back(millisecondsSince(timer));

        // Restarts the clock: the second figure covers only the search and the redraw after it.
        timer.start();
        dialog->cmdFind->click();
        dialog->repaint();
        found.push_back(millisecondsSince(timer));
        // A mismatch is only reported; the run's time still counts towards the median.
        if (document->Text1->SelLength() != selected.size())
            std::printf("  the search did not find the whole proposal\n");
        dialog->cmdcancel->click();
        // No event loop is running here to carry out a deleteLater, so pending deletions are
        // delivered by hand, outside both times, before the next run opens the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf(
        "%12lld %16.2f %16.2f\n", static_cast<long long>(size), median(shown), median(found));
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform must be settled before the QApplication is constructed.
    useOffscreenUnlessChosen();
    ScreenScale::apply();
    QApplication app(argc, argv);
    const ThrowawaySettings settings;
    MessageBoxes::setHandler([](const MessageBoxes::Request &) { return int(MessageBoxes::Ok); });

    frmMDI *frame = StartProgram();
    frame->show();
    std::printf("\nSearch > Find with a big selection, median of %d runs\n", Runs);
    std::printf("%12s %16s %16s\n", "characters", "ms to dialog", "ms to Find");
    for (qsizetype size : {10'000, 100'000, 1'000'000, 5 * 1024 * 1024})
        runCase(frame->activeDocument(), size);

    MessageBoxes::setHandler({});
    // The frame is a widget, so it goes before the QApplication does.
    delete frame;
    return 0;
}
