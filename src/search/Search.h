#pragma once

#include <QString>

class TextBox;

// The one search state of the program, shared by every document window.
namespace Search {

// The stored values are the indexes of the Find dialog's direction buttons.
enum Direction { Up = 0, Down = 1 };

extern QString SearchText;
extern int SearchMatchCase; // the Match Case box's value: 0 ignore case, 1 match case
extern Direction SearchDirection;
extern int LastMatchStart;
extern bool SearchFromCaret;

// Where the search step looks: the text box of the frame's active document, or nullptr while
// none is open. The windows that know it sit above this folder, so the frame names the function
// at start-up; until then nothing is searched.
void SetActiveText(TextBox *(*activeText)());
// The text box the search step looks in now, or nullptr.
TextBox *ActiveText();

// Back to the values the program starts with.
void ResetSearchState();

// Finds the next occurrence of SearchText in the active document and selects it.
void RunSearch();

// Where RunSearch would find `text` in `box` if its selection started at `selStart`, or -1:
// the same rules and state, and nothing changed.
qsizetype NextMatch(TextBox *box, const QString &text, int selStart);

} // namespace Search
