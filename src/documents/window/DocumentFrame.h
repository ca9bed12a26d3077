#pragma once

#include <QString>

class FileDialog;
class TextBox;
class frmNotePad;

// What the document windows and their commands need from the frame that holds them. The frame
// sits above this folder, so instead of being called by name it registers itself here for its
// lifetime; nothing else of the frame is reachable from below. This is the one record of the
// running frame: the frame's own instance() reads it too.
class DocumentFrame
{
public:
    // The frame that holds the document windows, or nullptr before start-up and after the end.
    static DocumentFrame *running();

    // Takes a new document window in as a child window, shows it and makes it the active one.
    virtual void addDocumentWindow(frmNotePad *document) = 0;
    // The active document window, or nullptr when none is open.
    virtual frmNotePad *activeDocument() const = 0;
    // The frame's own caption; while a document is maximised its title bar adds the document's.
    virtual QString Caption() const = 0;
    // The frame's file dialog, CMDialog1.
    virtual FileDialog &fileDialog() = 0;

protected:
    DocumentFrame();
    ~DocumentFrame();
    DocumentFrame(const DocumentFrame &) = delete;
    DocumentFrame &operator=(const DocumentFrame &) = delete;
};

// The text box of the frame's active document, or nullptr when no document is open or the
// active one is an icon.
TextBox *activeDocumentText();
