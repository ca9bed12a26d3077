#pragma once

#include "documents/codec/TextFile.h"
#include "documents/model/FileChanges.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class QIODevice;

// The bytes of a recovery journal: a run of records, each checksummed, so that a file cut short
// or damaged is read as far as it is whole. The first record is where the text starts from: a
// snapshot of the whole document (an untitled one, or one whose file changed on disk), or, for a
// document whose file is as it was read, the file itself by its identity and digest, with no copy
// of its text. Edit records after it replace one range of the text each, and a state record gives
// the document's file and format anew.
namespace JournalFile {

// The break kinds of a text, one byte per line feed: a TextFile::LineBreak, or TypedBreak where
// the line takes the document's typed kind.
constexpr char TypedBreak = char(0x7f);

// A document as its journal keeps it.
struct State
{
    QString caption;
    QString path;
    TextFile::Format format;
    FileChanges::DiskState diskState;
    // The program's view of the text: one line feed per line break.
    QString text;
    QByteArray breaks;
    // Where the caret was in `text` when the last record was written.
    qsizetype caret = 0;
    // When the last record was written.
    QDateTime changed;
    // The journal's own name for the document, the same in the journal a recovery writes again:
    // a start that finds two journals of one document (a recovery cut short) offers it once.
    QByteArray id;
    // Where the text started from the file (a base record): the format it was read in, and the
    // part of the text the edits since have touched, as a common beginning and end.
    struct Base
    {
        TextFile::Format format;
        qsizetype textLength = 0;
        qsizetype breakCount = 0;
        qsizetype textFrom = 0;
        qsizetype textTail = 0;
        qsizetype breaksFrom = 0;
        qsizetype breaksTail = 0;
    };
    std::optional<Base> base;
};

// Text positions and break numbers before the edit: [start, end) is replaced by `text`, whose
// line feeds have the kinds `breaks`.
struct Edit
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype breakStart = 0;
    qsizetype breakEnd = 0;
    QString text;
    QByteArray breaks;
    // Where the caret was after it, in the new text.
    qsizetype caret = 0;
};

QByteArray snapshotRecord(const State &state);
// The document's file as `state.diskState` describes it, read in `state.base->format`, is the
// text; `state.text` is not written.
QByteArray baseRecord(const State &state);
// The caption, path, format, disk state and caret of `state`, without its text.
QByteArray stateRecord(const State &state);
QByteArray editRecord(const Edit &edit);

struct Contents
{
    State state;
    // Whether every byte of the file belonged to a whole record.
    bool complete = true;
};

// What a journal holds, or nothing when not even its first record is whole, or a base record's
// file is no longer the one it names. Read a record at a time, so a journal is bounded only by
// memory; running out of it reads as a journal that can't be read.
std::optional<Contents> read(QIODevice &device);
std::optional<Contents> read(const QByteArray &bytes);
std::optional<Contents> readFile(const QString &path);

} // namespace JournalFile
