#pragma once

#include <QSettings>
#include <QTemporaryDir>

// The program reads its settings store at start; a benchmark gives it an empty one that is
// thrown away afterwards, with its cache, so no run sees another's recent files or journals or
// leaves its own behind.
class ThrowawaySettings
{
public:
    ThrowawaySettings()
    {
        qputenv("XDG_CONFIG_HOME", m_folder.path().toLocal8Bit());
        // The recovery journals go to the cache: this one too.
        qputenv("XDG_CACHE_HOME", (m_folder.path() + QStringLiteral("/cache")).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

// The in-process benchmarks run offscreen unless the caller chose a platform.
inline void useOffscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
