#pragma once

#include "documents/recovery/JournalFile.h"
#include "platform/files/DurableFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class Document;
class TextBox;

// The recovery journal of one document: while the document has unsaved changes, its text, file
// and format are kept in a file of the running frame's recovery folder, so that they survive a
// crash. Written about a second after typing pauses, and at least every two seconds while it
// goes on: a snapshot first, then only each changed range of lines, so one keystroke in a big
// document writes a few bytes. Removed once the document has no unsaved changes, or closes.
class RecoveryJournal : public QObject
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 1000;
    static constexpr int LongestWaitMs = 2000;
    // A snapshot of a text longer than this is read a slice at a time between the user's keys,
    // instead of in one go that the user would feel (a fifth of a second for 100 MB).
    static constexpr int ReadInSlicesAbove = 1 << 22;
    static constexpr int SliceLength = 1 << 21;
    // Tests read small texts in slices of a few characters.
    static void setSlicesForTesting(int above, int length);

    RecoveryJournal(Document &document, TextBox *text, QObject *parent = nullptr);
    ~RecoveryJournal() override;

    // Writes what has changed now, and returns once it is on disk.
    void flush();
    // The document needs no recovery any more: the file goes.
    void discard();

    // The file, "" while there is none.
    QString fileName() const { return m_fileName; }
    // Whether a snapshot is being read, a slice at a time.
    bool isReadingSnapshot() const { return m_reading.has_value(); }
    // How far it has come, as a document position.
    int snapshotReadTo() const { return m_reading ? m_reading->readTo : 0; }
    // What was written to the file so far, for measuring.
    qint64 bytesWritten() const { return m_writer.bytesWritten(); }

    // The document as its journal would keep it now.
    static JournalFile::State stateOf(const Document &document, TextBox *text);

    // Puts what a journal kept into the document of `slot` and its text box: modified, with its
    // text, format and file.
    static void restore(
        const JournalFile::State &state, Document &document, TextBox *text, int slot);

private:
    void documentChanged(int position, int removed, int added);
    void modifiedChanged(bool modified);
    void schedule();
    // Writes what has changed in the background.
    void write();
    bool writeSnapshot();
    void startFrom(const JournalFile::State &state);
    void readSlice();
    void endReading();
    bool appendEdit();
    void append(const QByteArray &record);
    bool logIsLong() const;

    Document &m_document;
    TextBox *m_text;
    QTimer m_timer;
    QElapsedTimer m_waiting;
    QString m_fileName;
    DurableWriter m_writer;
    // The snapshot read so far: its text and the kinds of the line breaks in it, up to the
    // document position `readTo`. A change meanwhile is written after it as an edit: in the text
    // read, only the changed range can differ from the document.
    struct Reading
    {
        QString text;
        QByteArray breaks;
        int readTo = 0;
    };
    std::optional<Reading> m_reading;
    QTimer m_sliceTimer;
    bool m_flushing = false;
    bool m_needsSnapshot = true;
    bool m_stateChanged = false;
    // The range changed since the last write, in document positions: from m_dirtyStart to
    // m_dirtyTail characters before the end.
    bool m_dirty = false;
    int m_dirtyStart = 0;
    int m_dirtyTail = 0;
    // The text as last written: its length and number of line breaks.
    qsizetype m_textLength = 0;
    qsizetype m_breakCount = 0;
    qsizetype m_snapshotBytes = 0;
    qsizetype m_logBytes = 0;
    int m_records = 0;
};
