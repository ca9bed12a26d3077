#include "platform/text/JoinedLines.h"

#include <QtGlobal>

// Linked into every suite: a second run of a suite with PELWICK_TEST_JOIN_ALL_LINES set has every
// text join its lines, however small, so the suite's checks hold for joined lines too.
namespace {

const bool joinAllLines = [] {
    if (!qEnvironmentVariableIsSet("PELWICK_TEST_JOIN_ALL_LINES"))
        return false;
    JoinedLines::setJoinAbove(0);
    return true;
}();

} // namespace
