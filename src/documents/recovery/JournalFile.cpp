#include "documents/recovery/JournalFile.h"

#include "documents/codec/ContentDigest.h"
#include "documents/recovery/LeftBackups.h"
#include "platform/files/FileReading.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

enum class Kind : quint8 { Snapshot = 1, State = 2, Edit = 3, Base = 4 };

constexpr quint32 RecordMark = 0x504a5233; // "PJR3"
constexpr qsizetype HeadSize = 4 + 1 + 4;
// Against torn and damaged records, not against forgery: a quick digest.
constexpr qsizetype DigestSize = 8;

// How a text's characters are kept.
enum class Form : quint8 { Utf16 = 0, Utf8 = 1 };

// The journals this program writes, and those of the versions before it (records digested with
// MD5, texts in UTF-16 alone, no id, always a snapshot first), which a start after an update
// still reads.
struct Version
{
    quint32 mark;
    bool quickDigest;
    bool textForms;
    // An id in the first record, which may be a base record.
    bool idsAndBases;
};
constexpr Version Current {RecordMark, true, true, true};
constexpr Version Before {0x504a5232, false, false, false}; // "PJR2"

QByteArray digestOf(QByteArrayView bytes)
{
    QByteArray digest(DigestSize, Qt::Uninitialized);
    qToBigEndian(ContentDigest::of(bytes), digest.data());
    return digest;
}

QByteArray digestOf(QByteArrayView bytes, const Version &version)
{
    return version.quickDigest ? digestOf(bytes)
                               : QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QDataStream &operator<<(QDataStream &out, const FileChanges::DiskState &disk)
{
    const FileIdentity &id = disk.identity;
    return out << disk.known << id.exists << id.isLink << id.isFile << id.size << id.modified
               << id.device << id.inode << disk.digest;
}

QDataStream &operator>>(QDataStream &in, FileChanges::DiskState &disk)
{
    FileIdentity &id = disk.identity;
    return in >> disk.known >> id.exists >> id.isLink >> id.isFile >> id.size >> id.modified
        >> id.device >> id.inode >> disk.digest;
}

QDataStream &operator<<(QDataStream &out, const TextFile::Format &format)
{
    return out << quint8(format.encoding) << format.byteOrderMark << quint8(format.lineBreak);
}

bool readFormat(QDataStream &in, TextFile::Format &format)
{
    quint8 encoding = 0;
    quint8 lineBreak = 0;
    in >> encoding >> format.byteOrderMark >> lineBreak;
    if (encoding > quint8(TextFile::LastEncoding)
        || lineBreak > quint8(TextFile::LineBreak::FrameEnd))
        return false;
    format.encoding = TextFile::Encoding(encoding);
    format.lineBreak = TextFile::LineBreak(lineBreak);
    return in.status() == QDataStream::Ok;
}

void writeState(QDataStream &out, const JournalFile::State &state)
{
    out << QDateTime::currentDateTimeUtc() << state.caption << state.path << state.format
        << state.diskState;
}

bool readState(QDataStream &in, JournalFile::State &state)
{
    in >> state.changed >> state.caption >> state.path;
    if (!readFormat(in, state.format))
        return false;
    in >> state.diskState;
    return in.status() == QDataStream::Ok;
}

// The caret closes a record.
void readCaret(QDataStream &in, qsizetype &caret)
{
    qint64 position = -1;
    in >> position;
    if (in.status() == QDataStream::Ok && position >= 0)
        caret = qsizetype(position);
}

bool validBreaks(QStringView text, const QByteArray &breaks)
{
    if (text.count(QLatin1Char('\n')) != breaks.size())
        return false;
    return std::all_of(breaks.cbegin(), breaks.cend(), [](char kind) {
        return kind == JournalFile::TypedBreak
            || (kind >= 0 && kind <= char(TextFile::LineBreak::FrameEnd));
    });
}

// A record of `kind` whose payload `write` puts out, built in one buffer.
template<typename Write> QByteArray record(Kind kind, Write write, qsizetype sizeHint = 0)
{
    QByteArray bytes;
    bytes.reserve(HeadSize + sizeHint + DigestSize + 256);
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << RecordMark << quint8(kind) << quint32(0);
        write(out);
    }
    qToBigEndian(quint32(bytes.size() - HeadSize), bytes.data() + HeadSize - 4);
    bytes += digestOf(bytes);
    return bytes;
}

// A text as UTF-8 where it is valid UTF-16, a byte a character for most files; otherwise (half a
// surrogate pair in it, which UTF-8 can't hold) as its UTF-16 code units, little-endian.
void writeText(QDataStream &out, const QString &text)
{
    out << qint64(text.size());
    if (text.isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        out << quint8(Form::Utf8) << qint64(utf8.size());
        out.writeRawData(utf8.constData(), int(utf8.size()));
        return;
    }
    out << quint8(Form::Utf16);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        out.writeRawData(reinterpret_cast<const char *>(text.utf16()), int(text.size() * 2));
    } else {
        QByteArray units(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), units.data());
        out.writeRawData(units.constData(), int(units.size()));
    }
}

// Every size is checked against the bytes left in the record before anything is made of it, and
// so without a product that could overflow.
bool readText(QDataStream &in, const QByteArray &payload, QString &text, const Version &version)
{
    qint64 size = 0;
    quint8 form = quint8(Form::Utf16);
    in >> size;
    if (version.textForms)
        in >> form;
    if (in.status() != QDataStream::Ok || size < 0)
        return false;
    const qint64 left = payload.size() - in.device()->pos();
    if (form == quint8(Form::Utf8)) {
        qint64 bytes = 0;
        in >> bytes;
        // A character takes at least one byte of UTF-8, and at most three.
        if (in.status() != QDataStream::Ok || bytes < 0 || bytes > left - 8 || size > bytes
            || bytes / 3 > size)
            return false;
        const qint64 at = in.device()->pos();
        text = QString::fromUtf8(QByteArrayView(payload.constData() + at, bytes));
        in.skipRawData(int(bytes));
        return text.size() == size;
    }
    if (form != quint8(Form::Utf16) || size > left / 2)
        return false;
    text = QString(size, Qt::Uninitialized);
    auto *units = reinterpret_cast<char *>(text.data());
    if (in.readRawData(units, int(size * 2)) != size * 2)
        return false;
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        qFromLittleEndian<quint16>(units, size, units);
    return true;
}

struct Record
{
    Kind kind;
    QByteArray payload;
};

// The next record of `device`, when it is whole.
std::optional<Record> nextRecord(QIODevice &device, const Version &version)
{
    QByteArray head = device.read(HeadSize);
    if (head.size() != HeadSize)
        return std::nullopt;
    const quint32 mark = qFromBigEndian<quint32>(head.constData());
    const quint8 kind = quint8(head.at(4));
    const qint64 length = qFromBigEndian<quint32>(head.constData() + 5);
    const qint64 left = device.size() - device.pos();
    const qsizetype digestSize = version.quickDigest ? DigestSize : 16;
    if (mark != version.mark || length > left - digestSize)
        return std::nullopt;
    QByteArray whole = head;
    whole.resize(HeadSize + length);
    if (device.read(whole.data() + HeadSize, length) != length)
        return std::nullopt;
    if (device.read(digestSize) != digestOf(whole, version))
        return std::nullopt;
    return Record {Kind(kind), whole.sliced(HeadSize)};
}

// The text the edits replace into, as one buffer with a gap where the last edit was: typing,
// which edits one place after another, moves only what lies between them.
template<typename Units> class GapBuffer
{
public:
    using Unit = std::remove_reference_t<decltype(*std::declval<Units>().data())>;

    explicit GapBuffer(Units whole)
        : m_units(std::move(whole))
        , m_gapFrom(m_units.size())
        , m_gapTo(m_units.size())
    { }

    qsizetype size() const { return m_units.size() - (m_gapTo - m_gapFrom); }

    // The units of [from, to), which the gap is moved after.
    const Unit *range(qsizetype from, qsizetype to)
    {
        moveGap(to);
        return m_units.constData() + from;
    }

    // Replaces [from, to) with `units`; range(from, to) was the last call.
    void replace(qsizetype from, qsizetype to, const Unit *units, qsizetype count)
    {
        m_gapFrom = from;
        Q_UNUSED(to);
        if (m_gapTo - m_gapFrom < count)
            widenGap(count);
        std::memcpy(m_units.data() + m_gapFrom, units, size_t(count) * sizeof(Unit));
        m_gapFrom += count;
    }

    Units take()
    {
        moveGap(size());
        m_units.truncate(m_gapFrom);
        return std::move(m_units);
    }

private:
    void moveGap(qsizetype to)
    {
        Unit *units = m_units.data();
        if (to < m_gapFrom)
            std::memmove(units + m_gapTo - (m_gapFrom - to), units + to,
                size_t(m_gapFrom - to) * sizeof(Unit));
        else if (to > m_gapFrom)
            std::memmove(units + m_gapFrom, units + m_gapTo, size_t(to - m_gapFrom) * sizeof(Unit));
        m_gapTo += to - m_gapFrom;
        m_gapFrom = to;
    }

    void widenGap(qsizetype atLeast)
    {
        const qsizetype after = m_units.size() - m_gapTo;
        const qsizetype gap = std::max(atLeast, qsizetype(4096) + m_units.size() / 8);
        m_units.resize(m_gapFrom + gap + after);
        Unit *units = m_units.data();
        std::memmove(units + m_gapFrom + gap, units + m_gapTo, size_t(after) * sizeof(Unit));
        m_gapTo = m_gapFrom + gap;
    }

    Units m_units;
    qsizetype m_gapFrom;
    qsizetype m_gapTo;
};

// The text being replayed, its breaks, and what the edits touched.
struct Replay
{
    explicit Replay(JournalFile::State &state)
        : text(std::move(state.text))
        , breaks(std::move(state.breaks))
    { }
    GapBuffer<QString> text;
    GapBuffer<QByteArray> breaks;
};

bool apply(
    Replay &replay, JournalFile::State &state, const QByteArray &payload, const Version &version)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    JournalFile::Edit edit;
    qint64 start = 0, end = 0, breakStart = 0, breakEnd = 0;
    in >> state.changed >> start >> end >> breakStart >> breakEnd;
    if (!readText(in, payload, edit.text, version))
        return false;
    in >> edit.breaks;
    if (in.status() != QDataStream::Ok || !validBreaks(edit.text, edit.breaks))
        return false;
    edit.caret = state.caret;
    readCaret(in, edit.caret);
    const qsizetype textLength = replay.text.size();
    const qsizetype breakCount = replay.breaks.size();
    if (start < 0 || start > end || end > textLength || breakStart < 0 || breakStart > breakEnd
        || breakEnd > breakCount)
        return false;
    // The breaks replaced are the line feeds of the text replaced.
    const QChar *replaced = replay.text.range(start, end);
    if (QStringView(replaced, end - start).count(QLatin1Char('\n')) != breakEnd - breakStart)
        return false;
    replay.text.replace(start, end, edit.text.constData(), edit.text.size());
    replay.breaks.range(breakStart, breakEnd);
    replay.breaks.replace(breakStart, breakEnd, edit.breaks.constData(), edit.breaks.size());
    if (state.base) {
        JournalFile::State::Base &base = *state.base;
        base.textFrom = std::min(base.textFrom, qsizetype(start));
        base.textTail = std::min(base.textTail, textLength - qsizetype(end));
        base.breaksFrom = std::min(base.breaksFrom, qsizetype(breakStart));
        base.breaksTail = std::min(base.breaksTail, breakCount - qsizetype(breakEnd));
    }
    state.caret = edit.caret;
    return true;
}

bool applyRecord(
    Replay &replay, JournalFile::State &state, const Record &record, const Version &version)
{
    QDataStream in(record.payload);
    in.setVersion(QDataStream::Qt_6_0);
    switch (record.kind) {
    case Kind::State: {
        JournalFile::State changed;
        if (!readState(in, changed))
            return false;
        state.changed = changed.changed;
        state.caption = changed.caption;
        state.path = changed.path;
        state.format = changed.format;
        state.diskState = changed.diskState;
        readCaret(in, state.caret);
        return true;
    }
    case Kind::Edit:
        return apply(replay, state, record.payload, version);
    case Kind::Snapshot:
    case Kind::Base:
        break;
    }
    return false;
}

// The bytes the journal was written over: the file's, or where a save of it was cut short midway
// (which may be what ended the program), the backup of its old content that the save left.
std::optional<QByteArray> baseBytes(const JournalFile::State &state)
{
    const QStringList candidates = QStringList {state.path} + LeftBackups::find(state.path);
    for (const QString &candidate : candidates) {
        FileReading::Content read = FileReading::readAll(candidate);
        if (read.bytes && ContentDigest::of(*read.bytes) == state.diskState.digest)
            return std::move(read.bytes);
    }
    return std::nullopt;
}

// The text of the file a base record names, read as the document read it: nothing when neither
// the file nor a backup of it holds the bytes the journal was written over.
bool readBase(JournalFile::State &state)
{
    const std::optional<QByteArray> read = baseBytes(state);
    if (!read)
        return false;
    const TextFile::Format &format = state.base->format;
    std::optional<TextFile::Content> content = TextFile::decode(*read);
    if (content->format.encoding != format.encoding)
        content = TextFile::decodeAs(*read, format.encoding);
    if (!content || content->text.size() != state.base->textLength
        || content->breaks.size() != state.base->breakCount)
        return false;
    state.text = std::move(content->text);
    state.breaks.resize(content->breaks.size());
    char *codes = state.breaks.data();
    for (const TextFile::LineBreak kind : std::as_const(content->breaks))
        *codes++ = kind == format.lineBreak ? JournalFile::TypedBreak : char(kind);
    return true;
}

bool readFirst(const Record &first, JournalFile::State &state, const Version &version)
{
    QDataStream in(first.payload);
    in.setVersion(QDataStream::Qt_6_0);
    if (!readState(in, state))
        return false;
    if (version.idsAndBases)
        in >> state.id;
    if (first.kind == Kind::Base && version.idsAndBases) {
        JournalFile::State::Base base;
        qint64 textLength = -1, breakCount = -1;
        if (!readFormat(in, base.format))
            return false;
        in >> textLength >> breakCount;
        readCaret(in, state.caret);
        if (in.status() != QDataStream::Ok || textLength < 0 || breakCount < 0)
            return false;
        base.textLength = base.textFrom = base.textTail = textLength;
        base.breakCount = base.breaksFrom = base.breaksTail = breakCount;
        state.base = base;
        return readBase(state);
    }
    if (!readText(in, first.payload, state.text, version))
        return false;
    in >> state.breaks;
    if (in.status() != QDataStream::Ok || !validBreaks(state.text, state.breaks))
        return false;
    readCaret(in, state.caret);
    return true;
}

} // namespace

QByteArray JournalFile::snapshotRecord(const State &state)
{
    return record(
        Kind::Snapshot,
        [&state](QDataStream &out) {
            writeState(out, state);
            out << state.id;
            writeText(out, state.text);
            out << state.breaks << qint64(state.caret);
        },
        state.text.size() + state.breaks.size());
}

QByteArray JournalFile::baseRecord(const State &state)
{
    return record(Kind::Base, [&state](QDataStream &out) {
        writeState(out, state);
        out << state.id << state.base->format << qint64(state.base->textLength)
            << qint64(state.base->breakCount) << qint64(state.caret);
    });
}

QByteArray JournalFile::stateRecord(const State &state)
{
    return record(Kind::State, [&state](QDataStream &out) {
        writeState(out, state);
        out << qint64(state.caret);
    });
}

QByteArray JournalFile::editRecord(const Edit &edit)
{
    return record(Kind::Edit, [&edit](QDataStream &out) {
        out << QDateTime::currentDateTimeUtc() << qint64(edit.start) << qint64(edit.end)
            << qint64(edit.breakStart) << qint64(edit.breakEnd);
        writeText(out, edit.text);
        out << edit.breaks << qint64(edit.caret);
    });
}

std::optional<JournalFile::Contents> JournalFile::read(QIODevice &device)
{
    try {
        const QByteArray mark = device.peek(4);
        const Version &version
            = mark.size() == 4 && qFromBigEndian<quint32>(mark.constData()) == Before.mark
            ? Before
            : Current;
        const std::optional<Record> first = nextRecord(device, version);
        if (!first || (first->kind != Kind::Snapshot && first->kind != Kind::Base))
            return std::nullopt;
        Contents contents;
        if (!readFirst(*first, contents.state, version))
            return std::nullopt;
        Replay replay(contents.state);
        while (!device.atEnd()) {
            const std::optional<Record> next = nextRecord(device, version);
            // A record that is not whole, or does not fit the text, ends what can be trusted.
            if (!next || !applyRecord(replay, contents.state, *next, version)) {
                contents.complete = false;
                break;
            }
        }
        contents.state.text = replay.text.take();
        contents.state.breaks = replay.breaks.take();
        return contents;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<JournalFile::Contents> JournalFile::read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

std::optional<JournalFile::Contents> JournalFile::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file);
}
