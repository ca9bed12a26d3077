#include "documents/window/EditCommands.h"

#include "documents/window/DocumentFrame.h"
#include "platform/desktop/Screen.h"
#include "platform/text/Clipboard.h"
#include "platform/text/TextBox.h"

#include <QTextDocument>

namespace {

// Whether the selection begins with the first half of a surrogate pair. Display-only breaks never
// split a pair, so both halves lie in the same block of the document.
bool selectionStartsSurrogatePair(const TextBox *box)
{
    const QTextDocument *document = box->document();
    const int start = box->textCursor().selectionStart();
    return document->characterAt(start).isHighSurrogate()
        && document->characterAt(start + 1).isLowSurrogate();
}

} // namespace

void EditCommands::CutSelection()
{
    if (TextBox *box = activeDocumentText()) {
        Clipboard::SetText(box->SelText());
        box->setSelText(QString());
    }
}

void EditCommands::CopySelection()
{
    if (TextBox *box = activeDocumentText())
        Clipboard::SetText(box->SelText());
}

void EditCommands::PasteClipboard()
{
    if (TextBox *box = activeDocumentText())
        box->setSelText(Clipboard::GetText());
}

void EditCommands::Delete()
{
    auto *box = qobject_cast<TextBox *>(Screen::ActiveControl());
    if (!box || box->SelStart() == box->textLength())
        return;
    if (box->SelLength() == 0) {
        // One character: a line break is one line feed here, so it goes whole; a character
        // outside the Basic Multilingual Plane takes two positions that must go together.
        box->setSelLength(1);
        if (selectionStartsSurrogatePair(box))
            box->setSelLength(2);
    }
    box->setSelText(QString());
}

void EditCommands::SelectAll()
{
    if (TextBox *box = activeDocumentText()) {
        box->setSelStart(0);
        box->setSelLength(box->textLength());
    }
}

void EditCommands::InsertTimeDate(TextBox *text)
{
    if (text)
        text->setSelText(Screen::GeneralDateTime());
}
