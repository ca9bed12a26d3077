/*
 * Closes the first open document that is still captioned "Untitled", unmodified and empty, and
 * leaves the others alone.
 */
#include "app/StartDocument.h"

#include "documents/model/Document.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void StartDocument::LetGoIfUntouched(QMdiArea *workspace)
{
    const QList<frmNotePad *> open = OpenDocuments();
    for (frmNotePad *window : open) {
        if (window->Caption() != QLatin1String("Untitled") || window->document().isModified()
            || window->Text1->textLength() != 0)
            continue;
        // Read before the close, which can activate another window. If the closing window was
        // itself active, there is nothing to put back.
        QMdiSubWindow *active = workspace->currentSubWindow();
        window->closeWindow();
        if (active && active->widget() != window)
            workspace->setActiveSubWindow(active);
        return;
    }
}
