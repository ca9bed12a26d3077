/*
 * Draws line numbers in a margin beside a TextBox and keeps that margin's width and place right.
 * Signals from the box and an event filter on it lead to updateWidth() when the digits needed, the
 * size or the font may have changed, and to follow() when the text scrolls or repaints. Painting
 * walks the visible blocks from the top, counting a line at each joiner and at each block that
 * begins a line.
 */
#include "platform/text/LineNumberArea.h"

#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

namespace {

// Room each side of the numbers, in pixels.
constexpr int Padding = 4;

} // namespace

LineNumberArea::LineNumberArea(TextBox *box)
    : QWidget(box)
    , m_box(box)
{
    setAccessibleName(tr("Line numbers"));
    hide();
    box->installEventFilter(this);
    connect(box, &QPlainTextEdit::blockCountChanged, this, &LineNumberArea::updateWidth);
    connect(box, &QPlainTextEdit::updateRequest, this, &LineNumberArea::follow);
}

void LineNumberArea::setShown(bool shown)
{
    m_shown = shown;
    setVisible(shown);
    updateWidth();
}

int LineNumberArea::widthForNumbers() const
{
    // Blocks and joiners bound line numbers, and are known without counting the lines.
    const int digits
        = QString::number(qMax(1, m_box->blockCount() + m_box->joiners().count())).size();
    // The count is an upper bound, since pieces of long lines are blocks too: 90 blocks and 20
    // joiners make room for three digits.
    return 2 * Padding + m_box->fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void LineNumberArea::updateWidth()
{
    // A hidden margin takes width 0, which gives its room back to the text.
    const int width = m_shown ? widthForNumbers() : 0;
    m_box->setLeftMargin(width);
    const QRect text = m_box->contentsRect();
    setGeometry(text.left(), text.top(), width, text.height());
}

void LineNumberArea::follow(const QRect &rect, int scrolled)
{
    if (!m_shown)
        return;
    // Scrolling moves the numbers already drawn, so only the uncovered strip needs painting.
    if (scrolled != 0)
        scroll(0, scrolled);
    else
        update(0, rect.y(), width(), rect.height());
}

bool LineNumberArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        updateWidth();
    return QWidget::eventFilter(watched, event);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(m_box->font());
    // The viewport starts below the box's frame, as this margin does.
    const int viewportTop = m_box->viewport()->geometry().top() - geometry().top();
    // This block may begin above the visible part; numbers up there are drawn outside the widget
    // and do not show.
    QTextBlock block = m_box->cursorForPosition(QPoint(0, 0)).block();
    int line = TextLines::lineOf(m_box, block);
    const int lineHeight = m_box->fontMetrics().height();
    const int bottom = event->rect().bottom();
    const JoinerIndex &joiners = m_box->joiners();
    auto draw = [&](int top) {
        painter.drawText(QRect(0, top, width() - Padding, lineHeight),
            Qt::AlignRight | Qt::AlignTop, QString::number(line));
    };
    while (block.isValid()) {
        const int top = m_box->cursorRect(QTextCursor(block)).top() + viewportTop;
        if (top > bottom)
            break;
        if (!LinePieces::startsInsideLine(block))
            draw(top);
        // The lines that start after the block's joiners.
        const int end = block.position() + block.length() - 1;
        // before() gives the index of the block's first joiner, and `end` is the block's closing
        // break. A block at 100 of length 31 ends at 130, so joiners at 110 and 120 start lines at
        // 111 and 121.
        for (int i = joiners.before(block.position()); i < joiners.count() && joiners.at(i) < end;
             ++i) {
            ++line;
            QTextCursor lineStart(block);
            lineStart.setPosition(joiners.at(i) + 1);
            const int lineTop = m_box->cursorRect(lineStart).top() + viewportTop;
            // Later lines lie lower still, so the whole painting can end here.
            if (lineTop > bottom)
                return;
            draw(lineTop);
        }
        block = block.next();
        if (block.isValid() && !LinePieces::startsInsideLine(block))
            ++line;
    }
}
