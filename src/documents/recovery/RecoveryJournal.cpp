#include "documents/recovery/RecoveryJournal.h"

#include "documents/marks/LineBreakMarks.h"
#include "documents/model/Document.h"
#include "documents/recovery/RecoveryFolder.h"
#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// Past these the journal starts again from a snapshot, so reading it back stays quick.
constexpr int MostRecords = 256;
constexpr qsizetype LogBytesBeside = 1 << 20;
// How often a write put off by a load looks again.
constexpr int LoadingRetryMs = 100;

int readInSlicesAbove = RecoveryJournal::ReadInSlicesAbove;
int sliceLength = RecoveryJournal::SliceLength;

// The document's state without its text: what a state record holds.
JournalFile::State describe(const Document &document, const TextBox *text)
{
    JournalFile::State state;
    state.caption = document.caption();
    state.path = document.path();
    state.format = document.format();
    state.diskState = document.diskState();
    state.caret = text->SelStart();
    return state;
}

char breakCode(const QTextBlock &block)
{
    const std::optional<TextFile::LineBreak> own = LineBreakMarks::OwnBreak(block);
    return own ? char(*own) : JournalFile::TypedBreak;
}

// The journal's code of the break that the joiner of index `i` stands for.
char joinerCode(const JoinerIndex &joiners, int i)
{
    const int mark = joiners.markAt(i);
    return mark == JoinerIndex::NoMark ? JournalFile::TypedBreak : char(mark);
}

// The break before `block` as the journal records it; nothing for a display break.
std::optional<char> journalBreak(const QTextBlock &block)
{
    if (LinePieces::startsInsideLine(block))
        return std::nullopt;
    return breakCode(block);
}

// The journal's code of the break before a block. A line's break depends only on its block's
// format and the one before it, and most lines of a file share one format: each pair of formats
// is looked into once.
class BreakCodes
{
public:
    std::optional<char> before(const QTextBlock &block, int previousFormat)
    {
        const int format = block.blockFormatIndex();
        if (format != m_format || previousFormat != m_previous) {
            m_format = format;
            m_previous = previousFormat;
            m_code = journalBreak(block);
        }
        return m_code;
    }

private:
    int m_format = -1;
    int m_previous = -1;
    std::optional<char> m_code;
};

// The kinds of the line breaks between the document positions `from` and `to`, in order: the
// joiners and the block separators there; a display break has none.
QByteArray breaksIn(const TextBox *text, int from, int to)
{
    const JoinerIndex &joiners = text->joiners();
    BreakCodes codes;
    QByteArray breaks;
    QTextBlock block = text->document()->findBlock(from);
    // Each block's position follows from the one before: looking it up is a walk through a tree.
    for (int position = block.position(); block.isValid() && position < to;
         position += block.length(), block = block.next()) {
        const int separator = position + block.length() - 1;
        if (joiners.isOn()) {
            const int joinersFrom = std::max(from, position);
            const int joinersTo = std::min(to, separator);
            if (joinersTo > joinersFrom) {
                for (int i = joiners.before(joinersFrom); i < joiners.before(joinersTo); ++i)
                    breaks += joinerCode(joiners, i);
            }
        }
        const QTextBlock next = block.next();
        if (separator < from || separator >= to || !next.isValid())
            continue;
        if (const std::optional<char> code = codes.before(next, block.blockFormatIndex()))
            breaks += *code;
    }
    return breaks;
}

// The display-only breaks of a document, counted up to given document positions.
struct PieceCounts
{
    int beforeStart = 0;
    int beforeEnd = 0;
    int total = 0;
};

// How many display breaks lie before `start` and `end`, and in all.
PieceCounts countPieces(const QTextDocument *document, int start, int end)
{
    PieceCounts counts;
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        if (!LinePieces::startsInsideLine(block))
            continue;
        // The break itself sits just before the block.
        const int at = block.position() - 1;
        counts.beforeStart += at < start;
        counts.beforeEnd += at < end;
        ++counts.total;
    }
    return counts;
}

void tellCantWrite()
{
    if (RecoveryFolder::Own *folder = RecoveryFolder::Own::running())
        folder->tellCantWrite();
}

QString newFileName()
{
    static int serial = 0;
    const RecoveryFolder::Own *folder = RecoveryFolder::Own::running();
    if (!folder || !folder->isOpen())
        return {};
    return folder->path() + QStringLiteral("/%1.journal").arg(++serial);
}

} // namespace

RecoveryJournal::RecoveryJournal(Document &document, TextBox *text, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_text(text)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryJournal::write);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &RecoveryJournal::readSlice);
    connect(&document, &Document::modifiedChanged, this, &RecoveryJournal::modifiedChanged);
    auto stateChanged = [this] {
        m_stateChanged = true;
        schedule();
    };
    connect(&document, &Document::captionChanged, this, stateChanged);
    connect(&document, &Document::pathChanged, this, stateChanged);
    connect(&document, &Document::formatChanged, this, stateChanged);
    connect(
        text->document(), &QTextDocument::contentsChange, this, &RecoveryJournal::documentChanged);
}

RecoveryJournal::~RecoveryJournal() = default;

void RecoveryJournal::setSlicesForTesting(int above, int length)
{
    readInSlicesAbove = above;
    sliceLength = length;
}

void RecoveryJournal::modifiedChanged(bool modified)
{
    if (!modified) {
        discard();
        return;
    }
    m_needsSnapshot = true;
    endReading();
    schedule();
}

void RecoveryJournal::documentChanged(int position, int removed, int added)
{
    if (!m_document.isModified() || m_needsSnapshot)
        return;
    // What is still to be read moves with the change; a part of it that the change removed is
    // not read, and what it put there is in the changed range.
    if (m_reading && position < m_reading->readTo)
        m_reading->readTo = position + removed <= m_reading->readTo
            ? m_reading->readTo + added - removed
            : position + added;
    const int length = m_text->document()->characterCount() - 1;
    const int before = length - added + removed;
    const int tail = std::max(0, before - (position + removed));
    if (m_dirty) {
        m_dirtyStart = std::min(m_dirtyStart, position);
        m_dirtyTail = std::min(m_dirtyTail, tail);
    } else {
        m_dirty = true;
        m_dirtyStart = position;
        m_dirtyTail = tail;
    }
    schedule();
}

void RecoveryJournal::schedule()
{
    if (!m_document.isModified())
        return;
    if (!m_waiting.isValid())
        m_waiting.start();
    const qint64 left = LongestWaitMs - m_waiting.elapsed();
    m_timer.start(int(std::clamp<qint64>(left, 0, PauseMs)));
}

void RecoveryJournal::flush()
{
    m_text->finishLoading();
    // Nothing is typed meanwhile: a snapshot under way is read to its end at once, and one this
    // write starts is read whole, which is quicker.
    while (m_reading)
        readSlice();
    m_flushing = true;
    write();
    m_flushing = false;
    m_writer.wait();
}

void RecoveryJournal::write()
{
    if (m_text->isLoading()) {
        // Reading the text would take in the rest of a big file at once, a pause the user would
        // feel while typing; the rest is still in the file meanwhile. The journal waits for it.
        m_timer.start(LoadingRetryMs);
        return;
    }
    // The snapshot being read writes what changed meanwhile once it is whole.
    if (m_reading)
        return;
    m_timer.stop();
    m_waiting.invalidate();
    // A write that failed may have left half a record: the file starts afresh.
    if (m_writer.takeFailure()) {
        m_needsSnapshot = true;
        tellCantWrite();
    }
    if (!m_document.isModified())
        return;
    if (m_needsSnapshot || logIsLong()) {
        writeSnapshot();
        return;
    }
    if (m_stateChanged) {
        append(JournalFile::stateRecord(describe(m_document, m_text)));
        m_stateChanged = false;
    }
    if (m_dirty && appendEdit())
        m_dirty = false;
}

bool RecoveryJournal::logIsLong() const
{
    return m_records >= MostRecords || m_logBytes > std::max(m_snapshotBytes, LogBytesBeside);
}

JournalFile::State RecoveryJournal::stateOf(const Document &document, TextBox *text)
{
    JournalFile::State state = describe(document, text);
    state.text = text->Text();
    state.breaks = breaksIn(text, 0, text->wholeDocument()->characterCount() - 1);
    return state;
}

bool RecoveryJournal::writeSnapshot()
{
    if (m_fileName.isEmpty())
        m_fileName = newFileName();
    if (m_fileName.isEmpty()) {
        tellCantWrite();
        return false;
    }
    if (!m_flushing && m_text->textLength() > readInSlicesAbove && !m_text->showsPieces()) {
        m_reading = Reading();
        m_needsSnapshot = false;
        m_dirty = false;
        m_sliceTimer.start();
        return true;
    }
    startFrom(stateOf(m_document, m_text));
    m_needsSnapshot = false;
    m_dirty = false;
    return true;
}

// The file starts afresh with a snapshot of `state`, encoded, checksummed and written on the
// writer's thread: the text is shared, not copied.
void RecoveryJournal::startFrom(const JournalFile::State &state)
{
    m_writer.replace(m_fileName, [state] { return JournalFile::snapshotRecord(state); });
    m_snapshotBytes = state.text.size() * 2 + state.breaks.size();
    m_logBytes = 0;
    m_records = 0;
    m_textLength = state.text.size();
    m_breakCount = state.breaks.size();
    m_stateChanged = false;
}

// Reads the next slice of the snapshot: its text, and a break kind for each line feed in it.
void RecoveryJournal::readSlice()
{
    // A text taken in anew waits until it is in; one shown in pieces counts differently, and is
    // read whole.
    if (m_text->isLoading()) {
        m_sliceTimer.start(LoadingRetryMs);
        return;
    }
    m_sliceTimer.setInterval(0);
    if (m_text->showsPieces()) {
        endReading();
        m_needsSnapshot = true;
        write();
        return;
    }
    const int from = m_reading->readTo;
    const int to = std::min(m_text->textLength(), from + sliceLength);
    m_reading->text += m_text->textMid(from, to - from);
    m_reading->breaks += breaksIn(m_text, from, to);
    m_reading->readTo = to;
    if (to < m_text->textLength())
        return;

    m_timer.stop();
    m_waiting.invalidate();
    JournalFile::State state = describe(m_document, m_text);
    state.text = std::move(m_reading->text);
    state.breaks = std::move(m_reading->breaks);
    endReading();
    startFrom(state);
    if (m_dirty && appendEdit())
        m_dirty = false;
}

void RecoveryJournal::endReading()
{
    m_sliceTimer.stop();
    m_reading.reset();
}

void RecoveryJournal::append(const QByteArray &record)
{
    m_writer.append([record] { return record; });
    m_logBytes += record.size();
    ++m_records;
}

// The lines the changed range touches, with the line breaks on either side of them, are written
// again whole: a line's break kind depends on its neighbour's mark, and a long line's pieces
// count as one line.
bool RecoveryJournal::appendEdit()
{
    const QTextDocument *document = m_text->wholeDocument();
    const int length = document->characterCount() - 1;
    const int dirtyStart = std::clamp(m_dirtyStart, 0, length);
    const int dirtyEnd = std::clamp(length - m_dirtyTail, dirtyStart, length);

    QTextBlock first = document->findBlock(dirtyStart);
    while (first != document->begin() && LinePieces::startsInsideLine(first))
        first = first.previous();
    QTextBlock next = document->findBlock(dirtyEnd).next();
    while (next.isValid() && LinePieces::startsInsideLine(next))
        next = next.next();
    const bool fromBreak = first != document->begin();
    const int start = fromBreak ? first.position() - 1 : 0;
    const int end = next.isValid() ? next.position() : length;

    JournalFile::Edit edit;
    auto addBreak = [&edit](const QTextBlock &block) {
        edit.text += QLatin1Char('\n');
        edit.breaks += breakCode(block);
    };
    if (fromBreak)
        addBreak(first);
    const JoinerIndex &joiners = m_text->joiners();
    for (QTextBlock block = first; block != next; block = block.next()) {
        if (block != first && !LinePieces::startsInsideLine(block))
            addBreak(block);
        const QString blockText = block.text();
        qsizetype from = 0;
        const int blockEnd = block.position() + block.length() - 1;
        for (int i = joiners.before(block.position());
             i < joiners.count() && joiners.at(i) < blockEnd; ++i) {
            const qsizetype at = joiners.at(i) - block.position();
            edit.text += QStringView(blockText).sliced(from, at - from);
            edit.text += QLatin1Char('\n');
            edit.breaks += joinerCode(joiners, i);
            from = at + 1;
        }
        edit.text += QStringView(blockText).sliced(from);
    }
    if (next.isValid())
        addBreak(next);

    const PieceCounts pieces
        = m_text->showsPieces() ? countPieces(document, start, end) : PieceCounts {};
    const qsizetype textLength = length - pieces.total;
    const qsizetype breakCount = document->blockCount() - 1 - pieces.total + joiners.count();
    edit.start = start - pieces.beforeStart;
    edit.end = m_textLength - (textLength - (end - pieces.beforeEnd));
    const int linesBefore = first.blockNumber() - (fromBreak ? pieces.beforeStart : 0)
        + joiners.before(first.position());
    edit.breakStart = fromBreak ? linesBefore - 1 : 0;
    const qsizetype breaksAfter = breakCount - edit.breakStart - edit.breaks.size();
    edit.breakEnd = m_breakCount - breaksAfter;
    if (edit.end < edit.start || edit.end > m_textLength || edit.breakEnd < edit.breakStart
        || edit.breakEnd > m_breakCount) {
        // The change could not be placed: the whole text is written instead.
        return writeSnapshot();
    }
    edit.caret = m_text->SelStart();
    append(JournalFile::editRecord(edit));
    m_textLength = textLength;
    m_breakCount = breakCount;
    return true;
}

void RecoveryJournal::discard()
{
    endReading();
    m_timer.stop();
    m_waiting.invalidate();
    if (!m_fileName.isEmpty()) {
        m_writer.remove(m_fileName);
        m_writer.wait();
    }
    m_writer.takeFailure();
    m_fileName.clear();
    m_needsSnapshot = true;
    m_dirty = false;
}

void RecoveryJournal::restore(
    const JournalFile::State &state, Document &document, TextBox *text, int slot)
{
    const bool untitled = state.path.isEmpty();
    document.setCaption(untitled ? QStringLiteral("Untitled:%1").arg(slot) : state.path.toUpper());
    document.setPath(state.path);
    document.setFormat(state.format);
    document.setDiskState(state.diskState);
    QList<TextFile::LineBreak> breaks;
    breaks.reserve(state.breaks.size());
    for (const char kind : state.breaks)
        breaks << (kind == JournalFile::TypedBreak ? state.format.lineBreak
                                                   : TextFile::LineBreak(kind));
    LineBreakMarks::SetText(text, state.text, breaks, state.format.lineBreak);
    document.setMixedLineBreaks(TextFile::mixesLineBreaks(breaks));
    document.setModified(true);
    text->setSelStart(int(std::min<qsizetype>(state.caret, std::numeric_limits<int>::max())));
    text->ensureCursorVisible();
}
