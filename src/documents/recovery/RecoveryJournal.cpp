#include "documents/recovery/RecoveryJournal.h"

#include "documents/marks/LineBreakMarks.h"
#include "documents/model/Document.h"
#include "documents/recovery/RecoveryFolder.h"
#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

// Past these the journal starts again, so reading it back stays quick: edits of more bytes than
// the snapshot (or a megabyte), or edits so far apart that their replay would move the text
// about more than a few times.
constexpr qsizetype LogBytesBeside = 1 << 20;
constexpr qsizetype ReplayTimesText = 4;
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

void tellCantWrite(const Document &document, const QString &reason)
{
    if (RecoveryFolder::Own *folder = RecoveryFolder::Own::running())
        folder->tellCantWrite(document.caption(), reason);
}

QByteArray newId()
{
    return QUuid::createUuid().toRfc4122();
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
    m_countTimer.setSingleShot(true);
    connect(&m_countTimer, &QTimer::timeout, this, &RecoveryJournal::countFileText);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(SyncMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &RecoveryJournal::sync);
    // A write that fails is told at once, from the writing thread to this one.
    m_writer.onFailure([this](const QString &reason) {
        QMetaObject::invokeMethod(
            this, [this, reason] { failed(reason); }, Qt::QueuedConnection);
    });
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
        countFileText();
        return;
    }
    m_countTimer.stop();
    // A text is never counted while it still comes in, but its beginning is, as it is set, before
    // the steps start: that is no count of the file's text.
    if (m_text->isLoading())
        m_fileCounted = false;
    m_needsSnapshot = true;
    endReading();
    schedule();
}

// The text of a document with no unsaved changes is its file's: its length and breaks are what
// the journal's edits count from, when it starts from the file.
void RecoveryJournal::countFileText()
{
    if (m_document.isModified())
        return;
    if (m_text->isLoading()) {
        m_countTimer.start(LoadingRetryMs);
        return;
    }
    const QTextDocument *document = m_text->document();
    const int pieces = m_text->showsPieces() ? countPieces(document, 0, 0).total : 0;
    m_textLength = document->characterCount() - 1 - pieces;
    m_breakCount = document->blockCount() - 1 - pieces + m_text->joiners().count();
    m_fileFormat = m_document.format();
    m_fileCounted = true;
    m_dirty = false;
}

void RecoveryJournal::documentChanged(int position, int removed, int added)
{
    if (!m_document.isModified()) {
        // A text set anew, or a step of one taken in: counted again once it is in.
        m_fileCounted = false;
        if (m_text->isLoading())
            m_countTimer.start(0);
        else
            countFileText();
        return;
    }
    if (m_needsSnapshot && !m_fileCounted) {
        // The change that made the document modified comes after the news of it: the journal
        // that starts from the file counts it, until it starts.
        return;
    }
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
    // At the next turn of the event loop: the changes of one command are written together.
    if (!m_timer.isActive())
        m_timer.start(0);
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
    m_writer.sync();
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
    // A write that failed may have left half a record: the file starts afresh.
    if (m_writer.takeFailure())
        m_needsSnapshot = true;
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
    return m_logBytes > std::max(m_snapshotBytes, LogBytesBeside)
        || m_replayCost > ReplayTimesText * m_textLength + LogBytesBeside;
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
        tellCantWrite(m_document, tr("The recovery folder can't be made."));
        return false;
    }
    if (m_id.isEmpty())
        m_id = newId();
    if (startFromFile())
        return true;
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
    JournalFile::State kept = state;
    kept.id = m_id;
    m_writer.replace(m_fileName, [kept] { return JournalFile::snapshotRecord(kept); });
    m_snapshotBytes = state.text.size() + state.breaks.size();
    m_logBytes = 0;
    m_records = 0;
    m_replayCost = 0;
    m_textLength = state.text.size();
    m_breakCount = state.breaks.size();
    m_stateChanged = false;
    m_base.reset();
    m_fileCounted = false;
    m_syncTimer.stop();
}

void RecoveryJournal::writeAll(const QByteArray &records)
{
    m_writer.replace(m_fileName, [records] { return records; });
    m_snapshotBytes = 0;
    m_logBytes = 0;
    m_records = 0;
    m_replayCost = 0;
    m_stateChanged = false;
    m_syncTimer.stop();
}

// Where the document's file is still the one it read or wrote, the journal starts from it: a
// record of a few hundred bytes, however big the file. The edits since the file follow at once:
// for a document just changed, its first edit; for one recovered or starting again, the part of
// the text they touched, as one edit.
bool RecoveryJournal::startFromFile()
{
    const FileChanges::DiskState &disk = m_document.diskState();
    const bool sameFile = !m_document.path().isEmpty() && disk.known
        && FileIdentity::of(m_document.path()) == disk.identity;
    JournalFile::State state = describe(m_document, m_text);
    state.id = m_id;
    std::optional<Restored> restored = std::exchange(m_restored, std::nullopt);
    if (!sameFile) {
        m_base.reset();
        return false;
    }
    std::optional<JournalFile::Edit> since;
    if (restored) {
        if (restored->identity != disk.identity)
            return false;
        m_base = restored->base;
        since = std::move(restored->edit);
        m_textLength = restored->textLength;
        m_breakCount = restored->breakCount;
    } else if (m_fileCounted) {
        JournalFile::State::Base base;
        base.format = m_fileFormat;
        base.textLength = base.textFrom = base.textTail = m_textLength;
        base.breakCount = base.breaksFrom = base.breaksTail = m_breakCount;
        m_base = base;
    } else if (m_base && !m_text->showsPieces()) {
        // Starting again: the part the edits touched, from the document (whose positions are
        // the text's where no line is shown in pieces).
        const JournalFile::State::Base &base = *m_base;
        const qsizetype end = m_textLength - base.textTail;
        if (base.textFrom <= end) {
            JournalFile::Edit edit;
            edit.start = base.textFrom;
            edit.end = base.textLength - base.textTail;
            edit.breakStart = base.breaksFrom;
            edit.breakEnd = base.breakCount - base.breaksTail;
            edit.text = m_text->textMid(int(edit.start), int(end - edit.start));
            edit.breaks = breaksIn(m_text, int(edit.start), int(end));
            edit.caret = state.caret;
            since = std::move(edit);
        }
    } else {
        m_base.reset();
        return false;
    }
    m_fileCounted = false;
    m_baseIdentity = disk.identity;
    state.base = m_base;
    QByteArray records = JournalFile::baseRecord(state);
    if (since)
        records += JournalFile::editRecord(*since);
    writeAll(records);
    m_needsSnapshot = false;
    if (!restored && m_dirty && appendEdit())
        m_dirty = false;
    return true;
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
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

// What was written goes on disk; a file that changed on disk under a journal that starts from it
// makes the journal start again from a snapshot.
void RecoveryJournal::sync()
{
    m_writer.sync();
    if (m_base && m_document.isModified()
        && FileIdentity::of(m_document.path()) != m_baseIdentity) {
        m_needsSnapshot = true;
        write();
    }
}

void RecoveryJournal::failed(const QString &reason)
{
    m_needsSnapshot = true;
    tellCantWrite(m_document, reason);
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
    if (std::optional<JournalFile::Edit> edit = editWithinLine(dirtyStart, dirtyEnd)) {
        appendPlaced(*edit);
        m_textLength += edit->text.size() - (edit->end - edit->start);
        return true;
    }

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
        // The change could not be placed: the whole text is written instead, not the part the
        // edits touched, whose counts are as doubtful (and whose edit would not place either).
        m_base.reset();
        return writeSnapshot();
    }
    edit.caret = m_text->SelStart();
    appendPlaced(edit);
    m_textLength = textLength;
    m_breakCount = breakCount;
    return true;
}

// A change that neither made nor took away a line break is written as the characters it
// touched alone, however long their line is: a key in a line of megabytes writes a few bytes.
std::optional<JournalFile::Edit> RecoveryJournal::editWithinLine(int dirtyStart, int dirtyEnd)
{
    const QTextDocument *document = m_text->document();
    const JoinerIndex &joiners = m_text->joiners();
    const PieceCounts pieces
        = m_text->showsPieces() ? countPieces(document, dirtyStart, dirtyEnd) : PieceCounts {};
    const qsizetype breakCount = document->blockCount() - 1 - pieces.total + joiners.count();
    if (breakCount != m_breakCount || joiners.before(dirtyEnd) != joiners.before(dirtyStart))
        return std::nullopt;
    JournalFile::Edit edit;
    const QTextBlock first = document->findBlock(dirtyStart);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // The only block separators it may hold are a long line's display breaks.
        if (block != first && !LinePieces::startsInsideLine(block))
            return std::nullopt;
        const int position = block.position();
        const int end = position + block.length() - 1;
        const int from = std::max(dirtyStart, position);
        const int to = std::min(dirtyEnd, end);
        if (to > from)
            edit.text += QStringView(block.text()).sliced(from - position, to - from);
        if (end >= dirtyEnd)
            break;
    }
    const qsizetype textLength = document->characterCount() - 1 - pieces.total;
    edit.start = dirtyStart - pieces.beforeStart;
    edit.end = m_textLength - (textLength - (dirtyEnd - pieces.beforeEnd));
    edit.breakStart = edit.breakEnd
        = first.blockNumber() - pieces.beforeStart + joiners.before(dirtyStart);
    if (edit.end < edit.start || edit.end > m_textLength || edit.breakStart > m_breakCount)
        return std::nullopt;
    edit.caret = m_text->SelStart();
    return edit;
}

void RecoveryJournal::appendPlaced(const JournalFile::Edit &edit)
{
    append(JournalFile::editRecord(edit));
    m_replayCost += std::abs(edit.start - m_lastEdit) + edit.text.size();
    m_lastEdit = edit.start + edit.text.size();
    if (m_base) {
        m_base->textFrom = std::min(m_base->textFrom, edit.start);
        m_base->textTail = std::min(m_base->textTail, m_textLength - edit.end);
        m_base->breaksFrom = std::min(m_base->breaksFrom, edit.breakStart);
        m_base->breaksTail = std::min(m_base->breaksTail, m_breakCount - edit.breakEnd);
    }
}

void RecoveryJournal::discard()
{
    endReading();
    m_timer.stop();
    m_syncTimer.stop();
    m_base.reset();
    m_restored.reset();
    m_id.clear();
    if (!m_fileName.isEmpty()) {
        m_writer.remove(m_fileName);
        m_writer.wait();
    }
    m_writer.takeFailure();
    m_fileName.clear();
    m_needsSnapshot = true;
    m_dirty = false;
}

void RecoveryJournal::restore(const JournalFile::State &state, int slot)
{
    Document &document = m_document;
    TextBox *text = m_text;
    m_id = state.id;
    if (state.base) {
        // What the journal written again holds: the file, and the part of the text its edits
        // touched, as one edit.
        const JournalFile::State::Base &base = *state.base;
        Restored restored {
            base, state.diskState.identity, std::nullopt, state.text.size(), state.breaks.size()};
        const qsizetype textEnd = state.text.size() - base.textTail;
        const qsizetype breaksEnd = state.breaks.size() - base.breaksTail;
        if (base.textFrom <= textEnd && base.breaksFrom <= breaksEnd) {
            JournalFile::Edit edit;
            edit.start = base.textFrom;
            edit.end = base.textLength - base.textTail;
            edit.breakStart = base.breaksFrom;
            edit.breakEnd = base.breakCount - base.breaksTail;
            edit.text = state.text.mid(base.textFrom, textEnd - base.textFrom);
            edit.breaks = state.breaks.mid(base.breaksFrom, breaksEnd - base.breaksFrom);
            edit.caret = state.caret;
            restored.edit = std::move(edit);
        }
        m_restored = std::move(restored);
    }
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
    // The text counted as it was set is the journal's, not the file's.
    m_fileCounted = false;
    text->setSelStart(int(std::min<qsizetype>(state.caret, std::numeric_limits<int>::max())));
    text->ensureCursorVisible();
}
