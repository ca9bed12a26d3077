#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class frmMDI;

// Files that reach the running program from outside: from its own command line and from later
// starts that hand theirs over.
class FileArrivals : public QObject
{
    Q_OBJECT

public:
    explicit FileArrivals(QObject *parent = nullptr);

    // Opens `paths` in the frame. The start-up "Untitled" document goes if it is still empty
    // and untouched and some file opened, so it is not left behind.
    static void Open(const QStringList &paths);

    // Takes the files of another start and brings the frame to the front. They open once no
    // modal dialog is up, so the dialog's command finishes first. Returns false, taking nothing,
    // while the frame is closing: the other start then opens a frame of its own.
    bool Receive(const QStringList &paths);

    // Whether Receive would take files now.
    bool IsTaking() const;

    bool hasPending() const { return !m_pending.isEmpty(); }

private:
    void openPending();

    QStringList m_pending;
    QTimer m_retry;
};
