#pragma once

#include <functional>

// Requests from outside to end the program now: SIGTERM (what a logout, a shutdown or `kill`
// sends) and SIGHUP (the terminal it runs in went). Each is handled in the event loop, not in
// the signal handler, so the program can end as it chooses.
namespace EndRequests {

// Calls `handler` in the event loop for each such request from now on, instead of ending at once
// as the signal would; a second call replaces the handler. Needs a running QCoreApplication.
void Handle(std::function<void()> handler);

} // namespace EndRequests
