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
// crash. Each change is written to the file as it is made, at the next turn of the event loop
// (a write to the system, which a killed program does not lose), and put on disk at most
// SyncMs later (against a power cut). It starts from the document's file where that is as the
// document read it (its identity and digest, no copy of the text), else from a snapshot of the
// text; then each changed range of lines follows, so one keystroke writes a few bytes. Removed
// once the document has no unsaved changes, or closes.
class RecoveryJournal : public QObject
{
    Q_OBJECT

public:
    // How long a change written may wait to be put on disk.
    static constexpr int SyncMs = 1000;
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

    // Puts what a journal kept into its document (of `slot`) and text box: modified, with its
    // text, format and file. The journal goes on as the one it was read from (its id, and its
    // file where that is still the same).
    void restore(const JournalFile::State &state, int slot);

private:
    void documentChanged(int position, int removed, int added);
    void countFileText();
    void sync();
    void failed(const QString &reason);
    bool startFromFile();
    void writeAll(const QByteArray &records);
    void modifiedChanged(bool modified);
    void schedule();
    // Writes what has changed in the background.
    void write();
    bool writeSnapshot();
    void startFrom(const JournalFile::State &state);
    void readSlice();
    void endReading();
    bool appendEdit();
    std::optional<JournalFile::Edit> editWithinLine(int dirtyStart, int dirtyEnd);
    // Appends `edit`, placed in the text as last written.
    void appendPlaced(const JournalFile::Edit &edit);
    void append(const QByteArray &record);
    bool logIsLong() const;

    Document &m_document;
    TextBox *m_text;
    QTimer m_timer;
    QTimer m_countTimer;
    QTimer m_syncTimer;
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
    QByteArray m_id;
    // While the document has no unsaved changes: the length and line breaks of its text, which
    // is then the file's, are counted (m_textLength, m_breakCount) once the text is in, and the
    // changes since are the dirty range.
    bool m_fileCounted = false;
    TextFile::Format m_fileFormat;
    // The journal starts from the file: its format as read, and what the edits since touched.
    std::optional<JournalFile::State::Base> m_base;
    FileIdentity m_baseIdentity;
    // A recovered document's journal starting again from the file it started from.
    struct Restored
    {
        JournalFile::State::Base base;
        FileIdentity identity;
        std::optional<JournalFile::Edit> edit;
        qsizetype textLength = 0;
        qsizetype breakCount = 0;
    };
    std::optional<Restored> m_restored;
    // Characters the replay of the edits written moves about: past a few times the text, the
    // journal starts again.
    qsizetype m_replayCost = 0;
    qsizetype m_lastEdit = 0;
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
