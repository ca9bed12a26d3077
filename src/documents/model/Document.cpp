/*
 * Keeps a document's state and signals a change only when a value differs, after storing it, so a
 * slot that reads the document back sees the new value.
 */
#include "documents/model/Document.h"

void Document::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

bool Document::isUntitled() const
{
    // The match is case-sensitive, so an upper-cased path such as "UNTITLED.TXT" doesn't count,
    // nor does an empty caption.
    return m_caption.startsWith(QLatin1String("Untitled"));
}

void Document::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged(path);
}

void Document::setFormat(const TextFile::Format &format)
{
    if (format == m_format)
        return;
    m_format = format;
    emit formatChanged();
}

void Document::setMixedLineBreaks(bool mixed)
{
    if (mixed == m_mixedLineBreaks)
        return;
    m_mixedLineBreaks = mixed;
    // Shares the format's signal because lineBreaksName() depends on both.
    emit formatChanged();
}

QString Document::lineBreaksName() const
{
    return m_mixedLineBreaks ? QStringLiteral("Mixed")
                             : TextFile::lineBreakName(m_format.lineBreak);
}

void Document::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::setView(const View &view)
{
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

void Document::startAfresh()
{
    // Each setter may signal at once, while the fields below still hold their old values.
    setCaption(QString());
    setPath(QString());
    setFormat(TextFile::Format {});
    setMixedLineBreaks(false);
    m_diskState = FileChanges::DiskState {};
}
