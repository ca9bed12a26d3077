#pragma once

#include <QString>
#include <QStringView>

// Finding text in documents of many megabytes, exactly (case is handled by upper-casing both
// sides first). Positions count UTF-16 code units, like every position of the text box.
namespace TextFinder {

// The first occurrence of `needle` that starts at or after `from`, or -1.
qsizetype indexOf(QStringView haystack, QStringView needle, qsizetype from);

// The last occurrence of `needle` that starts at or before `from`, or -1 (also when `from` is
// negative). An occurrence must fit whole before the end of the haystack.
qsizetype lastIndexOf(QStringView haystack, QStringView needle, qsizetype from);

// The text with every code point upper-cased by its own one-to-one mapping, so that every
// position and length stays what it was in the text ('ß' stays 'ß' instead of becoming "SS").
QString upperCased(QStringView text);
// The same into `result`, reusing its memory: a fresh buffer of many megabytes costs more to
// fault in than to fill.
void upperCaseInto(QStringView text, QString &result);

} // namespace TextFinder
