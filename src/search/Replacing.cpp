#include "search/Replacing.h"

#include "platform/text/TextBox.h"
#include "search/SearchableText.h"
#include "search/TextFinder.h"

#include <QCoreApplication>

namespace {

// Marks count, so a letter followed by a combining accent is not taken for the end of a word.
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
        // The search that ignores case expects an upper-cased needle. Upper-casing here keeps the
        // length, so the needle's size is also the match's length.
        m_needle = options.matchCase ? findWhat : TextFinder::upperCased(findWhat);
        return;
    }
    // Word boundaries by look-around, so that a pattern that begins or ends with a non-word
    // character still finds whole words only.
    const QString wordStart = QStringLiteral("(?<!\\w)(?:");
    // The group keeps alternatives together: "a|b" becomes "(?<!\w)(?:a|b)(?!\w)", where both
    // checks apply to both letters. It captures nothing, so "\1" is still the first group typed.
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
        // The wrapping puts 10 characters in front, so an offset of 12 is shown as character 3. An
        // offset in the closing part is held to the end of the typed text.
        m_error = tr("Invalid regular expression: %1 at character %2.")
                      .arg(m_expression.errorString())
                      .arg(qBound(qsizetype(0), offset, findWhat.size()) + 1);
    }
}

Replacing::Match Replacing::Pattern::find(QStringView text, qsizetype from, qsizetype end) const
{
    // ReplaceAll relies on this check to stop: after an empty match at `end` it asks from `end` +
    // 1.
    if (!isValid() || from > end)
        return {};
    return m_options.regularExpression ? findExpression(text, from, end)
                                       : findPlain(text, from, end);
}

Replacing::Match Replacing::Pattern::findPlain(
    QStringView text, qsizetype from, qsizetype end) const
{
    // The cut keeps a match from running past `end`, while the whole-word check still sees the
    // full text: with `end` at 3 in "category", "cat" is refused because an "e" follows.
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
        // A backslash at the very end has nothing to escape and stays as it is.
        if (c != QLatin1Char('\\') || i + 1 == with.size()) {
            result += c;
            continue;
        }
        const QChar next = with.at(++i);
        if (next.isDigit()) {
            // One digit is read, so "\12" is group 1 followed by a "2"; a group not in the list
            // adds nothing.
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

bool Replacing::Pattern::spansLines() const
{
    return m_options.regularExpression || m_needle.contains(QLatin1Char('\n'));
}

namespace {

qsizetype stepSize = Replacing::StepSize;

// The text of a step that reads the text from `at` on and searches it from `from`, positions in
// the text as it was, `delta` being how much longer the text is now before them: about a step's
// characters, ending after a line break past `from`, past `end` or at the end of the text, so no
// match of a pattern that does not span lines is cut and the character after each match is there.
QString stepText(const TextBox *box, qsizetype at, qsizetype from, qsizetype delta, qsizetype end,
    qsizetype textEnd)
{
    QString text = box->textMid(int(at + delta), int(stepSize));
    while (at + text.size() <= end && at + text.size() < textEnd) {
        const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'));
        if (at + lineEnd >= from) {
            text.truncate(lineEnd + 1);
            break;
        }
        // A line longer than a step is read whole.
        text += box->textMid(int(at + delta + text.size()), int(stepSize));
    }
    return text;
}

} // namespace

Replacing::Match Replacing::FindIn(
    TextBox *box, const Pattern &pattern, qsizetype from, qsizetype end)
{
    if (pattern.spansLines())
        return pattern.find(SearchableText::of(box)->text(), from, end);
    const qsizetype textEnd = box->textLength();
    end = qMin(end, textEnd);
    if (from > end)
        return {};
    for (;;) {
        // One character before `from`, for the whole-word rule.
        const qsizetype textStart = qMax(qsizetype(0), from - 1);
        const QString text = stepText(box, textStart, from, 0, end, textEnd);
        const qsizetype stepEnd = textStart + text.size();
        Match match = pattern.find(text, from - textStart, qMin(end, stepEnd) - textStart);
        if (match.found()) {
            match.start += textStart;
            return match;
        }
        if (stepEnd >= qMin(end + 1, textEnd))
            return {};
        from = stepEnd;
    }
}

void Replacing::setStepSize(qsizetype characters)
{
    stepSize = characters;
}

int Replacing::ReplaceAll(
    TextBox *box, const Pattern &pattern, const QString &with, int start, int end, const GoOn &goOn)
{
    // Positions count in the text as it was; `delta` is how much longer the text is now before
    // the ranges of the next step.
    qsizetype delta = 0;
    int count = 0;
    TextBox::UndoStep undoStep = TextBox::UndoStep::New;
    const auto replace = [&](QList<TextBox::Range> ranges, const QStringList &texts) {
        if (ranges.isEmpty())
            return;
        qsizetype added = 0;
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            added += texts.at(i).size() - ranges.at(i).length;
            ranges[i].start += int(delta);
        }
        box->replaceRanges(ranges, texts, undoStep);
        undoStep = TextBox::UndoStep::JoinPrevious;
        count += int(ranges.size());
        delta += added;
    };

    if (pattern.spansLines()) {
        // A copy of the whole text is searched, and the matches replaced a step at a time.
        QList<TextBox::Range> ranges;
        QStringList texts;
        pattern.findAll(box->Text(), start, end, [&](const Match &match) {
            ranges.append({int(match.start), int(match.length)});
            texts.append(pattern.replacement(match, with));
        });
        for (qsizetype first = 0; first < ranges.size();) {
            qsizetype last = first;
            while (
                last < ranges.size() && ranges.at(last).start < ranges.at(first).start + stepSize)
                ++last;
            replace(ranges.mid(first, last - first), texts.mid(first, last - first));
            first = last;
            if (first < ranges.size() && goOn && !goOn(ranges.at(first).start))
                break;
        }
        return count;
    }

    // Any other pattern reads the text a step at a time, as it still is after the steps before.
    const qsizetype textEnd = box->textLength();
    for (qsizetype from = start;;) {
        // One character before `from`, for the whole-word rule.
        const qsizetype textStart = qMax(qsizetype(0), from - 1);
        const QString text = stepText(box, textStart, from, delta, end, textEnd);
        const qsizetype stepEnd = textStart + text.size();
        QList<TextBox::Range> ranges;
        QStringList texts;
        pattern.findAll(text, from - textStart, qMin(qsizetype(end), stepEnd) - textStart,
            [&](const Match &match) {
                ranges.append({int(textStart + match.start), int(match.length)});
                texts.append(pattern.replacement(match, with));
            });
        replace(ranges, texts);
        if (stepEnd >= qMin(qsizetype(end) + 1, textEnd))
            break;
        from = stepEnd;
        if (goOn && !goOn(from))
            break;
    }
    return count;
}
