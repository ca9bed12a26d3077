#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The Windows-1252 code page, carried here rather than taken from Qt, whose decoder for it needs
// ICU and so is missing from the usual Windows Qt. It differs from Latin-1 only in the bytes
// 0x80 to 0x9F; the five of those it leaves undefined are read as the C1 controls of the same
// value, so every byte has a character and every byte sequence comes back as it was.
namespace Windows1252 {

QString decode(QByteArrayView bytes);

// The bytes of `text`, or nothing when it holds a character the code page lacks.
std::optional<QByteArray> encode(QStringView text);

} // namespace Windows1252
