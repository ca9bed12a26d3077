#include "documents/marks/LineBreakMarks.h"

#include "platform/text/BlockProperties.h"
#include "platform/text/TextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

using TextFile::LineBreak;

namespace {

// The text box's property that says whether its text held a stray byte when it was given.
constexpr const char *StrayBytesGiven = "pelwickStrayBytesGiven";

// A line that still follows the break it was read with carries that break's kind in its block
// format, or where the line shares a block with the one before it, in the joiner between them
// (JoinerIndex), unless it is the typed kind; a line carrying none follows a typed break. The
// text box splits lines with plain formats and keeps the marks of the lines it joins, so one
// format per kind serves every line. (The text box's display-only breaks use a property of their
// own.)

constexpr std::array AllBreaks {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr,
    LineBreak::ParagraphSeparator, LineBreak::FrameStart, LineBreak::FrameEnd};

QTextBlockFormat markOf(LineBreak kind)
{
    QTextBlockFormat format;
    format.setProperty(BlockProperty::BreakKind, int(kind));
    return format;
}

// What the break before a block is in the file.
enum class Before : quint8 { Nothing, CrLf, Lf, Cr, ParagraphSeparator, FrameStart, FrameEnd };

Before before(LineBreak kind)
{
    return Before(int(kind) + 1);
}

LineBreak kindOf(Before before)
{
    return LineBreak(int(before) - 1);
}

// What the break before a block of each of the document's formats is: most documents have a
// handful of formats, so this is looked up by the block's format index.
QList<Before> breaksByFormat(const QTextDocument *document, LineBreak typed)
{
    QList<Before> breaks;
    const QList<QTextFormat> formats = document->allFormats();
    breaks.reserve(formats.size());
    for (const QTextFormat &format : formats) {
        if (format.boolProperty(BlockProperty::DisplayBreak))
            breaks << Before::Nothing;
        else if (format.hasProperty(BlockProperty::BreakKind))
            breaks << before(LineBreak(format.intProperty(BlockProperty::BreakKind)));
        else
            breaks << before(typed);
    }
    return breaks;
}

// The break before each block but the first, in order: the typed kind for all of them when no
// block carries a mark, which spares most files a walk through their blocks. A lone CR break
// that would meet an LF break, with no text between them, would read back as one CR LF; it is
// written in the typed kind instead (CR LF where that is CR too), so both lines come back.
// How a lone CR break is written where an LF break follows it.
Before crInstead(LineBreak typed)
{
    return before(typed == LineBreak::Cr ? LineBreak::CrLf : typed);
}

struct BlockBreaks
{
    bool marked = false;
    QByteArray breaks;
    // CR breaks at the end with nothing but CR breaks after them, from the first to the last of
    // them, or -1.
    qsizetype bareCrsFrom = -1;
    qsizetype bareCrsTo = -1;

    // The CR breaks from `from` to `to` meet an LF break. Written as LF breaks, they would each
    // meet the one before them too.
    void keepApart(qsizetype from, qsizetype to, LineBreak typed)
    {
        const Before instead = crInstead(typed);
        for (qsizetype i = instead == Before::Lf ? from : to; i <= to; ++i) {
            if (Before(breaks.at(i)) == Before::Cr)
                breaks[i] = char(instead);
        }
    }
};

BlockBreaks blockBreaks(const TextBox *box, LineBreak typed)
{
    const QTextDocument *document = box->wholeDocument();
    const JoinerIndex &joiners = box->joiners();
    BlockBreaks result;
    const QList<Before> byFormat = breaksByFormat(document, typed);
    result.marked = joiners.hasMarks()
        || std::any_of(
            byFormat.cbegin(), byFormat.cend(), [typed](Before b) { return b != before(typed); });
    if (!result.marked)
        return result;
    QByteArray &breaks = result.breaks;
    breaks.resize(document->blockCount() - 1 + joiners.count());
    qsizetype i = 0;
    // The last CR breaks with nothing written after them yet, the first and the last of them.
    qsizetype firstCr = -1;
    qsizetype lastCr = -1;
    const auto put = [&](Before b) {
        breaks[i] = char(b);
        if (b == Before::Lf && lastCr >= 0)
            result.keepApart(firstCr, lastCr, typed);
        if (b == Before::Cr) {
            if (lastCr < 0)
                firstCr = i;
            lastCr = i;
        } else if (b != Before::Nothing) {
            lastCr = -1;
        }
        ++i;
    };
    int joiner = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            put(byFormat.value(block.blockFormatIndex(), before(typed)));
        // Each line of the block between two breaks is text written after the first.
        int lineStart = block.position();
        const int end = block.position() + block.length() - 1;
        for (; joiner < joiners.count() && joiners.at(joiner) < end; ++joiner) {
            if (joiners.at(joiner) > lineStart)
                lastCr = -1;
            const int mark = joiners.markAt(joiner);
            put(mark == JoinerIndex::NoMark ? before(typed) : before(LineBreak(mark)));
            lineStart = joiners.at(joiner) + 1;
        }
        if (end > lineStart)
            lastCr = -1;
    }
    if (lastCr >= 0) {
        result.bareCrsFrom = firstCr;
        result.bareCrsTo = lastCr;
    }
    return result;
}

// The characters each break between two blocks is written as, in order (none for a display-only
// break), and what they add to the length of the text.
class FileBreaks
{
public:
    FileBreaks(const TextBox *box, LineBreak typed)
        : m_breaks(blockBreaks(box, typed))
        , m_typed(typed)
        , m_count(box->wholeDocument()->blockCount() - 1 + box->joiners().count())
    {
        const QTextDocument *document = box->wholeDocument();
        for (LineBreak kind : AllBreaks)
            m_characters[size_t(before(kind))] = TextFile::breakCharacters(kind);
        const Before last = m_count > 0 ? kindAt(m_count - 1) : Before::Nothing;
        const int end = document->characterCount() - 1;
        const JoinerIndex &joiners = box->joiners();
        const bool endsWithJoiner
            = joiners.count() > 0 && joiners.at(joiners.count() - 1) == end - 1;
        m_endsWithBreak = (document->lastBlock().length() == 1 || endsWithJoiner)
            && last != Before::Nothing && TextFile::endsLine(kindOf(last));
        // The final break may meet a CR break too.
        if (!m_endsWithBreak && typed == LineBreak::Lf && m_breaks.bareCrsTo >= 0)
            m_breaks.keepApart(m_breaks.bareCrsFrom, m_breaks.bareCrsTo, typed);
        for (qsizetype i = 0; i < m_count && m_breaks.marked; ++i) {
            const qsizetype added = at(i).size() - 1;
            m_growth += added;
            m_shrinks = m_shrinks || added < 0;
            m_grows = m_grows || added > 0;
        }
        if (!m_breaks.marked) {
            m_growth = m_count * (m_characters[size_t(before(typed))].size() - 1);
            m_grows = m_growth > 0;
        }
    }

    qsizetype count() const { return m_count; }
    const QString &at(qsizetype i) const { return m_characters[size_t(kindAt(i))]; }
    // The break that ends the file, or nothing where the text ends with one already.
    QString finalBreak() const
    {
        return m_endsWithBreak ? QString() : m_characters[size_t(before(m_typed))];
    }
    // Whether the file gets more than one kind of CR LF, LF and CR.
    bool mixesLineEnds() const
    {
        if (!m_breaks.marked)
            return false;
        std::optional<Before> seen;
        if (!m_endsWithBreak)
            seen = before(m_typed);
        for (const char code : m_breaks.breaks) {
            const Before b = Before(code);
            if (b == Before::Nothing || !TextFile::endsLine(kindOf(b)))
                continue;
            if (seen && *seen != b)
                return true;
            seen = b;
        }
        return false;
    }
    qsizetype growth() const { return m_growth; }
    bool grows() const { return m_grows; }
    bool shrinks() const { return m_shrinks; }

private:
    Before kindAt(qsizetype i) const
    {
        return m_breaks.marked ? Before(m_breaks.breaks.at(i)) : before(m_typed);
    }

    BlockBreaks m_breaks;
    LineBreak m_typed;
    qsizetype m_count;
    std::array<QString, AllBreaks.size() + 1> m_characters;
    bool m_endsWithBreak = false;
    qsizetype m_growth = 0;
    bool m_grows = false;
    bool m_shrinks = false;
};

// The breaks written over the separators of the document's raw text, where none takes more
// than one character: the text only moves forward, past the display breaks left out.
void writeShrinking(QString &text, const FileBreaks &breaks)
{
    QChar *data = text.data();
    qsizetype out = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < breaks.count(); ++i) {
        const qsizetype end = QStringView(text).indexOf(QChar::ParagraphSeparator, from);
        std::memmove(data + out, data + from, size_t(end - from) * sizeof(QChar));
        out += end - from;
        if (const QString &written = breaks.at(i); !written.isEmpty())
            data[out++] = written.front();
        from = end + 1;
    }
    std::memmove(data + out, data + from, size_t(text.size() - from) * sizeof(QChar));
    text.truncate(out + text.size() - from);
}

// The same where every break takes one character or more: each block moves back by the breaks
// before it, the last block first. The final break is written too.
void writeGrowing(QString &text, const FileBreaks &breaks)
{
    QList<qsizetype> separators;
    separators.reserve(breaks.count());
    for (qsizetype at = text.indexOf(QChar::ParagraphSeparator); at >= 0;
         at = text.indexOf(QChar::ParagraphSeparator, at + 1))
        separators << at;
    const QString finalBreak = breaks.finalBreak();
    qsizetype in = text.size();
    qsizetype out = in + breaks.growth();
    text.resize(out + finalBreak.size());
    QChar *data = text.data();
    std::memcpy(data + out, finalBreak.constData(), size_t(finalBreak.size()) * sizeof(QChar));
    for (qsizetype i = breaks.count() - 1; i >= 0; --i) {
        const qsizetype start = separators.at(i) + 1;
        out -= in - start;
        std::memmove(data + out, data + start, size_t(in - start) * sizeof(QChar));
        const QString &written = breaks.at(i);
        out -= written.size();
        std::memcpy(data + out, written.constData(), size_t(written.size()) * sizeof(QChar));
        in = separators.at(i);
    }
}

// Hands the text, its breaks written out, to `take` block by block, in pieces of about a
// megabyte: small enough to stay in the processor's cache on their way to the file. A piece ends
// before a line break, never inside a line shown in pieces. The final break is not written.
void takeBlocks(
    const TextBox *box, const FileBreaks &breaks, const std::function<void(QStringView)> &take)
{
    constexpr qsizetype PieceLength = 1 << 19;
    const QTextDocument *document = box->wholeDocument();
    const JoinerIndex &joiners = box->joiners();
    QString piece;
    piece.reserve(PieceLength + TextBox::MaxBlockLength);
    qsizetype i = 0;
    int joiner = 0;
    int position = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) {
            const QString &lineBreak = breaks.at(i++);
            if (piece.size() >= PieceLength && !lineBreak.isEmpty()) {
                take(piece);
                piece.truncate(0);
            }
            piece += lineBreak;
        }
        // The blocks' own text, not toPlainText(), which would turn no-break spaces into spaces.
        const QString blockText = block.text();
        qsizetype from = 0;
        const int end = position + int(blockText.size());
        for (; joiner < joiners.count() && joiners.at(joiner) < end; ++joiner) {
            const qsizetype at = joiners.at(joiner) - position;
            piece += QStringView(blockText).sliced(from, at - from);
            piece += breaks.at(i++);
            from = at + 1;
        }
        piece += QStringView(blockText).sliced(from);
        position += block.length();
    }
    take(piece);
}

// The text gathered block by block, which is quicker than moving the whole text where the
// blocks are long (lines shown in pieces), and does both where the text would grow in some
// places and shrink in others.
QString gatherBlocks(const TextBox *box, const FileBreaks &breaks)
{
    QString text;
    text.reserve(
        box->wholeDocument()->characterCount() + breaks.growth() + breaks.finalBreak().size());
    takeBlocks(box, breaks, [&text](QStringView piece) { text += piece; });
    return text;
}

// Whether the blocks hold long lines or many lines, rather than a short line each.
bool holdsLongBlocks(const QTextDocument *document)
{
    constexpr int LongBlock = TextBox::MaxBlockLength / 2;
    return document->characterCount() / document->blockCount() > LongBlock;
}

// The file text in one piece.
QString fileText(const TextBox *box, const FileBreaks &breaks)
{
    const QTextDocument *document = box->wholeDocument();
    if ((breaks.shrinks() && breaks.grows()) || (breaks.shrinks() && holdsLongBlocks(document))) {
        QString text = gatherBlocks(box, breaks);
        text += breaks.finalBreak();
        return text;
    }

    // The document's own text in one piece, each block break a paragraph separator, not
    // toPlainText(), which would turn no-break spaces into spaces. Joiners are breaks too.
    QString text = document->toRawText();
    const JoinerIndex &joiners = box->joiners();
    QChar *raw = text.data();
    for (int i = 0; i < joiners.count(); ++i)
        raw[joiners.at(i)] = QChar::ParagraphSeparator;
    if (breaks.grows()) {
        writeGrowing(text, breaks);
        return text;
    }
    if (breaks.shrinks()) {
        writeShrinking(text, breaks);
    } else {
        // Each break one character, in the place of its separator.
        QChar *data = text.data();
        for (qsizetype i = 0, at = -1; i < breaks.count(); ++i) {
            at = QStringView(text).indexOf(QChar::ParagraphSeparator, at + 1);
            data[at] = breaks.at(i).front();
        }
    }
    text += breaks.finalBreak();
    return text;
}

// The line format of each line of a text after the first, by the break before it: lines that
// follow a typed break need no mark.
TextBox::LineFormat lineMarks(std::shared_ptr<const QList<LineBreak>> breaks, LineBreak typed)
{
    std::array<QTextBlockFormat, AllBreaks.size()> marks;
    for (LineBreak kind : AllBreaks) {
        if (kind != typed)
            marks[size_t(kind)] = markOf(kind);
    }
    return [breaks = std::move(breaks), marks](qsizetype line) {
        return line == 0 || line > breaks->size() ? QTextBlockFormat()
                                                  : marks[size_t(breaks->at(line - 1))];
    };
}

// The rest of a file's text, decoded as the text box takes it in. The break that ends each run
// of lines is the one the next run follows.
class FileRest : public TextRest
{
public:
    FileRest(TextFile::LineRuns runs, std::shared_ptr<QList<LineBreak>> breaks)
        : m_runs(std::move(runs))
        , m_breaks(std::move(breaks))
    { }

    qsizetype textLength() const override { return m_runs.textLength(); }
    bool holdsLineSeparator() const override { return false; }
    bool atEnd() const override { return m_runs.atEnd() && !m_owesLastLine; }

    QStringView nextLines(qsizetype atLeast) override
    {
        if (m_owesLastLine) {
            // The file ends with a line break: an empty line follows it.
            m_owesLastLine = false;
            m_lines.clear();
            return m_lines;
        }
        m_lines = m_runs.next(atLeast, m_breaks.get());
        if (m_lines.endsWith(QLatin1Char('\n'))) {
            m_lines.chop(1);
            m_owesLastLine = m_runs.atEnd();
        }
        return m_lines;
    }

private:
    TextFile::LineRuns m_runs;
    std::shared_ptr<QList<LineBreak>> m_breaks;
    QString m_lines;
    bool m_owesLastLine = false;
};

} // namespace

void LineBreakMarks::SetText(
    TextBox *box, const QString &text, const QList<LineBreak> &breaks, LineBreak typed)
{
    box->setProperty(StrayBytesGiven, TextFile::mayHoldStrayBytes(text));
    // Lines that follow a typed kind of break need no mark, which spares most files any work.
    if (std::all_of(breaks.cbegin(), breaks.cend(), [typed](LineBreak b) { return b == typed; })) {
        box->setText(text);
        return;
    }
    box->setText(text, lineMarks(std::make_shared<const QList<LineBreak>>(breaks), typed));
}

void LineBreakMarks::SetText(TextBox *box, TextFile::LineRuns runs)
{
    const LineBreak typed = runs.format().lineBreak;
    // Where the file mixes no kinds, every line follows the typed kind: no breaks are kept.
    std::shared_ptr<QList<LineBreak>> breaks;
    if (runs.mixesLineBreaks())
        breaks = std::make_shared<QList<LineBreak>>();
    // As with a whole text, a text no longer than that is taken in at once.
    const bool inSteps = runs.textLength() > TextBox::LoadInStepsAbove;
    QString beginning = runs.next(
        inSteps ? TextBox::LoadStep : std::numeric_limits<qsizetype>::max(), breaks.get());
    if (runs.atEnd()) {
        SetText(box, beginning, breaks ? *breaks : QList<LineBreak>(), typed);
        return;
    }
    beginning.chop(1);
    // Such text is ASCII.
    box->setProperty(StrayBytesGiven, false);
    TextBox::LineFormat lineFormat = breaks ? lineMarks(breaks, typed) : nullptr;
    box->setText(beginning, std::make_unique<FileRest>(std::move(runs), std::move(breaks)),
        std::move(lineFormat));
}

bool LineBreakMarks::WasGivenStrayBytes(const TextBox *box)
{
    return box->property(StrayBytesGiven).toBool();
}

bool LineBreakMarks::ForgetLineEndKinds(TextBox *box)
{
    QTextDocument *document = box->wholeDocument();
    QList<QTextBlock> marked;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(BlockProperty::BreakKind)
            && TextFile::endsLine(LineBreak(format.intProperty(BlockProperty::BreakKind))))
            marked.append(block);
    }
    const JoinerIndex &joiners = box->joiners();
    QList<int> markedJoiners;
    for (int i = 0; i < joiners.count(); ++i) {
        const int mark = joiners.markAt(i);
        if (mark != JoinerIndex::NoMark && TextFile::endsLine(LineBreak(mark)))
            markedJoiners << joiners.at(i);
    }
    if (marked.isEmpty() && markedJoiners.isEmpty())
        return false;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const QTextBlock &block : std::as_const(marked)) {
        QTextBlockFormat format = block.blockFormat();
        format.clearProperty(BlockProperty::BreakKind);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    for (const int position : std::as_const(markedJoiners)) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(QTextCharFormat());
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    return true;
}

QString LineBreakMarks::FileText(const TextBox *box, LineBreak typed)
{
    return fileText(box, FileBreaks(box, typed));
}

bool LineBreakMarks::TakeFileText(
    const TextBox *box, LineBreak typed, const std::function<void(QStringView)> &take)
{
    const FileBreaks breaks(box, typed);
    // A block at a time costs more than copying the text whole where each block is one short
    // line.
    if (holdsLongBlocks(box->wholeDocument())) {
        takeBlocks(box, breaks, take);
        take(breaks.finalBreak());
    } else {
        take(fileText(box, breaks));
    }
    return breaks.mixesLineEnds();
}

std::optional<LineBreak> LineBreakMarks::OwnBreak(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(BlockProperty::BreakKind))
        return std::nullopt;
    return LineBreak(format.intProperty(BlockProperty::BreakKind));
}
