#pragma once

#include "documents/codec/TextFile.h"
#include "documents/model/FileChanges.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The bytes of a recovery journal: a run of records, each checksummed, so that a file cut short
// or damaged is read as far as it is whole. The first record is a snapshot of the whole
// document; edit records after it replace one range of the text each, and a state record gives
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
// The caption, path, format, disk state and caret of `state`, without its text.
QByteArray stateRecord(const State &state);
QByteArray editRecord(const Edit &edit);

struct Contents
{
    State state;
    // Whether every byte of the file belonged to a whole record.
    bool complete = true;
};

// What a journal holds, or nothing when not even its snapshot is whole.
std::optional<Contents> read(const QByteArray &bytes);

} // namespace JournalFile
