#pragma once

#include "FileBytes.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBox.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class frmMDI;
class frmNotePad;
class QAction;
class QMenu;

// Starts the program in the test process with an empty settings store in a temporary folder and
// scripted message boxes and file dialogs, and ends it again. Everything else is real.
class ProgramFixture
{
public:
    ProgramFixture();
    ~ProgramFixture();

    // Points the settings store at a fresh temporary folder, then runs the start-up sequence.
    frmMDI *start();
    // Runs the start-up sequence again on the same settings store (a second run of the program).
    frmMDI *restart();
    // Ends the program and deletes every window it left.
    void end();

    // Shows real message boxes until the next start().
    void useRealMessageBoxes();

    frmMDI *frame() const;
    frmNotePad *activeDocument() const;
    QString settingsFolder() const { return m_settings->path(); }
    QString tempFolder() const { return m_files.path(); }
    QString tempPath(const QString &name) const { return m_files.filePath(name); }

    // Answers for the next message boxes, in order; each message box asked is recorded.
    QQueue<int> messageAnswers;
    QList<MessageBoxes::Request> messages;
    // Runs while each message box is up, before it is answered.
    std::function<void()> whileMessageShown;

    // Answers for the next file dialogs: a file name, or nothing for Cancel.
    QQueue<std::optional<QString>> fileAnswers;
    QList<FileDialog::Request> fileRequests;

    // Whether a dialog was shown that no answer was queued for.
    bool unexpectedDialog = false;

    // The visible top-level widgets, for checking that nothing leaked.
    static QList<QWidget *> visibleTopLevels();

private:
    void installHandlers();
    void removeRegistryStores();

    std::unique_ptr<QTemporaryDir> m_settings;
    QString m_registryKey;
    QTemporaryDir m_files;
};

// Closes every open document window through its close request and lets the windows go.
void closeEveryDocument();

// Opens `menu` the way a user does, so that its drop-down handlers run, then closes it.
void dropDown(QMenu *menu);

// Captions of the visible items of `menu`, separators as "-".
QStringList visibleCaptions(QMenu *menu);
