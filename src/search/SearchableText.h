#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

class TextBox;

// The text of one text box as the search reads it, kept while the text stays as it is: building it
// from the document costs far more than searching it. It goes at the first change. A plain search
// in a big text reads it part by part instead, so no copy of it stays behind (a pattern that spans
// lines reads the whole). Case is ignored while comparing, so no upper-cased copy is ever made.
class SearchableText : public QObject
{
    Q_OBJECT

public:
    // The searchable text of `box`, made on first use and deleted with the box.
    static SearchableText *of(TextBox *box);

    // The box's whole text, line breaks as line feeds, kept.
    QStringView text();
    // The same text upper-cased one code point to one, as a search that ignores case sees it.
    QString upperCased();

    // The first occurrence of `needle` that starts at or after `from`, or -1; ignoring case,
    // `needle` is upper-cased already (TextFinder::upperCased).
    qsizetype indexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs);
    // The last occurrence that starts at or before `from` and ends within the text, or -1.
    qsizetype lastIndexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs);

private:
    explicit SearchableText(TextBox *box);
    // Whether a search for `needle` reads the whole text, kept.
    bool keepsText(QStringView needle) const;
    // The part of the text from `start` on, at most `length` characters.
    QString part(qsizetype start, qsizetype length) const;

    TextBox *m_box;
    QString m_text;
    bool m_hasText = false;
};
