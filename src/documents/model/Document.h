#pragma once

#include "documents/codec/TextFile.h"
#include "documents/model/DocumentView.h"
#include "documents/model/FileChanges.h"

#include <QObject>
#include <QString>

// One document as the program keeps it, apart from any window: its caption, the file it belongs
// to, how its text goes back into that file, what the file was on disk, and whether the text has
// changed since. Its slot's record in the document table holds it for the whole run; the window
// that shows it, the status bar and the recent list follow its signals.
class Document : public QObject
{
    Q_OBJECT

public:
    Document() = default;

    // "Untitled", "Untitled:3", or the upper-cased path of its file.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // A document with no file of its own yet: saving asks for a name.
    bool isUntitled() const;

    // The file the document was read from or last written to, "" while it has none. Where case
    // matters the caption names another file; this is the real one.
    QString path() const { return m_path; }
    void setPath(const QString &path);

    // The encoding and the line break kind the next save writes. A change of either for the
    // next save raises formatChanged().
    TextFile::Format format() const { return m_format; }
    void setFormat(const TextFile::Format &format);
    // Whether the file's lines end in more than one kind of CR LF, LF and CR, as read or last
    // written.
    bool hasMixedLineBreaks() const { return m_mixedLineBreaks; }
    void setMixedLineBreaks(bool mixed);
    // "UTF-8", "UTF-16 LE with BOM", "Windows-1252", ...
    QString encodingName() const { return TextFile::encodingName(m_format); }
    // "CR LF", "LF", "CR", or "Mixed".
    QString lineBreaksName() const;

    // What the file was when the document last read or wrote it.
    FileChanges::DiskState &diskState() { return m_diskState; }
    const FileChanges::DiskState &diskState() const { return m_diskState; }
    void setDiskState(const FileChanges::DiskState &state) { m_diskState = state; }

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // How the document's window shows it. Zoom is the document's own and starts at 100 %; the
    // other fields start as the user last chose them (ViewOptions).
    using View = DocumentView;
    const View &view() const { return m_view; }
    void setView(const View &view);

    // A slot's document begins again for a new window: no file, the default format. Whether it
    // was modified stays until the caller says otherwise, as the slot's record always did.
    void startAfresh();

signals:
    void captionChanged(const QString &caption);
    void pathChanged(const QString &path);
    void formatChanged();
    void modifiedChanged(bool modified);
    void viewChanged();

private:
    QString m_caption;
    QString m_path;
    TextFile::Format m_format;
    bool m_mixedLineBreaks = false;
    FileChanges::DiskState m_diskState;
    bool m_modified = false;
    View m_view;
};
