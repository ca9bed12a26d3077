#pragma once

#include "documents/model/Document.h"

// The view choices of the Options menu that new documents start with, and the choices of the
// Options and Window menus that hold for every document, remembered in the settings store in a
// section of their own. A missing or damaged value reads as its default.
namespace ViewOptions {

constexpr int SmallestZoom = 25;
constexpr int LargestZoom = 400;
constexpr int NormalZoom = 100;
// The tab widths the Options menu offers, in characters.
constexpr int TabWidths[] = {2, 4, 8};

// The view a new document starts with: the remembered choices at 100 % zoom.
Document::View ForNewDocument();
// Remembers the document's choices, except its zoom, for the documents opened after it.
void Remember(const Document::View &view);

// Whether the frame shows its status bar (on unless the user turned it off).
bool StatusBarShown();
void RememberStatusBar(bool shown);

// Whether the workspace shows its documents as tabs (off unless the user turned it on).
bool TabbedView();
void RememberTabbedView(bool tabbed);

// Whether Enter starts the new line with the spaces and tabs that begin the line before it (off
// unless the user turned it on).
bool AutoIndent();
void RememberAutoIndent(bool on);

// The next zoom step up or down from `zoom`, within the smallest and largest zoom.
int ZoomedIn(int zoom);
int ZoomedOut(int zoom);

} // namespace ViewOptions
