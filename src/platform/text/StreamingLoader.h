#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <cstring>
#include <functional>
#include <memory>

// Lets go of the first `count` elements of `buffer` (a QString or a QByteArray nobody shares), as
// a rest does with what is taken in: the rest moves to the front, so the memory shrinks in place.
// (remove() would only move the start, and squeeze() would then copy into a new buffer.)
template<typename Buffer> void dropFront(Buffer &buffer, qsizetype count)
{
    const qsizetype rest = buffer.size() - count;
    auto *data = buffer.data();
    std::memmove(data, data + count, size_t(rest) * sizeof(*data));
    buffer.truncate(rest);
    buffer.squeeze();
}

// The rest of a text that the text box takes in later, a run of whole lines at a time.
class TextRest
{
public:
    virtual ~TextRest() = default;

    // The whole text's length, and whether it holds a line separator (U+2028), the beginning
    // included: they tell how the text box holds the text.
    virtual qsizetype textLength() const = 0;
    virtual bool holdsLineSeparator() const = 0;

    // The lines after the next line break: about `atLeast` characters of them or more where there
    // are as many, up to a line break or the end of the text. The view lasts until the next call.
    virtual QStringView nextLines(qsizetype atLeast) = 0;
    virtual bool atEnd() const = 0;
};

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
    // The rest of `text`, which continues at the line break at `cut`.
    static std::unique_ptr<TextRest> restOf(const QString &text, qsizetype cut);

    // Takes in `rest` from the next pass of the event loop on, or with `waitForGo` from go() on
    // (at most MostWaitForGo ms later): a window's first paint of the beginning waits for no step.
    void start(std::unique_ptr<TextRest> rest, bool waitForGo = false);
    void go();
    static constexpr int MostWaitForGo = 250;

    bool isLoading() const { return m_rest != nullptr; }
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

    TakeIn m_takeIn;
    std::unique_ptr<TextRest> m_rest;
    QBasicTimer m_timer;
    bool m_waitsForGo = false;
};
