#pragma once

#include "documents/JournalFile.h"
#include "platform/files/DurableFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Document;
class TextBox;
class frmNotePad;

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

    RecoveryJournal(Document &document, TextBox *text, QObject *parent = nullptr);
    ~RecoveryJournal() override;

    // Writes what has changed now, and returns once it is on disk.
    void flush();
    // The document needs no recovery any more: the file goes.
    void discard();

    // The file, "" while there is none.
    QString fileName() const { return m_fileName; }
    // What was written to the file so far, for measuring.
    qint64 bytesWritten() const { return m_writer.bytesWritten(); }

    // The document as its journal would keep it now.
    static JournalFile::State stateOf(const Document &document, TextBox *text);

    // Opens a document window with what a journal kept: modified, with its text, format and file.
    static frmNotePad *reopen(const JournalFile::State &state);

private:
    void documentChanged(int position, int removed, int added);
    void modifiedChanged(bool modified);
    void schedule();
    // Writes what has changed in the background.
    void write();
    bool writeSnapshot();
    bool appendEdit();
    void append(const QByteArray &record);
    bool logIsLong() const;

    Document &m_document;
    TextBox *m_text;
    QTimer m_timer;
    QElapsedTimer m_waiting;
    QString m_fileName;
    DurableWriter m_writer;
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
