/*
 * Builds the command prefix from a fresh search of the executable path, trying setpriv before
 * runuser.
 */
#include "SecondUser.h"

#include <QStandardPaths>

QStringList asNobody()
{
    if (!QStandardPaths::findExecutable("setpriv").isEmpty())
        return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    if (!QStandardPaths::findExecutable("runuser").isEmpty())
        return {"runuser", "-u", "nobody", "--"};
    return {};
}
