#include "platform/text/StreamingLoader.h"

#include <QElapsedTimer>
#include <QTimerEvent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Gives the memory of freed blocks back to the system. glibc keeps it for reuse, and after a big
// text has come in that is megabytes no document holds (9 MiB of 247 after 100 MB).
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The rest of a text that is there whole.
class StringRest : public TextRest
{
public:
    StringRest(const QString &text, qsizetype cut)
        : m_pending(text)
        , m_pendingFrom(cut)
        , m_length(text.size())
        , m_lineSeparator(text.contains(QChar::LineSeparator))
    { }

    qsizetype textLength() const override { return m_length; }
    bool holdsLineSeparator() const override { return m_lineSeparator; }
    bool atEnd() const override { return m_pendingFrom >= m_pending.size(); }

    QStringView nextLines(qsizetype atLeast) override
    {
        releaseTakenIn();
        // The pending text continues at a line break of its own.
        qsizetype end = qMin(m_pendingFrom + atLeast, m_pending.size());
        if (end < m_pending.size()) {
            end = m_pending.indexOf(QLatin1Char('\n'), end);
            if (end < 0)
                end = m_pending.size();
        }
        const QStringView lines
            = QStringView(m_pending).sliced(m_pendingFrom + 1, end - m_pendingFrom - 1);
        m_pendingFrom = end;
        return lines;
    }

private:
    void releaseTakenIn()
    {
        // The document holds what is taken in, so the text need not hold it too. Doing so each
        // time half of it is in keeps the copying to about the text's length.
        if (m_pendingFrom < m_pending.size() / 2 || !m_pending.isDetached())
            return;
        dropFront(m_pending, m_pendingFrom);
        m_pendingFrom = 0;
    }

    // The text still to take in starts at the line break at m_pendingFrom; what is taken in is
    // let go as the loading goes on.
    QString m_pending;
    qsizetype m_pendingFrom;
    const qsizetype m_length;
    const bool m_lineSeparator;
};

} // namespace

StreamingLoader::StreamingLoader(TakeIn takeIn, QObject *parent)
    : QObject(parent)
    , m_takeIn(std::move(takeIn))
{ }

qsizetype StreamingLoader::firstCut(const QString &text)
{
    return text.size() > LoadInStepsAbove ? text.indexOf(QLatin1Char('\n'), LoadStep) : -1;
}

std::unique_ptr<TextRest> StreamingLoader::restOf(const QString &text, qsizetype cut)
{
    return std::make_unique<StringRest>(text, cut);
}

void StreamingLoader::start(std::unique_ptr<TextRest> rest, bool waitForGo)
{
    m_rest = std::move(rest);
    m_waitsForGo = waitForGo;
    m_timer.start(waitForGo ? MostWaitForGo : 0, this);
}

void StreamingLoader::go()
{
    if (!m_waitsForGo)
        return;
    m_waitsForGo = false;
    m_timer.start(0, this);
}

void StreamingLoader::finish()
{
    // In big steps: a rest that is decoded as it goes never holds the whole text at once.
    while (isLoading())
        loadMore(64 * LoadStep);
}

void StreamingLoader::stop()
{
    if (!isLoading())
        return;
    m_timer.stop();
    m_waitsForGo = false;
    m_rest.reset();
    returnFreedMemory();
    emit finished();
}

void StreamingLoader::loadMore(qsizetype atLeast)
{
    m_takeIn(m_rest->nextLines(atLeast));
    if (m_rest->atEnd())
        stop();
}

void StreamingLoader::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Where the first paint never came, the steps start now.
    go();
    // Steps for a few tens of milliseconds at a time: short enough that the window answers the
    // user, long enough that drawing between them costs little.
    QElapsedTimer busy;
    busy.start();
    do
        loadMore(LoadStep);
    while (isLoading() && busy.elapsed() < 30);
}
