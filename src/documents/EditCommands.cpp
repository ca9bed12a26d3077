#include "documents/EditCommands.h"

#include "app/frmMDI.h"
#include "documents/frmNotePad.h"
#include "platform/Clipboard.h"
#include "platform/Screen.h"
#include "platform/TextBox.h"

#include <QTextDocument>

namespace {

// The text box of the frame's active document, or nullptr when no document is open.
TextBox *activeDocumentText() {
    const frmMDI *frame = frmMDI::instance();
    const frmNotePad *document = frame ? frame->activeDocument() : nullptr;
    return document && !document->isUnloaded() ? document->Text1 : nullptr;
}

// How many positions the character at `position` takes: a line break is one line feed here, but
// a character outside the Basic Multilingual Plane is a pair of surrogates that must go together.
int characterLength(const TextBox *box, int position) {
    const QTextDocument *document = box->document();
    const bool pair = document->characterAt(position).isHighSurrogate() &&
                      document->characterAt(position + 1).isLowSurrogate();
    return pair ? 2 : 1;
}

} // namespace

void EditCommands::CutSelection() {
    if (TextBox *box = activeDocumentText()) {
        Clipboard::SetText(box->SelText());
        box->setSelText(QString());
    }
}

void EditCommands::CopySelection() {
    if (TextBox *box = activeDocumentText())
        Clipboard::SetText(box->SelText());
}

void EditCommands::PasteClipboard() {
    if (TextBox *box = activeDocumentText())
        box->setSelText(Clipboard::GetText());
}

void EditCommands::Delete() {
    auto *box = qobject_cast<TextBox *>(Screen::ActiveControl());
    if (!box || box->SelStart() == box->textLength())
        return;
    if (box->SelLength() == 0)
        box->setSelLength(characterLength(box, box->SelStart()));
    box->setSelText(QString());
}

void EditCommands::SelectAll() {
    if (TextBox *box = activeDocumentText()) {
        box->setSelStart(0);
        box->setSelLength(box->textLength());
    }
}

void EditCommands::InsertTimeDate(frmNotePad *document) {
    if (document)
        document->Text1->setSelText(Screen::GeneralDateTime());
}
