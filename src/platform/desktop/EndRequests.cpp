/*
 * Turns SIGTERM and SIGHUP into a call of the stored handler: the signal writes to a pipe, whose
 * notifier wakes the event loop to make the call.
 */
#include "platform/desktop/EndRequests.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::function<void()> &handler()
{
    static std::function<void()> handler;
    return handler;
}

#ifdef Q_OS_UNIX
// The self-pipe: the signal handler may only write a byte; the event loop reads it.
int pipeEnds[2] = {-1, -1};

void signalled(int)
{
    // write() can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

bool install()
{
    // Non-blocking, so a full pipe can't hang the signal handler and the draining read ends once
    // the pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *notifier
        = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        // Empties the pipe first, so three signals waiting together make one call.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) { }
        if (handler())
            handler()();
    });
    struct sigaction action = {};
    action.sa_handler = signalled;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return true;
}
#endif

} // namespace

void EndRequests::Handle(std::function<void()> newHandler)
{
    handler() = std::move(newHandler);
#ifdef Q_OS_UNIX
    // Being static, this installs on the first call only; later calls just replace the handler.
    static const bool installed = install();
    Q_UNUSED(installed)
#endif
}
