#pragma once

#include <QRandomGenerator>
#include <QString>

#include <algorithm>

// The keystrokes the typist makes, the same for one seed wherever they are replayed: the kill
// test replays them on the text alone to know what a document held after each.
namespace TypingScript {

enum class Key { Letter, Return, Backspace };

struct Stroke
{
    Key key;
    char16_t letter;
    // Typing goes on where it was, but now and then the caret moves to `place`, a share of the
    // text's length.
    bool moves;
    quint32 place;
};

inline Stroke next(QRandomGenerator &random)
{
    const quint32 pick = random.bounded(20);
    const Key key = pick < 15 ? Key::Letter : pick < 18 ? Key::Return : Key::Backspace;
    const char16_t letter = char16_t(u'a' + random.bounded(26));
    const bool moves = random.bounded(40) == 0;
    return {key, letter, moves, random.generate()};
}

inline int caretFor(const Stroke &stroke, int caret, int length)
{
    if (stroke.moves)
        return int(quint64(stroke.place) * quint64(length + 1) >> 32);
    return std::min(caret, length);
}

// Applies the stroke to `text` as the text box does, moving `caret` as it does.
inline void apply(const Stroke &stroke, QString &text, int &caret)
{
    caret = caretFor(stroke, caret, int(text.size()));
    switch (stroke.key) {
    case Key::Letter:
        text.insert(caret++, QChar(stroke.letter));
        break;
    case Key::Return:
        text.insert(caret++, QLatin1Char('\n'));
        break;
    case Key::Backspace:
        if (caret > 0)
            text.remove(--caret, 1);
        break;
    }
}

} // namespace TypingScript
