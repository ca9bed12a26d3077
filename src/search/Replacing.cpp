#include "search/Replacing.h"

#include "platform/text/TextBox.h"
#include "search/SearchableText.h"
#include "search/TextFinder.h"

#include <QCoreApplication>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

// Whether text[start, start + length) stands alone: no word character touches it either side.
bool isWholeWord(QStringView text, qsizetype start, qsizetype length)
{
    const bool before = start > 0 && isWordCharacter(text.at(start - 1));
    const qsizetype end = start + length;
    const bool after = end < text.size() && isWordCharacter(text.at(end));
    return !before && !after;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Replacing", text);
}

} // namespace

Replacing::Pattern::Pattern(const QString &findWhat, const Options &options)
    : m_options(options)
{
    if (findWhat.isEmpty()) {
        m_error = tr("Type the text to find.");
        return;
    }
    if (!options.regularExpression) {
        m_needle = options.matchCase ? findWhat : TextFinder::upperCased(findWhat);
        return;
    }
    // Word boundaries by look-around, so that a pattern that begins or ends with a non-word
    // character still finds whole words only.
    const QString wordStart = QStringLiteral("(?<!\\w)(?:");
    const QString pattern
        = options.wholeWord ? wordStart + findWhat + QStringLiteral(")(?!\\w)") : findWhat;
    QRegularExpression::PatternOptions flags
        = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    m_expression.setPattern(pattern);
    m_expression.setPatternOptions(flags);
    if (!m_expression.isValid()) {
        // The offset counts in the pattern as typed, not in its whole-word wrapping.
        const qsizetype offset
            = m_expression.patternErrorOffset() - (options.wholeWord ? wordStart.size() : 0);
        m_error = tr("Invalid regular expression: %1 at character %2.")
                      .arg(m_expression.errorString())
                      .arg(qBound(qsizetype(0), offset, findWhat.size()) + 1);
    }
}

Replacing::Match Replacing::Pattern::find(QStringView text, qsizetype from, qsizetype end) const
{
    if (!isValid() || from > end)
        return {};
    return m_options.regularExpression ? findExpression(text, from, end)
                                       : findPlain(text, from, end);
}

Replacing::Match Replacing::Pattern::findPlain(
    QStringView text, qsizetype from, qsizetype end) const
{
    const QStringView haystack = text.first(end);
    const auto next = [this, haystack](qsizetype at) {
        return m_options.matchCase ? TextFinder::indexOf(haystack, m_needle, at)
                                   : TextFinder::indexOfIgnoringCase(haystack, m_needle, at);
    };
    for (qsizetype at = next(from); at >= 0; at = next(at + 1)) {
        if (!m_options.wholeWord || isWholeWord(text, at, m_needle.size()))
            return {at, m_needle.size(), {}};
    }
    return {};
}

Replacing::Match Replacing::Pattern::findExpression(
    QStringView text, qsizetype from, qsizetype end) const
{
    return matchOf(m_expression.match(text.first(end), from));
}

Replacing::Match Replacing::Pattern::matchOf(const QRegularExpressionMatch &found)
{
    if (!found.hasMatch())
        return {};
    Match match {found.capturedStart(), found.capturedLength(), {}};
    for (int group = 0; group <= found.lastCapturedIndex(); ++group)
        match.groups << found.captured(group);
    return match;
}

void Replacing::Pattern::findAll(QStringView text, qsizetype from, qsizetype end,
    const std::function<void(const Match &)> &found) const
{
    if (!isValid() || from > end)
        return;
    if (!m_options.regularExpression) {
        // A plain text is never empty: each match ends where the next search starts.
        for (Match match = findPlain(text, from, end); match.found();
             match = findPlain(text, match.start + match.length, end))
            found(match);
        return;
    }
    // Qt's global match steps over an empty match as QString::replace does, by whole characters.
    QRegularExpressionMatchIterator matches = m_expression.globalMatch(text.first(end), from);
    while (matches.hasNext())
        found(matchOf(matches.next()));
}

Replacing::Match Replacing::Pattern::findAfterEmpty(
    QStringView text, qsizetype at, qsizetype end) const
{
    if (!isValid() || at >= end)
        return {};
    if (!m_options.regularExpression)
        return find(text, at + 1, end);
    QRegularExpressionMatchIterator found = m_expression.globalMatch(text.first(end), at);
    const Match first = found.hasNext() ? matchOf(found.next()) : Match();
    if (first.start != at || first.length != 0)
        return first;
    return found.hasNext() ? matchOf(found.next()) : Match();
}

QString Replacing::Pattern::replacement(const Match &match, const QString &with) const
{
    if (!m_options.regularExpression)
        return with;
    QString result;
    result.reserve(with.size());
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with.at(i);
        if (c != QLatin1Char('\\') || i + 1 == with.size()) {
            result += c;
            continue;
        }
        const QChar next = with.at(++i);
        if (next.isDigit()) {
            const int group = next.digitValue();
            if (group < match.groups.size())
                result += match.groups.at(group);
        } else if (next == QLatin1Char('n')) {
            result += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            result += QLatin1Char('\t');
        } else {
            result += next;
        }
    }
    return result;
}

int Replacing::ReplaceAll(
    TextBox *box, const Pattern &pattern, const QString &with, int start, int end)
{
    SearchableText *searchable = SearchableText::of(box);
    const QStringView text = searchable->text();
    QList<TextBox::Range> ranges;
    QStringList texts;
    pattern.findAll(text, start, end, [&](const Match &match) {
        ranges.append({int(match.start), int(match.length)});
        texts.append(pattern.replacement(match, with));
    });
    if (!ranges.isEmpty())
        box->replaceRanges(ranges, texts);
    return int(ranges.size());
}
