// Prototypes of other ways to hold a big text, measured beside the text box the program uses:
// each loads 100 MB of word lines (or one 10 MB line) offscreen, wrapping on, undo off, and
// reports the time until the text is set, drawn and the widget idle, its resident memory (and
// the peak, which includes the text it was given), the time to go to the end and show it, and
// the time per typed character at the end and in the middle.
// Every engine runs in a process of its own (this program started again with --engine), so
// each one's memory is its own. Engines named on the command line (textbox, blocks, joined16,
// joined64, scintilla, scintilla-wrap) are the only ones measured.
#include "platform/text/TextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#ifdef PELWICK_HAVE_QSCINTILLA
#include <Qsci/qsciscintilla.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr qsizetype LinesSize = 100'000'000;
constexpr qsizetype LineSize = 10'000'000;
constexpr int TypedKeys = 21;

// Word lines of up to 79 characters and line feeds, about `size` characters; with `oneLine`,
// the words make one line.
QString words(qsizetype size, bool oneLine)
{
    QRandomGenerator random(90210);
    QList<QString> vocabulary;
    for (int i = 0; i < 4096; ++i) {
        QString word;
        for (int length = 2 + random.bounded(9); length > 0; --length)
            word += QChar(u'a' + random.bounded(26));
        vocabulary << word;
    }
    QString text;
    text.reserve(size + 100);
    qsizetype lineStart = 0;
    while (text.size() < size) {
        const QString &word = vocabulary.at(random.bounded(int(vocabulary.size())));
        if (text.size() > lineStart) {
            const bool breakHere = !oneLine && text.size() - lineStart + 1 + word.size() > 79;
            text += breakHere ? u'\n' : u' ';
            if (breakHere)
                lineStart = text.size();
        }
        text += word;
    }
    return text + u'\n';
}

// The same text with `perBlock` lines to a block: the lines inside a block are joined by the
// line separator (U+2028), which Qt lays out as a line break inside the block.
QString joined(QString text, int perBlock)
{
    int inBlock = 0;
    for (QChar &c : text) {
        if (c == u'\n' && ++inBlock % perBlock != 0)
            c = QChar::LineSeparator;
    }
    return text;
}

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuMs()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Lets the event loop run until the process uses less than 5 ms of CPU time in 100 ms: what a
// widget does in the background (laying out, wrapping) is done then.
void waitUntilIdle()
{
    for (;;) {
        const double before = cpuMs();
        QEventLoop slice;
        QTimer::singleShot(100, &slice, &QEventLoop::quit);
        slice.exec();
        if (cpuMs() - before < 5)
            return;
    }
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// What an engine has to offer the probe.
struct Engine
{
    QWidget *widget;
    std::function<void(const QString &)> setText;
    std::function<void(int)> moveTo; // a position in the text, in characters
    std::function<int()> length;
    std::function<void()> goToEnd;
};

// Prints one cell of the engine's row, at once, so that what was measured before a time-out
// is there.
void cell(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QString ms(double value)
{
    return QStringLiteral("%1 ms").arg(value, 0, 'f', value < 10 ? 2 : 0);
}

// The typing probe: one key at `position`, shown, TypedKeys times or for 10 s; the median and
// the worst time.
QString typing(Engine &engine, int position)
{
    engine.moveTo(position);
    engine.widget->repaint();
    QCoreApplication::processEvents();
    QList<double> times;
    QElapsedTimer probing;
    probing.start();
    while (times.size() < TypedKeys && probing.elapsed() < 10000) {
        times << msOf([&engine] {
            QTest::keyClick(engine.widget, Qt::Key_Z);
            engine.widget->repaint();
        });
    }
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1 / %2 (%3 keys)")
        .arg(ms(times.at(times.size() / 2)), ms(times.last()))
        .arg(times.size());
}

// The text is given away: the memory figures are the engine's, without the text it was given.
int probe(Engine &engine, QString text)
{
    QWidget *widget = engine.widget;
    widget->resize(1000, 800);
    widget->show();
    widget->setFocus();
    QCoreApplication::processEvents();
    const double set = msOf([&] { engine.setText(text); });
    text = QString();
    cell(ms(set));
    const double drawn = set + msOf([widget] {
        widget->repaint();
        QCoreApplication::processEvents();
    });
    cell(ms(drawn));
    cell(ms(drawn + msOf(waitUntilIdle)));
    cell(QStringLiteral("%1 / %2 MiB")
             .arg(statusKiB("VmRSS:") / 1024)
             .arg(statusKiB("VmHWM:") / 1024));
    cell(ms(msOf([&] {
        engine.goToEnd();
        widget->repaint();
    })));
    cell(typing(engine, engine.length()));
    cell(typing(engine, engine.length() / 2));
    return 0;
}

Engine plainTextEdit(QPlainTextEdit *edit)
{
    edit->document()->setUndoRedoEnabled(false);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return {edit, [edit](const QString &text) { edit->setPlainText(text); },
        [edit](int position) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(std::min(position, edit->document()->characterCount() - 1));
            edit->setTextCursor(cursor);
        },
        [edit] { return edit->document()->characterCount() - 1; },
        [edit] { edit->moveCursor(QTextCursor::End); }};
}

Engine textBox(TextBox *box)
{
    box->document()->setUndoRedoEnabled(false);
    return {box,
        [box](const QString &text) {
            box->setText(text);
            box->finishLoading();
        },
        [box](int position) { box->setSelStart(position); }, [box] { return box->textLength(); },
        [box] { box->moveCursor(QTextCursor::End); }};
}

#ifdef PELWICK_HAVE_QSCINTILLA
Engine scintilla(QsciScintilla *editor, bool wrap)
{
    editor->setUtf8(true);
    // Plain text: the null lexer, so nothing waits for styling.
    editor->SendScintilla(QsciScintillaBase::SCI_SETLEXER, QsciScintillaBase::SCLEX_NULL);
    editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    return {editor, [editor](const QString &text) { editor->setText(text); },
        [editor](int position) {
            editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(position));
        },
        [editor] { return int(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)); },
        [editor] { editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND); }};
}
#endif

struct Candidate
{
    const char *name;
    const char *label;
    bool longLine; // also probed with one 10 MB line
};

const Candidate candidates[] = {
    {"textbox", "TextBox today: one block per line, long lines in pieces", true},
    {"blocks", "QPlainTextEdit, one block per line", true},
    {"joined16", "QPlainTextEdit, 16 lines a block (U+2028)", false},
    {"joined64", "QPlainTextEdit, 64 lines a block (U+2028)", false},
#ifdef PELWICK_HAVE_QSCINTILLA
    {"scintilla", "QScintilla 2.13, no wrapping", true},
    {"scintilla-wrap", "QScintilla 2.13, word wrap", true},
#endif
};

int runEngine(const QString &name, bool longLine)
{
    QString text = words(longLine ? LineSize : LinesSize, longLine);
    if (name == QLatin1String("textbox")) {
        TextBox box;
        Engine engine = textBox(&box);
        return probe(engine, std::move(text));
    }
    if (name == QLatin1String("blocks") || name.startsWith(QLatin1String("joined"))) {
        QPlainTextEdit edit;
        Engine engine = plainTextEdit(&edit);
        const int perBlock = name.mid(6).toInt();
        if (perBlock > 1)
            text = joined(std::move(text), perBlock);
        return probe(engine, std::move(text));
    }
#ifdef PELWICK_HAVE_QSCINTILLA
    if (name.startsWith(QLatin1String("scintilla"))) {
        QsciScintilla editor;
        Engine engine = scintilla(&editor, name.endsWith(QLatin1String("wrap")));
        return probe(engine, std::move(text));
    }
#endif
    std::fprintf(stderr, "no engine %s\n", qPrintable(name));
    return 2;
}

constexpr int Cells = 7;

// Runs one engine in a process of its own; the cells of its row, and after a failure what
// failed in the first cell not measured.
QStringList measure(const char *program, const Candidate &candidate, bool longLine, int timeoutS)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments {QStringLiteral("--engine"), QLatin1String(candidate.name)};
    if (longLine)
        arguments << QStringLiteral("--long-line");
    child.start(QString::fromLocal8Bit(program), arguments);
    const bool finished = child.waitForFinished(timeoutS * 1000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    QStringList cells
        = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (!finished)
        cells << QStringLiteral("failed: not done in %1 s").arg(timeoutS);
    else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || cells.size() != Cells)
        cells << QStringLiteral("failed: exit code %1").arg(child.exitCode());
    return cells;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--engine"))
        return runEngine(arguments.at(2), arguments.contains(QLatin1String("--long-line")));

    const int timeoutS = qEnvironmentVariableIntValue("BENCH_ENGINES_TIMEOUT_S") > 0
        ? qEnvironmentVariableIntValue("BENCH_ENGINES_TIMEOUT_S")
        : 300;
    bool allMeasured = true;
    for (const bool longLine : {false, true}) {
        std::printf("\n%s, offscreen, wrapping on (unless the row says otherwise), undo off; one "
                    "run each; typing: median / worst time per key\n\n",
            longLine ? "One 10 MB line of words" : "100 MB of word lines (1.28 M lines)");
        std::printf("| engine | set | drawn | idle | memory idle / peak | to the end | type at "
                    "the end | type in the middle |\n|---|---|---|---|---|---|---|---|\n");
        for (const Candidate &candidate : candidates) {
            if ((longLine && !candidate.longLine)
                || (arguments.size() > 1 && !arguments.contains(QLatin1String(candidate.name))))
                continue;
            QStringList cells = measure(argv[0], candidate, longLine, timeoutS);
            if (cells.size() != Cells)
                allMeasured = false;
            while (cells.size() < Cells)
                cells << QString();
            std::printf(
                "| %s | %s |\n", candidate.label, qPrintable(cells.join(QStringLiteral(" | "))));
            std::fflush(stdout);
        }
    }
#ifndef PELWICK_HAVE_QSCINTILLA
    std::printf(
        "\nQScintilla was not found when this was built (libqscintilla2-qt6-dev): its rows are "
        "left out.\n");
#endif
    return allMeasured ? 0 : 1;
}
