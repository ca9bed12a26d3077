#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

// Writes `bytes` to `path`, replacing it.
void writeFile(const QString &path, const QByteArray &bytes);
// The bytes of the file at `path`; none if it cannot be read.
QByteArray readFile(const QString &path);

// Little-endian numbers inside file bytes, as Windows file formats store them.
inline quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

inline quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
