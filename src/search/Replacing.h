#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class TextBox;

// Finding and replacing for the Replace dialog: plain text or a regular expression, with or
// without case, whole words only or anywhere. Positions count UTF-16 code units of the text box's
// text, as every position of the text box does.
namespace Replacing {

struct Options
{
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

struct Match
{
    qsizetype start = -1;
    qsizetype length = 0;
    // The text of each group of a regular expression, the whole match first.
    QStringList groups;

    bool found() const { return start >= 0; }
};

// What the user asked to find, ready to search with.
class Pattern
{
public:
    Pattern(const QString &findWhat, const Options &options);

    // An empty text, or a regular expression that does not compile, finds nothing; the error
    // says why, for the user.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The first match that starts at or after `from` and ends at or before `end`.
    Match find(QStringView text, qsizetype from, qsizetype end) const;
    // Gives `found` every match between `from` and `end`, in order. After an empty match the
    // next is one that is not empty at the same place, or one that starts a whole character
    // further on: the matches QString::replace replaces with the same expression.
    void findAll(QStringView text, qsizetype from, qsizetype end,
        const std::function<void(const Match &)> &found) const;
    // The match that comes after the empty match at `at` in that order.
    Match findAfterEmpty(QStringView text, qsizetype at, qsizetype end) const;

    // What a match is replaced by: `with` as it is for plain text; for a regular expression
    // "\1" to "\9" stand for its groups, "\0" for the whole match, "\n" and "\t" for a line
    // break and a tab, "\\" for a backslash.
    QString replacement(const Match &match, const QString &with) const;

    // Whether a match may span lines, so a search for it reads the whole text: a regular
    // expression may; plain text without a line break may not.
    bool spansLines() const;

private:
    Match findPlain(QStringView text, qsizetype from, qsizetype end) const;
    Match findExpression(QStringView text, qsizetype from, qsizetype end) const;
    static Match matchOf(const QRegularExpressionMatch &found);

    QString m_needle;
    Options m_options;
    QRegularExpression m_expression;
    QString m_error;
};

// Replaces every match between `start` and `end` of the box's text, as one step to undo, and
// returns how many it replaced. It goes a step of the text at a time, so the caller can keep the
// window answering: after each step but the last, `goOn` is told how far it got (a position in
// the text as it was before) and says whether to go on. Stopped, the steps done stay replaced,
// still one step to undo.
using GoOn = std::function<bool(qsizetype reached)>;
int ReplaceAll(TextBox *box, const Pattern &pattern, const QString &with, int start, int end,
    const GoOn &goOn = {});

// The first match of the box's text that starts at or after `from` and ends at or before `end`.
// A pattern that does not span lines reads the text a step at a time, so no copy of a big text
// is made; one that does searches the kept text of SearchableText.
Match FindIn(TextBox *box, const Pattern &pattern, qsizetype from, qsizetype end);

// About how many characters of the text a step reads: some 20 ms of work. Tests lower it, to
// take many steps through a small text.
constexpr qsizetype StepSize = qsizetype(1) << 20;
void setStepSize(qsizetype characters);

} // namespace Replacing
