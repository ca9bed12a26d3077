/*
 * Closes the first open window captioned "Untitled" whose document is unmodified and whose text
 * box is empty; when none qualifies, nothing happens.
 */
#include "app/StartDocument.h"

#include "app/frmMDI.h"
#include "documents/Document.h"
#include "documents/DocumentTable.h"
#include "documents/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void StartDocument::LetGoIfUntouched(frmMDI *frame)
{
    const QList<frmNotePad *> open = OpenDocuments();
    for (frmNotePad *window : open) {
        // The whole caption must match, so "Untitled:3" stays open.
        if (window->Caption() != QLatin1String("Untitled") || window->document().isModified()
            || window->Text1->textLength() != 0)
            continue;
        // Taken before the close, which may activate another window.
        QMdiSubWindow *active = frame->workspace()->currentSubWindow();
        window->closeWindow();
        if (active && active->widget() != window)
            frame->workspace()->setActiveSubWindow(active);
        return;
    }
}
