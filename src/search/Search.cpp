#include "search/Search.h"

QString Search::SearchText;
int Search::SearchMatchCase = 0;
int Search::SearchDirection = 1;
int Search::LastMatchStart = 0;
bool Search::SearchFromCaret = false;

void Search::ResetSearchState()
{
    SearchText.clear();
    SearchMatchCase = 0;
    SearchDirection = 1;
    LastMatchStart = 0;
    SearchFromCaret = false;
}

void Search::RunSearch() { }
