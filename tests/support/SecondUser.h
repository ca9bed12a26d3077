#pragma once

#include <QStringList>

// How a second user runs a program: setpriv, else runuser, as `nobody`; nothing when neither is
// there. Put in front of a program and its arguments.
QStringList asNobody();
