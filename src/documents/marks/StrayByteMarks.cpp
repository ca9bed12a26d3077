#include "documents/marks/StrayByteMarks.h"

#include "documents/codec/TextFile.h"
#include "platform/text/TextBox.h"

#include <QEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>

// Widens each stray byte's place to hold its hex number. A highlighter's formats are only laid
// out, never part of the document, so the text and its undo steps stay as they were.
class StrayByteSpacing : public QSyntaxHighlighter
{
public:
    StrayByteSpacing(QTextDocument *document, qreal width)
        : QSyntaxHighlighter(document)
        , m_width(width)
    { }

    // Taking a highlighter away would count as an edit of the text; it takes the new width.
    void setWidth(qreal width)
    {
        if (qFuzzyCompare(width, m_width))
            return;
        m_width = width;
        rehighlight();
    }

protected:
    void highlightBlock(const QString &text) override
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!TextFile::isStrayByte(text, i))
                continue;
            QTextCharFormat spaced;
            spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            spaced.setFontLetterSpacing(m_width);
            setFormat(int(i), 1, spaced);
        }
    }

private:
    qreal m_width;
};

namespace {

QFont hexFont(const QFont &textFont)
{
    QFont font = textFont;
    font.setPixelSize(std::max(7, QFontMetrics(textFont).height() * 2 / 3));
    return font;
}

} // namespace

StrayByteMarks::StrayByteMarks(TextBox *box)
    : QWidget(box->viewport())
    , m_box(box)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(box->viewport()->rect());
    box->viewport()->installEventFilter(this);
    box->installEventFilter(this);
    // Scrolling moves the viewport's children with its picture: the pane goes back in place.
    connect(box, &QPlainTextEdit::updateRequest, this, [this](const QRect &changed, int dy) {
        if (dy != 0) {
            move(0, 0);
            update();
        } else {
            update(changed);
        }
    });
}

bool StrayByteMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_box->viewport()->rect());
    // The room each stray byte takes follows the text's font.
    if (watched == m_box && event->type() == QEvent::FontChange && m_spacing)
        m_spacing->setWidth(spacing());
    return QWidget::eventFilter(watched, event);
}

QList<StrayByteMarks::Mark> StrayByteMarks::visibleMarks() const
{
    QList<Mark> marks;
    const QRect visible = m_box->viewport()->rect();
    const int first = m_box->cursorForPosition(visible.topLeft()).position();
    const int last = m_box->cursorForPosition(visible.bottomRight()).position();
    QTextCursor cursor(m_box->document());
    for (QTextBlock block = m_box->document()->findBlock(first);
         block.isValid() && block.position() <= last; block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!TextFile::isStrayByte(text, i))
                continue;
            cursor.setPosition(block.position() + int(i));
            const QRect start = m_box->cursorRect(cursor);
            cursor.setPosition(block.position() + int(i) + 1);
            const QRect end = m_box->cursorRect(cursor);
            // The box reaches to where the next character starts, on the same screen line.
            const int right = end.top() == start.top() ? end.left() : start.left() + start.height();
            const QRect box(
                start.left(), start.top(), std::max(right - start.left(), 2), start.height());
            const auto byte = uchar(text[i].unicode() - TextFile::StrayBytesFrom + 0x80);
            marks.append({box, byte, block.position() + int(i)});
        }
    }
    return marks;
}

qreal StrayByteMarks::spacing() const
{
    // As wide as two digits of the text and a little more, for the frame.
    const QFontMetricsF text(m_box->font());
    const qreal glyph = text.horizontalAdvance(QString(QChar(TextFile::StrayBytesFrom)));
    return std::max<qreal>(0, text.horizontalAdvance(QStringLiteral("DD")) + 4 - glyph);
}

void StrayByteMarks::paintEvent(QPaintEvent *)
{
    const QList<Mark> marks = visibleMarks();
    if (marks.isEmpty())
        return;
    // Only a text that shows stray bytes pays for laying out its blocks again.
    if (!m_spacing)
        m_spacing = new StrayByteSpacing(m_box->document(), spacing());
    QPainter painter(this);
    painter.setFont(hexFont(m_box->font()));
    const QPalette colours = m_box->palette();
    const QTextCursor selection = m_box->textCursor();
    for (const Mark &mark : marks) {
        const bool selected = mark.position >= selection.selectionStart()
            && mark.position < selection.selectionEnd();
        const QRect box = mark.box.adjusted(1, 1, -1, -1);
        painter.fillRect(box, colours.color(selected ? QPalette::Highlight : QPalette::Base));
        painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter,
            QStringLiteral("%1").arg(mark.byte, 2, 16, QLatin1Char('0')).toUpper());
    }
}
