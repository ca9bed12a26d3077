#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <functional>

// Takes in a big text in steps from the event loop, so its beginning shows at once and the
// window answers the user meanwhile. Each step hands a run of whole lines to `takeIn`.
class StreamingLoader : public QObject
{
    Q_OBJECT

public:
    // Texts longer than this many characters are taken in steps of about LoadStep characters.
    static constexpr qsizetype LoadInStepsAbove = 1 << 20;
    static constexpr qsizetype LoadStep = 1 << 18;

    using TakeIn = std::function<void(QStringView lines)>;
    StreamingLoader(TakeIn takeIn, QObject *parent);

    // Where the part of `text` to show at once ends: at a line break, or -1 for the whole text.
    static qsizetype firstCut(const QString &text);
    // Takes in the rest of `text`, which continues at the line break at `cut`, from the next
    // pass of the event loop on, or with `waitForGo` from go() on (at most MostWaitForGo ms
    // later): a window's first paint of the beginning waits for no step.
    void start(const QString &text, qsizetype cut, bool waitForGo = false);
    void go();
    static constexpr int MostWaitForGo = 250;

    bool isLoading() const { return !m_pending.isEmpty(); }
    // Takes in all that is left now.
    void finish();
    // Drops what is left; finished() follows when something was.
    void stop();

signals:
    void finished();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void loadMore(qsizetype atLeast);
    void releaseTakenIn();

    TakeIn m_takeIn;
    // The text still to take in starts at the line break at m_pendingFrom; what is taken in is
    // let go as the loading goes on.
    QString m_pending;
    qsizetype m_pendingFrom = 0;
    QBasicTimer m_timer;
    bool m_waitsForGo = false;
};
