#pragma once

#include <QString>

// Keeps the program from reading a file for as long as it lives. On Windows, whose files have no
// permission bits to take away, the file is held open and shared with nobody, as programs that
// lock their files do; elsewhere every permission bit is taken away.
class UnreadableFile
{
public:
    explicit UnreadableFile(const QString &path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

private:
#ifdef Q_OS_WIN
    void *m_handle;
#endif
};
