#include "documents/recovery/JournalFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>

namespace {

enum class Kind : quint8 { Snapshot = 1, State = 2, Edit = 3 };

constexpr quint32 RecordMark = 0x504a5232; // "PJR2"
constexpr qsizetype HeadSize = 4 + 1 + 4;
// Against torn and damaged records, not against forgery: a quick digest.
constexpr QCryptographicHash::Algorithm Digest = QCryptographicHash::Md5;
const qsizetype DigestSize = QCryptographicHash::hashLength(Digest);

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

void writeState(QDataStream &out, const JournalFile::State &state)
{
    out << QDateTime::currentDateTimeUtc() << state.caption << state.path
        << quint8(state.format.encoding) << state.format.byteOrderMark
        << quint8(state.format.lineBreak) << state.diskState;
}

bool readState(QDataStream &in, JournalFile::State &state)
{
    quint8 encoding = 0;
    quint8 lineBreak = 0;
    in >> state.changed >> state.caption >> state.path >> encoding >> state.format.byteOrderMark
        >> lineBreak >> state.diskState;
    if (encoding > quint8(TextFile::Encoding::Utf32BE)
        || lineBreak > quint8(TextFile::LineBreak::FrameEnd))
        return false;
    state.format.encoding = TextFile::Encoding(encoding);
    state.format.lineBreak = TextFile::LineBreak(lineBreak);
    return in.status() == QDataStream::Ok;
}

// The caret closes a record; records written before it was kept have none, and keep the last one.
void readCaret(QDataStream &in, qsizetype &caret)
{
    if (in.atEnd())
        return;
    qint64 position = -1;
    in >> position;
    if (in.status() == QDataStream::Ok && position >= 0)
        caret = qsizetype(position);
}

bool validBreaks(const QString &text, const QByteArray &breaks)
{
    if (text.count(QLatin1Char('\n')) != breaks.size())
        return false;
    return std::all_of(breaks.cbegin(), breaks.cend(), [](char kind) {
        return kind == JournalFile::TypedBreak
            || (kind >= 0 && kind <= char(TextFile::LineBreak::FrameEnd));
    });
}

// A record of `kind` whose payload `write` puts out: built in one buffer, big texts included.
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
    bytes += QCryptographicHash::hash(bytes, Digest);
    return bytes;
}

// A text as UTF-16 code units, little-endian, whatever they hold: half a surrogate pair too.
void writeText(QDataStream &out, const QString &text)
{
    out << qint64(text.size());
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        out.writeRawData(reinterpret_cast<const char *>(text.utf16()), int(text.size() * 2));
    } else {
        QByteArray units(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), units.data());
        out.writeRawData(units.constData(), int(units.size()));
    }
}

bool readText(QDataStream &in, QString &text, qsizetype available)
{
    qint64 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok || size < 0 || size * 2 > available)
        return false;
    text = QString(size, Qt::Uninitialized);
    auto *units = reinterpret_cast<char *>(text.data());
    if (in.readRawData(units, int(size * 2)) != size * 2)
        return false;
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        qFromLittleEndian<quint16>(units, size, units);
    return true;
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
    if (mark != RecordMark || qsizetype(length) > bytes.size() - offset - HeadSize - DigestSize)
        return std::nullopt;
    const qsizetype body = HeadSize + qsizetype(length);
    const QByteArrayView whole(bytes.constData() + offset, body);
    const QByteArrayView digest(bytes.constData() + offset + body, DigestSize);
    if (QCryptographicHash::hash(whole, Digest) != digest)
        return std::nullopt;
    return Record {Kind(kind), bytes.mid(offset + HeadSize, length), body + DigestSize};
}

bool apply(JournalFile::State &state, const QByteArray &payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    JournalFile::Edit edit;
    qint64 start, end, breakStart, breakEnd;
    in >> state.changed >> start >> end >> breakStart >> breakEnd;
    if (!readText(in, edit.text, payload.size()))
        return false;
    in >> edit.breaks;
    if (in.status() != QDataStream::Ok || !validBreaks(edit.text, edit.breaks))
        return false;
    edit.caret = state.caret;
    readCaret(in, edit.caret);
    if (start < 0 || start > end || end > state.text.size() || breakStart < 0
        || breakStart > breakEnd || breakEnd > state.breaks.size())
        return false;
    // The breaks replaced are the line feeds of the text replaced.
    if (QStringView(state.text).sliced(start, end - start).count(QLatin1Char('\n'))
        != breakEnd - breakStart)
        return false;
    state.text.replace(start, end - start, edit.text);
    state.breaks.replace(breakStart, breakEnd - breakStart, edit.breaks);
    state.caret = edit.caret;
    return true;
}

bool applyRecord(JournalFile::State &state, const Record &record)
{
    QDataStream in(record.payload);
    in.setVersion(QDataStream::Qt_6_0);
    switch (record.kind) {
    case Kind::State: {
        JournalFile::State changed = state;
        if (!readState(in, changed))
            return false;
        readCaret(in, changed.caret);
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
    return false;
}

} // namespace

QByteArray JournalFile::snapshotRecord(const State &state)
{
    return record(
        Kind::Snapshot,
        [&state](QDataStream &out) {
            writeState(out, state);
            writeText(out, state.text);
            out << state.breaks << qint64(state.caret);
        },
        state.text.size() * 2 + state.breaks.size());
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
        if (!readText(in, contents.state.text, first->payload.size()))
            return std::nullopt;
        in >> contents.state.breaks;
        if (in.status() != QDataStream::Ok
            || !validBreaks(contents.state.text, contents.state.breaks))
            return std::nullopt;
        readCaret(in, contents.state.caret);
    }
    qsizetype offset = first->size;
    while (offset < bytes.size()) {
        const std::optional<Record> next = recordAt(bytes, offset);
        // A record that is not whole, or does not fit the text, ends what can be trusted.
        if (!next || !applyRecord(contents.state, *next)) {
            contents.complete = false;
            break;
        }
        offset += next->size;
    }
    return contents;
}
