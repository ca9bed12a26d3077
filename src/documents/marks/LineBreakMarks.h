#pragma once

#include "documents/codec/TextFile.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QTextBlock;
class TextBox;

// The line breaks a document's lines were read with, kept as marks in the text box's blocks so
// the file is written back with the same breaks.
namespace LineBreakMarks {

// Gives the text box `text`, each line marked with the line break it was read with (`breaks`,
// in order), also the lines that come in later. Lines split or joined later keep the breaks that
// remain; a break typed later is a `typed` one.
void SetText(TextBox *box, const QString &text, const QList<TextFile::LineBreak> &breaks,
    TextFile::LineBreak typed);
// The same of a file decoded as the text box takes it in: its beginning at once, the rest later.
void SetText(TextBox *box, TextFile::LineRuns runs);
// Whether the text last given to the text box held a stray byte (see TextFile::isStrayByte), so
// that an edit may have put two side by side.
bool WasGivenStrayBytes(const TextBox *box);

// Makes every CR LF, LF and CR break of the text box one that follows the typed kind, so all of
// them are written as that. Returns whether any line had a kind of its own. (Undo can't bring the
// old kinds back: the typed kind is not the text box's to remember.)
bool ForgetLineEndKinds(TextBox *box);

// The text box's text as it goes into the file: each line break in its own characters, and one
// `typed` break at the end unless the text already ends with a line break.
QString FileText(const TextBox *box, TextFile::LineBreak typed);

// The same text handed to `take` in order: a piece of about a megabyte at a time where the
// blocks are long (joined lines, lines in pieces), so that it is never held whole; in one piece
// where each block is a short line, which copying whole makes quicker. A piece ends before a line
// break, or at the end. Returns whether the text holds more than one kind of CR LF, LF and CR.
bool TakeFileText(
    const TextBox *box, TextFile::LineBreak typed, const std::function<void(QStringView)> &take);

// The break before the line that starts in `block` as the line keeps it, or nothing where the
// line follows the typed kind, whichever that is when the file is written.
std::optional<TextFile::LineBreak> OwnBreak(const QTextBlock &block);

} // namespace LineBreakMarks
