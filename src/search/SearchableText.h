#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

class TextBox;

// The text of one text box as the search reads it, kept between searches: building it from the
// document, and upper-casing it, costs far more than searching it. A few small edits since the
// last search are patched in; anything bigger builds the text afresh.
class SearchableText : public QObject
{
    Q_OBJECT

public:
    // The searchable text of `box`, made on first use and deleted with the box.
    static SearchableText *of(TextBox *box);

    // The box's text, line breaks as line feeds.
    QStringView text();
    // The same text upper-cased one code point to one, so positions stay those of text().
    QStringView upperCased();

private:
    struct Change
    {
        int position;
        int removed;
        QString added;
    };

    explicit SearchableText(TextBox *box);
    void noteChange(int position, int removed, int added);
    void applyChanges();
    void forget();

    TextBox *m_box;
    QString m_text;
    QString m_upper;
    bool m_hasText = false;
    bool m_hasUpper = false;
    QList<Change> m_changes;
};
