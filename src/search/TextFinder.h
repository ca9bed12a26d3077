#pragma once

#include <QString>
#include <QStringView>

// Finding text in documents of many megabytes, exactly or ignoring case (both sides compared
// upper-cased, one code point to one). Positions count UTF-16 code units, like every position of
// the text box.
namespace TextFinder {

// The first occurrence of `needle` that starts at or after `from`, or -1.
qsizetype indexOf(QStringView haystack, QStringView needle, qsizetype from);

// The last occurrence of `needle` that starts at or before `from`, or -1 (also when `from` is
// negative). An occurrence must fit whole before the end of the haystack.
qsizetype lastIndexOf(QStringView haystack, QStringView needle, qsizetype from);

// The same, ignoring case: `upperNeedle` is upper-cased already (see upperCased()) and the
// haystack is compared as its upper-cased text would be, without making that copy.
qsizetype indexOfIgnoringCase(QStringView haystack, QStringView upperNeedle, qsizetype from);
qsizetype lastIndexOfIgnoringCase(QStringView haystack, QStringView upperNeedle, qsizetype from);

// The text with every code point upper-cased by its own one-to-one mapping, so that every
// position and length stays what it was in the text ('ß' stays 'ß' instead of becoming "SS").
QString upperCased(QStringView text);
// The same into `result`, reusing its memory: a fresh buffer of many megabytes costs more to
// fault in than to fill.
void upperCaseInto(QStringView text, QString &result);

} // namespace TextFinder
