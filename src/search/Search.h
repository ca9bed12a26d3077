#pragma once

#include <QString>

// The one search state of the program, shared by every document window.
namespace Search {

extern QString SearchText;
extern int SearchMatchCase; // the Match Case box's value: 0 ignore case, 1 match case
extern int SearchDirection; // 1 downward, 0 upward
extern int LastMatchStart;
extern bool SearchFromCaret;

// Back to the values the program starts with.
void ResetSearchState();

// Finds the next occurrence of SearchText in the active document and selects it.
void RunSearch();

} // namespace Search
