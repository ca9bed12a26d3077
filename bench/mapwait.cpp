// Starts a program and reports how long it took until its first top-level window was mapped,
// how long until it went idle (no CPU time used for a while), and its resident memory then.
// Usage: mapwait [--idle-ms N] [--after-map COMMAND] -- program [arguments...]
// COMMAND (run with /bin/sh -c, from the benchmark script itself) runs once the window is
// mapped, for instance to open a file through the program's menus with xdotool.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// The process that owns a window, as the window says (_NET_WM_PID), or 0.
pid_t windowPid(Display *display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return 0;
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
            &count, &remaining, &data)
            == Success
        && data && count == 1 && format == 32)
        pid = pid_t(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    int idleMs = 300;
    const char *afterMap = nullptr;
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "--") != 0) {
        if (std::strcmp(argv[first], "--idle-ms") == 0 && first + 1 < argc)
            idleMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--after-map") == 0 && first + 1 < argc)
            afterMap = argv[++first];
        ++first;
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: mapwait [--idle-ms N] -- program [arguments...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "mapwait: no display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program and anything it leaves behind must not hold the caller's output open.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }

    double mapped = -1;
    Window window = 0;
    while (mapped < 0 && msSince(start) < 30000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                mapped = msSince(start);
                window = event.xmap.window;
                break;
            }
        }
        if (mapped < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // A launcher may have started the editor: measure the process that owns the window.
    pid_t measured = pid;
    for (int i = 0; window && i < 50; ++i) {
        if (const pid_t owner = windowPid(display, window)) {
            measured = owner;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    double commanded = -1;
    if (afterMap && mapped >= 0) {
        // Let the program settle first, so the command's keys reach a program that is ready.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (std::system(afterMap) != 0)
            std::fprintf(stderr, "mapwait: the after-map command failed\n");
        commanded = msSince(start);
    }

    // Idle: the process used no CPU time for idleMs.
    long ticks = cpuTicks(measured);
    auto quietSince = Clock::now();
    double idle = -1;
    while (msSince(start) < 60000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const long now = cpuTicks(measured);
        if (now != ticks) {
            ticks = now;
            quietSince = Clock::now();
        } else if (msSince(quietSince) >= idleMs) {
            idle = std::chrono::duration<double, std::milli>(quietSince - start).count();
            break;
        }
    }
    const long rss = residentKiB(measured);
    if (commanded >= 0 && idle >= 0)
        idle = std::max(0.0, idle - commanded);
    std::printf("mapped_ms=%.1f idle_ms=%.1f rss_kib=%ld\n", mapped, idle, rss);
    if (measured != pid)
        kill(measured, SIGTERM);
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    return mapped < 0 ? 1 : 0;
}
