#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

class TextBox;

// The text of one text box as the search reads it, kept until the text changes: building it from
// the document, and upper-casing it, costs far more than searching it.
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
    explicit SearchableText(TextBox *box);
    void forget();

    TextBox *m_box;
    QString m_text;
    QString m_upper;
    bool m_hasText = false;
    bool m_hasUpper = false;
};
