#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

class TextBox;

// The text of one text box as the search reads it, kept while the text stays as it is: building
// it from the document costs far more than searching it. It goes at the first change, and case
// is ignored a stretch at a time, so no upper-cased copy of the whole text is ever held.
// Positions are those of the box's text, line breaks as line feeds.
class SearchableText : public QObject
{
    Q_OBJECT

public:
    // The searchable text of `box`, made on first use and deleted with the box.
    static SearchableText *of(TextBox *box);

    // The first occurrence of `needle` that starts at or after `from`, or -1. Ignoring case
    // compares both sides upper-cased one code point to one (see TextFinder::upperCased).
    qsizetype indexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs);
    // The last occurrence that starts at or before `from` and ends within the text, or -1.
    qsizetype lastIndexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs);

    // The box's whole text, and that text upper-cased, as a search sees them.
    QString text() const;
    QString upperCased() const;

private:
    explicit SearchableText(TextBox *box);
    // The text from `from` to `to`, upper-cased when case is ignored.
    QStringView stretch(qsizetype from, qsizetype to, Qt::CaseSensitivity cs);

    TextBox *m_box;
    QString m_kept;
    bool m_hasKept = false;
    QString m_upper;
};
