#include "search/MatchHighlights.h"

#include "search/Search.h"
#include "search/TextFinder.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPalette>
#include <QTextBlock>

namespace {

QList<MatchHighlights *> everyHighlighter;
std::optional<QString> previewed;

// The marks' colour: the selection's, faded into the text's background, so the match selected
// stands out among them in any colour scheme.
QColor markColour(const QPalette &colours)
{
    const QColor base = colours.color(QPalette::Base);
    const QColor selection = colours.color(QPalette::Highlight);
    constexpr double Share = 0.4;
    return QColor::fromRgbF(float(base.redF() + (selection.redF() - base.redF()) * Share),
        float(base.greenF() + (selection.greenF() - base.greenF()) * Share),
        float(base.blueF() + (selection.blueF() - base.blueF()) * Share));
}

} // namespace

MatchHighlights::MatchHighlights(TextBox *box)
    : QObject(box)
    , m_box(box)
{
    everyHighlighter.append(this);
    // Every cause comes once to one look, after the change is whole.
    m_later.setSingleShot(true);
    m_later.setInterval(0);
    connect(&m_later, &QTimer::timeout, this, &MatchHighlights::mark);
    // Scrolled, or drawn afresh from another line: a jump such as Ctrl+End shows only here.
    connect(box, &QPlainTextEdit::updateRequest, this, [this](const QRect &changed, int dy) {
        if (dy != 0 || changed.contains(m_box->viewport()->rect()))
            later();
    });
    connect(box->document(), &QTextDocument::contentsChange, this, &MatchHighlights::later);
    // A new layout (another wrap, font or width) may show other lines.
    connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
        &MatchHighlights::later);
    connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
        this, &MatchHighlights::later);
    box->installEventFilter(this);
    box->viewport()->installEventFilter(this);
}

MatchHighlights::~MatchHighlights()
{
    everyHighlighter.removeOne(this);
}

void MatchHighlights::SetPreview(const std::optional<QString> &text)
{
    if (text == previewed)
        return;
    previewed = text;
    Refresh();
}

void MatchHighlights::Refresh()
{
    for (MatchHighlights *highlighter : std::as_const(everyHighlighter))
        highlighter->later();
}

bool MatchHighlights::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::FontChange:
        later();
        break;
    case QEvent::PaletteChange:
        // The same matches take the new colour.
        m_marked.clear();
        later();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void MatchHighlights::later()
{
    m_later.start();
}

void MatchHighlights::mark()
{
    const QString needle = previewed.value_or(Search::SearchText);
    QList<TextBox::Range> found;
    // A text still coming in is marked once it is all there: reading it would take it in now.
    if (!needle.isEmpty() && m_box->isVisible() && !m_box->isLoading()) {
        // The whole blocks on the screen, and as much around them as a match reaching into them
        // takes.
        const QRect shown = m_box->viewport()->rect();
        const QTextBlock first = m_box->cursorForPosition(shown.topLeft()).block();
        const QTextBlock last = m_box->cursorForPosition(shown.bottomRight()).block();
        const int reach = int(needle.size()) - 1;
        const int from = qMax(0, m_box->textPosition(first.position()) - reach);
        const int to = m_box->textPosition(last.position() + last.length() - 1) + reach;
        const QString text = m_box->textMid(from, to - from);

        const bool matchCase = Search::SearchMatchCase != 0;
        const QString upperNeedle = matchCase ? QString() : TextFinder::upperCased(needle);
        // Every place Find Next stops at, overlapping ones too.
        for (qsizetype at = 0;; ++at) {
            at = matchCase ? TextFinder::indexOf(text, needle, at)
                           : TextFinder::indexOfIgnoringCase(text, upperNeedle, at);
            if (at < 0)
                break;
            found.append({from + int(at), int(needle.size())});
        }
    }
    if (found == m_marked)
        return;
    m_marked = found;
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(found.size());
    QTextCharFormat format;
    format.setBackground(markColour(m_box->palette()));
    for (const TextBox::Range &match : std::as_const(found)) {
        QTextCursor cursor(m_box->document());
        cursor.setPosition(m_box->documentPosition(match.start));
        cursor.setPosition(
            m_box->documentPosition(match.start + match.length), QTextCursor::KeepAnchor);
        marks.append({cursor, format});
    }
    m_box->setExtraSelections(marks);
}
