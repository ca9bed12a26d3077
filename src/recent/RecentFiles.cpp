#include "recent/RecentFiles.h"

void RecentFiles::PushRecentFile(const QString &) { }
void RecentFiles::RefreshRecentMenus() { }
bool RecentFiles::IsRecentFile(const QString &)
{
    return false;
}
void RecentFiles::RecordRecentFile(const QString &) { }
void RecentFiles::OpenRecentFile(const QString &) { }
