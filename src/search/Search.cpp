#include "search/Search.h"

#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "search/MatchHighlights.h"
#include "search/SearchableText.h"
#include "search/TextFinder.h"

QString Search::SearchText;
int Search::SearchMatchCase = 0;
Search::Direction Search::SearchDirection = Search::Down;
int Search::LastMatchStart = 0;
bool Search::SearchFromCaret = false;

namespace {

TextBox *(*activeTextSource)() = nullptr;

TextBox *activeText()
{
    return activeTextSource ? activeTextSource() : nullptr;
}

// Where `searched` starts in the box's text, searching from `start` in the chosen direction,
// or -1.
qsizetype findFrom(TextBox *box, const QString &searched, int start)
{
    SearchableText *text = SearchableText::of(box);
    if (Search::SearchMatchCase != 0) {
        return Search::SearchDirection == Search::Down
            ? text->indexOf(searched, start, Qt::CaseSensitive)
            // Upward the first candidate starts two characters before `start`.
            : text->lastIndexOf(searched, qsizetype(start) - 2, Qt::CaseSensitive);
    }
    const QString needle = TextFinder::upperCased(searched);
    return Search::SearchDirection == Search::Down
        ? text->indexOf(needle, start, Qt::CaseInsensitive)
        : text->lastIndexOf(needle, qsizetype(start) - 2, Qt::CaseInsensitive);
}

// The search text as the Cannot find message shows it: a text of many lines or characters is
// shown by its beginning, so the message stays one line on the screen.
QString shownInMessage(const QString &text)
{
    constexpr qsizetype Longest = 60;
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end < 0)
        end = text.size();
    end = qMin(end, Longest);
    return end == text.size() ? text : text.left(end) + QChar(0x2026);
}

} // namespace

void Search::ResetSearchState()
{
    SearchText.clear();
    SearchMatchCase = 0;
    SearchDirection = Down;
    LastMatchStart = 0;
    SearchFromCaret = false;
}

void Search::SetActiveText(TextBox *(*activeText)())
{
    activeTextSource = activeText;
}

TextBox *Search::ActiveText()
{
    return activeText();
}

void Search::RunSearch()
{
    TextBox *box = activeText();
    if (!box)
        return;

    const qsizetype found = NextMatch(box, SearchText, box->SelStart());
    if (found >= 0) {
        box->setSelStart(int(found));
        box->setSelLength(int(SearchText.size()));
    } else {
        MessageBox(QStringLiteral("Cannot find \"") + shownInMessage(SearchText) + QLatin1Char('"'),
            MessageBoxes::OkOnly);
    }

    LastMatchStart = box->SelStart();
    SearchFromCaret = false;
    MatchHighlights::Refresh();
}

qsizetype Search::NextMatch(TextBox *box, const QString &text, int selStart)
{
    // After a match the next search steps one character past its start; the first search after
    // Find opens starts at the caret itself.
    const int offset = (selStart == LastMatchStart && !SearchFromCaret) ? 1 : 0;
    return findFrom(box, text, selStart + offset);
}
