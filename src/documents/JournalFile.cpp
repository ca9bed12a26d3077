/*
 * Turns a document's state and its edits into binary records, and rebuilds the document from a run
 * of them. Each record is a head (mark, kind, payload length), a payload and a digest over both. A
 * journal has to begin with a snapshot, which holds the whole text; read() then replays the state
 * and edit records after it in order, and stops at the first one that is damaged or does not fit.
 * The writing and reading functions must agree on the order and width of every field.
 */
#include "documents/JournalFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {

// These numbers are stored in the journals, so changing one would make existing journals
// unreadable.
enum class Kind : quint8 { Snapshot = 1, State = 2, Edit = 3 };

constexpr quint32 RecordMark = 0x504a5231; // "PJR1"
// Mark, kind and length: 9 bytes. With the 16 bytes of an MD5 digest, a record with an empty
// payload takes 25.
constexpr qsizetype HeadSize = 4 + 1 + 4;
// Against torn and damaged records, not against forgery: a quick digest.
constexpr QCryptographicHash::Algorithm Digest = QCryptographicHash::Md5;
const qsizetype DigestSize = QCryptographicHash::hashLength(Digest);

QDataStream &operator<<(QDataStream &out, const FileChanges::DiskState &disk)
{
    const FileIdentity &id = disk.identity;
    // The digest is widened to 64 bits so that the layout does not depend on the width of size_t.
    return out << disk.known << id.isFile << id.size << id.modified << id.device << id.inode
               << quint64(disk.digest);
}

QDataStream &operator>>(QDataStream &in, FileChanges::DiskState &disk)
{
    FileIdentity &id = disk.identity;
    quint64 digest = 0;
    in >> disk.known >> id.isFile >> id.size >> id.modified >> id.device >> id.inode >> digest;
    disk.digest = size_t(digest);
    return in;
}

void writeState(QDataStream &out, const JournalFile::State &state)
{
    // The time stored is that of writing the record; state.changed is not consulted, only filled
    // in when reading.
    out << QDateTime::currentDateTimeUtc() << state.caption << state.path
        << quint8(state.format.encoding) << state.format.byteOrderMark
        << quint8(state.format.lineBreak) << state.diskState;
}

// On failure the state may already be partly overwritten, so callers pass one they can throw away.
bool readState(QDataStream &in, JournalFile::State &state)
{
    quint8 encoding = 0;
    quint8 lineBreak = 0;
    in >> state.changed >> state.caption >> state.path >> encoding >> state.format.byteOrderMark
        >> lineBreak >> state.diskState;
    // Checked before the casts below. An enumerator added after Utf32BE or FrameEnd would be
    // refused here until the bound is moved.
    if (encoding > quint8(TextFile::Encoding::Utf32BE)
        || lineBreak > quint8(TextFile::LineBreak::FrameEnd))
        return false;
    state.format.encoding = TextFile::Encoding(encoding);
    state.format.lineBreak = TextFile::LineBreak(lineBreak);
    return in.status() == QDataStream::Ok;
}

// There is one byte in breaks for each line feed in the text, in the same order: "a\nb\n" needs
// exactly two.
bool validBreaks(const QString &text, const QByteArray &breaks)
{
    if (text.count(QLatin1Char('\n')) != breaks.size())
        return false;
    return std::all_of(breaks.cbegin(), breaks.cend(), [](char kind) {
        return kind == JournalFile::TypedBreak
            || (kind >= 0 && kind <= char(TextFile::LineBreak::FrameEnd));
    });
}

QByteArray record(Kind kind, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.reserve(HeadSize + payload.size() + DigestSize);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << RecordMark << quint8(kind) << quint32(payload.size());
    bytes += payload;
    // The digest is computed over head and payload before it is appended, so a damaged length or
    // kind is noticed as well.
    bytes += QCryptographicHash::hash(bytes, Digest);
    return bytes;
}

template<typename Write> QByteArray payloadOf(Write write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The version is pinned because the encoding of strings and dates may differ between
    // QDataStream versions; each reader of a payload sets the same one.
    out.setVersion(QDataStream::Qt_6_0);
    write(out);
    return payload;
}

// The record at `offset`, when it is whole.
struct Record
{
    Kind kind;
    QByteArray payload;
    qsizetype size;
};

std::optional<Record> recordAt(const QByteArray &bytes, qsizetype offset)
{
    if (bytes.size() - offset < HeadSize + DigestSize)
        return std::nullopt;
    QDataStream in(bytes.mid(offset, HeadSize));
    quint32 mark = 0;
    quint8 kind = 0;
    quint32 length = 0;
    in >> mark >> kind >> length;
    // The length is checked before anything is cut out by it. With 100 bytes left, a payload may
    // take at most 75.
    if (mark != RecordMark || qsizetype(length) > bytes.size() - offset - HeadSize - DigestSize)
        return std::nullopt;
    const qsizetype body = HeadSize + qsizetype(length);
    const QByteArrayView whole(bytes.constData() + offset, body);
    const QByteArrayView digest(bytes.constData() + offset + body, DigestSize);
    if (QCryptographicHash::hash(whole, Digest) != digest)
        return std::nullopt;
    // The size covers the whole record, so that the caller can step to the next: a payload of 20
    // bytes gives 9 + 20 + 16 = 45.
    return Record {Kind(kind), bytes.mid(offset + HeadSize, length), body + DigestSize};
}

// Replays one edit: the range from start up to but not including end is replaced in the text, and
// the matching range in the breaks. With text "ab\ncd" and one break, an edit with start 2, end 3,
// breakStart 0, breakEnd 1 and no new text gives "abcd" and no breaks.
bool apply(JournalFile::State &state, const QByteArray &payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    JournalFile::Edit edit;
    qint64 start, end, breakStart, breakEnd;
    in >> state.changed >> start >> end >> breakStart >> breakEnd >> edit.text >> edit.breaks;
    if (in.status() != QDataStream::Ok || !validBreaks(edit.text, edit.breaks))
        return false;
    // These bounds must hold before sliced() below, which requires a range inside the text.
    if (start < 0 || start > end || end > state.text.size() || breakStart < 0
        || breakStart > breakEnd || breakEnd > state.breaks.size())
        return false;
    // The breaks replaced are the line feeds of the text replaced.
    if (QStringView(state.text).sliced(start, end - start).count(QLatin1Char('\n'))
        != breakEnd - breakStart)
        return false;
    // Text and breaks change together, and only after every check, so they keep one break per line
    // feed.
    state.text.replace(start, end - start, edit.text);
    state.breaks.replace(breakStart, breakEnd - breakStart, edit.breaks);
    return true;
}

bool applyRecord(JournalFile::State &state, const Record &record)
{
    QDataStream in(record.payload);
    in.setVersion(QDataStream::Qt_6_0);
    switch (record.kind) {
    case Kind::State: {
        // Read into a copy, as readState can fail after overwriting some fields.
        JournalFile::State changed = state;
        if (!readState(in, changed))
            return false;
        changed.text = state.text;
        changed.breaks = state.breaks;
        state = std::move(changed);
        return true;
    }
    case Kind::Edit:
        return apply(state, record.payload);
    case Kind::Snapshot:
        break;
    }
    // Reached by a second snapshot and by a kind number that is not known here; either one ends
    // the replay.
    return false;
}

} // namespace

QByteArray JournalFile::snapshotRecord(const State &state)
{
    return record(Kind::Snapshot, payloadOf([&state](QDataStream &out) {
        writeState(out, state);
        // Text and breaks follow the state fields, the order in which read() takes them.
        out << state.text << state.breaks;
    }));
}

QByteArray JournalFile::stateRecord(const State &state)
{
    return record(Kind::State, payloadOf([&state](QDataStream &out) { writeState(out, state); }));
}

QByteArray JournalFile::editRecord(const Edit &edit)
{
    return record(Kind::Edit, payloadOf([&edit](QDataStream &out) {
        // Positions are written as 64-bit numbers, in the order apply() reads them.
        out << QDateTime::currentDateTimeUtc() << qint64(edit.start) << qint64(edit.end)
            << qint64(edit.breakStart) << qint64(edit.breakEnd) << edit.text << edit.breaks;
    }));
}

// Gives nothing when the input is empty or does not start with a sound snapshot, as edits have no
// meaning without the text they apply to.
std::optional<JournalFile::Contents> JournalFile::read(const QByteArray &bytes)
{
    const std::optional<Record> first = recordAt(bytes, 0);
    if (!first || first->kind != Kind::Snapshot)
        return std::nullopt;
    Contents contents;
    {
        QDataStream in(first->payload);
        in.setVersion(QDataStream::Qt_6_0);
        if (!readState(in, contents.state))
            return std::nullopt;
        in >> contents.state.text >> contents.state.breaks;
        if (in.status() != QDataStream::Ok
            || !validBreaks(contents.state.text, contents.state.breaks))
            return std::nullopt;
    }
    qsizetype offset = first->size;
    while (offset < bytes.size()) {
        const std::optional<Record> next = recordAt(bytes, offset);
        // A record that is not whole, or does not fit the text, ends what can be trusted.
        if (!next || !applyRecord(contents.state, *next)) {
            // What was replayed so far is kept. If the third record is cut short, the result is
            // the snapshot with the second record applied, marked incomplete.
            contents.complete = false;
            break;
        }
        offset += next->size;
    }
    return contents;
}
