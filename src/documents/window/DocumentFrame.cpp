#include "documents/window/DocumentFrame.h"

#include "documents/window/frmNotePad.h"

namespace {

DocumentFrame *runningFrame = nullptr;

} // namespace

DocumentFrame::DocumentFrame()
{
    runningFrame = this;
}

DocumentFrame::~DocumentFrame()
{
    if (runningFrame == this)
        runningFrame = nullptr;
}

DocumentFrame *DocumentFrame::running()
{
    return runningFrame;
}

TextBox *activeDocumentText()
{
    const DocumentFrame *frame = DocumentFrame::running();
    const frmNotePad *document = frame ? frame->activeDocument() : nullptr;
    // An icon's text is not shown, so no command acts on it.
    return document && !document->isUnloaded() && !document->isHidden() ? document->Text1 : nullptr;
}
