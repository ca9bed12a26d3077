#pragma once

// How a document is shown: its own zoom, and the view choices it started with, which the user
// may change for it alone. A header of its own, so a window can name it without the codecs.
struct DocumentView
{
    int zoom = 100; // percent of the window's font size
    bool wordWrap = true;
    bool lineNumbers = false;
    int tabWidth = 8; // in characters of the document's font

    friend bool operator==(const DocumentView &, const DocumentView &) = default;
};
