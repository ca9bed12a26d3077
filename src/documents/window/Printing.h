#pragma once

#include <QString>

#include <memory>

class QFont;
class QPrinter;

// Printing a document's text, page by page, each page headed by the document's name and the
// page's number. A PDF printer needs no printer device, so the same code writes PDF files.
namespace Printing {

// A printer for File > Print: at the printer's resolution, with margins of 15 mm on each side
// (or the printer's own, where it can't print that close to the edge), which the print dialog
// offers to change.
std::unique_ptr<QPrinter> NewPrinter();

// Prints `text` in `font`, tabs `tabWidth` characters wide, on the pages the printer was told
// (all by default). Returns false when the printer would not start, a file it can't write say.
bool PrintText(
    QPrinter &printer, const QString &text, const QFont &font, const QString &title, int tabWidth);

} // namespace Printing
