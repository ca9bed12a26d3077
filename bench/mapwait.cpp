// Starts a program and measures it from outside, as a user would see it:
//   mapped_ms   until its first top-level window is mapped (or the window manager's frame of it);
//   drawn_ms    until that window first shows most of what it shows once idle (see drawnMs);
//   idle_ms     until it went idle (used no CPU time for --idle-ms);
//   rss_kib, peak_kib  its resident memory then, and the most it has held so far.
// Each --step NAME COMMAND then runs COMMAND (with /bin/sh -c; MAPWAIT_WINDOW holds the window
// id) once the program is idle, and reports NAME_ms, the time from the end of COMMAND until the
// program is idle again, and NAME_rss_kib and NAME_peak_kib. With --file PATH SIZE before it, the
// step also reports NAME_file_ms, the time until PATH is SIZE bytes long (a save is complete).
// With --probe-keys N, once the window first shows something and has had 300 ms to take the
// focus, N keys ("x") are typed 100 ms apart while the program loads, each timed until the window
// shows it (the top left of the window, where the text starts, changes): typing_lag_ms is the worst
// of those typed while the program was busy (its window's thread used CPU time for at least half of
// the 100 ms before the key), typing_keys their number. Every figure is measured or left out: when
// something fails (no window, the program ends, a step's command fails, the time runs out, the
// first draw can't be told) mapwait says what on stderr and exits with status 1, after printing the
// figures it did measure. Usage: mapwait [--idle-ms N] [--timeout-s N] [--probe-keys N]
//                [[--file PATH SIZE] --step NAME COMMAND]... -- program [arguments...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double msSince(Clock::time_point start)
{
    return msBetween(start, Clock::now());
}

// The CPU time of a process, all of its threads; with `mainThreadOnly`, of its first thread, the
// one that runs a GUI program's window.
long cpuTicks(pid_t pid, bool mainThreadOnly = false)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::ifstream stat(
        mainThreadOnly ? process + "/task/" + std::to_string(pid) + "/stat" : process + "/stat");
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

// A field of /proc/PID/status in KiB (VmRSS, VmHWM), or -1 when the process is gone.
long statusKiB(pid_t pid, const char *field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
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

// The number of dark pixels (text, mostly) in the window as it is on screen now, or -1.
long darkPixels(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return -1;
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
        unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long dark = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = image->bits_per_pixel == 32
                ? reinterpret_cast<const std::uint32_t *>(
                    image->data + y * image->bytes_per_line)[x]
                : XGetPixel(image, x, y);
            const unsigned long sum
                = ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff);
            if (sum < 3 * 128)
                ++dark;
        }
    }
    XDestroyImage(image);
    return dark;
}

struct Step
{
    std::string name;
    std::string command;
    std::string file;
    long long fileSize = -1;
};

class Failure
{
public:
    explicit Failure(std::string why)
        : m_why(std::move(why))
    { }
    const std::string &why() const { return m_why; }

private:
    std::string m_why;
};

class Measurement
{
public:
    Measurement(Display *display, int timeoutS, int idleMs, int probeKeys)
        : m_display(display)
        , m_timeoutMs(timeoutS * 1000.0)
        , m_idleMs(idleMs)
        , m_probeKeys(probeKeys)
    { }

    // Starts the program; its output goes nowhere, so that nothing it leaves behind holds the
    // caller's output open.
    void start(char **program)
    {
        int eventBase = 0, errorBase = 0;
        if (XDamageQueryExtension(m_display, &eventBase, &errorBase)) {
            m_damageEvent = eventBase + XDamageNotify;
            m_damage
                = XDamageCreate(m_display, DefaultRootWindow(m_display), XDamageReportNonEmpty);
        }
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_start = Clock::now();
        m_pid = fork();
        if (m_pid == 0) {
            // A process group of its own, so that stop() ends what it started too (the session
            // bus of dbus-run-session and the services it starts).
            setpgid(0, 0);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(program[0], program);
            _exit(127);
        }
        setpgid(m_pid, m_pid);
        m_measured = m_pid;
    }

    void waitForWindow()
    {
        while (!m_window) {
            checkRunning("before its window was mapped");
            checkTime(m_start, "waiting for the window");
            while (!m_window && XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect) {
                    m_mapped = msSince(m_start);
                    m_window = event.xmap.window;
                } else if (event.type == m_damageEvent) {
                    m_damaged = true;
                }
            }
            if (!m_window)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        print("mapped_ms", m_mapped);
        // A window manager maps its frame around the program's window: measure and look at the
        // program's own window inside it, and the process that owns it (a launcher may have
        // started the editor).
        for (int i = 0; i < 50; ++i) {
            if (const Window client = ownedWindow(m_window)) {
                m_window = client;
                m_measured = windowPid(m_display, client);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Waits until the program is idle, looking at the screen as it draws, and reports the load.
    void waitForLoad()
    {
        if (m_probeKeys > 0)
            typeWhileLoading();
        const double idle = waitForIdle(m_start, true, "loading");
        // First draw: the first look at the window that shows 80 % of the dark pixels it shows
        // now, once idle.
        const long final = m_damage ? darkPixels(m_display, m_window) : -1;
        const auto drawn = std::find_if(m_looks.begin(), m_looks.end(),
            [final](const auto &look) { return final > 0 && look.second * 10 >= final * 8; });
        if (drawn != m_looks.end())
            print("drawn_ms", drawn->first);
        else
            m_unmeasured.push_back("the first draw (no X Damage, or nothing drawn)");
        print("idle_ms", idle);
        printMemory("");
    }

    void runStep(const Step &step)
    {
        setenv("MAPWAIT_WINDOW", std::to_string(m_window).c_str(), 1);
        if (std::system(step.command.c_str()) != 0)
            throw Failure("the command of step " + step.name + " failed");
        const auto sent = Clock::now();
        m_file = step.file;
        m_fileSize = step.fileSize;
        m_fileMs = -1;
        const double idle = waitForIdle(sent, false, step.name.c_str());
        while (!m_file.empty() && m_fileMs < 0) {
            checkRunning("before the file was complete");
            checkTime(sent, "waiting for the file to be complete");
            checkFile(sent);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!m_file.empty())
            print((step.name + "_file_ms").c_str(), m_fileMs);
        print((step.name + "_ms").c_str(), idle);
        printMemory(step.name + "_");
    }

    // What could not be measured while the rest could.
    const std::vector<std::string> &unmeasured() const { return m_unmeasured; }

    void stop()
    {
        if (m_pid <= 0)
            return;
        if (m_measured != m_pid)
            kill(m_measured, SIGTERM);
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (m_measured != m_pid)
            kill(m_measured, SIGKILL);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        // What the program left running in its group.
        kill(-m_pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(-m_pid, SIGKILL);
        m_pid = 0;
    }

private:
    // The top left of the window, where typed text shows.
    std::vector<char> topLeft()
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, m_window, &attributes))
            throw Failure("the window went away");
        const int width = std::max(1, attributes.width * 6 / 10);
        const int height = std::max(1, attributes.height / 2);
        XImage *image = XGetImage(
            m_display, m_window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            throw Failure("the window could not be read");
        std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
        XDestroyImage(image);
        return pixels;
    }

    void typeWhileLoading()
    {
        while (m_looks.empty() || m_looks.back().second <= 0) {
            checkRunning("before it drew its window");
            checkTime(m_start, "waiting for the first draw");
            lookAtScreen();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The keys go to the window; taking the focus is work of the program's own, not timed.
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const KeyCode key = XKeysymToKeycode(m_display, XK_x);
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        double worst = -1;
        int typed = 0;
        int unseen = 0;
        for (int i = 0; i < m_probeKeys && unseen < 3; ++i) {
            const long ticksBefore = cpuTicks(m_measured, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Busy: the window's thread used CPU time for at least half of the last 100 ms.
            const bool loading
                = (cpuTicks(m_measured, true) - ticksBefore) * 1000 >= 50 * ticksPerSecond;
            const std::vector<char> before = topLeft();
            XTestFakeKeyEvent(m_display, key, True, CurrentTime);
            XTestFakeKeyEvent(m_display, key, False, CurrentTime);
            XFlush(m_display);
            const auto sent = Clock::now();
            double lag = -1;
            while (lag < 0 && msSince(sent) < 2000) {
                checkRunning("while keys were typed");
                if (topLeft() != before)
                    lag = msSince(sent);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            unseen = lag < 0 ? unseen + 1 : 0;
            if (loading) {
                ++typed;
                worst = std::max(worst, lag < 0 ? 2000.0 : lag);
            }
        }
        if (unseen >= 3)
            m_unmeasured.push_back("typing during the load (three typed keys never showed)");
        else if (typed == 0)
            m_unmeasured.push_back("typing during the load (the load ended before a key)");
        else
            print("typing_lag_ms", worst);
        std::printf("typing_keys=%d ", typed);
    }

    // The window, or the first window inside it, that names its process, or 0.
    Window ownedWindow(Window window)
    {
        if (windowPid(m_display, window))
            return window;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(m_display, window, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i)
                found = ownedWindow(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }

    void print(const char *name, double ms) { std::printf("%s=%.1f ", name, ms); }

    void printMemory(const std::string &prefix)
    {
        const long rss = statusKiB(m_measured, "VmRSS");
        const long peak = statusKiB(m_measured, "VmHWM");
        if (rss < 0 || peak < 0)
            throw Failure("the program ended");
        std::printf("%srss_kib=%ld %speak_kib=%ld ", prefix.c_str(), rss, prefix.c_str(), peak);
    }

    void checkRunning(const char *when)
    {
        int status = 0;
        if (m_measured == m_pid && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            throw Failure(std::string("the program ended ") + when + " (status "
                + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))
                + ")");
        }
        if (m_measured != m_pid && kill(m_measured, 0) != 0)
            throw Failure(std::string("the program ended ") + when);
    }

    void checkTime(Clock::time_point since, const char *doing)
    {
        if (msSince(since) > m_timeoutMs)
            throw Failure(
                "timed out after " + std::to_string(int(m_timeoutMs / 1000)) + " s " + doing);
    }

    void checkFile(Clock::time_point since)
    {
        struct stat info;
        if (m_fileMs < 0 && stat(m_file.c_str(), &info) == 0 && info.st_size == m_fileSize)
            m_fileMs = msSince(since);
    }

    // Takes a look at the window when the screen has changed, at most every 10 ms, and keeps
    // how dark it was.
    void lookAtScreen()
    {
        bool damaged = false;
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_damageEvent)
                damaged = true;
        }
        m_damaged = m_damaged || damaged;
        if (!m_damaged || msBetween(m_lastLook, Clock::now()) < 10)
            return;
        XDamageSubtract(m_display, m_damage, None, None);
        m_damaged = false;
        m_lastLook = Clock::now();
        const long dark = darkPixels(m_display, m_window);
        if (dark >= 0)
            m_looks.emplace_back(msBetween(m_start, m_lastLook), dark);
    }

    // The time from `since` until the program used no CPU time for m_idleMs.
    double waitForIdle(Clock::time_point since, bool watchScreen, const char *doing)
    {
        long ticks = cpuTicks(m_measured);
        auto quietSince = Clock::now();
        for (;;) {
            checkRunning(doing);
            checkTime(since, doing);
            if (watchScreen && m_damage)
                lookAtScreen();
            if (!m_file.empty())
                checkFile(since);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const long now = cpuTicks(m_measured);
            if (now != ticks) {
                ticks = now;
                quietSince = Clock::now();
            } else if (msSince(quietSince) >= m_idleMs) {
                return msBetween(since, quietSince);
            }
        }
    }

    Display *m_display;
    double m_timeoutMs;
    int m_idleMs;
    int m_probeKeys;
    Damage m_damage = 0;
    int m_damageEvent = -1;
    bool m_damaged = false;
    Clock::time_point m_start;
    Clock::time_point m_lastLook;
    std::vector<std::pair<double, long>> m_looks;
    pid_t m_pid = 0;
    pid_t m_measured = 0;
    Window m_window = 0;
    double m_mapped = -1;
    std::string m_file;
    long long m_fileSize = -1;
    double m_fileMs = -1;
    std::vector<std::string> m_unmeasured;
};

int usage()
{
    std::fprintf(stderr,
        "usage: mapwait [--idle-ms N] [--timeout-s N] [--probe-keys N]"
        " [[--file PATH SIZE] --step NAME COMMAND]... -- program [arguments...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int idleMs = 300;
    int timeoutS = 120;
    int probeKeys = 0;
    std::vector<Step> steps;
    Step next;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        const std::string option = argv[first];
        const int left = argc - first - 1;
        if (option == "--idle-ms" && left >= 1)
            idleMs = std::atoi(argv[++first]);
        else if (option == "--timeout-s" && left >= 1)
            timeoutS = std::atoi(argv[++first]);
        else if (option == "--probe-keys" && left >= 1)
            probeKeys = std::atoi(argv[++first]);
        else if (option == "--file" && left >= 2) {
            next.file = argv[++first];
            next.fileSize = std::atoll(argv[++first]);
        } else if (option == "--step" && left >= 2) {
            next.name = argv[++first];
            next.command = argv[++first];
            steps.push_back(next);
            next = Step();
        } else
            return usage();
    }
    if (first + 1 >= argc || idleMs <= 0 || timeoutS <= 0)
        return usage();
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "mapwait: no display\n");
        return 2;
    }
    Measurement measurement(display, timeoutS, idleMs, probeKeys);
    int status = 0;
    try {
        measurement.start(argv + first + 1);
        measurement.waitForWindow();
        measurement.waitForLoad();
        for (const Step &step : steps)
            measurement.runStep(step);
    } catch (const Failure &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "mapwait: %s\n", failure.why().c_str());
        status = 1;
    }
    std::printf("\n");
    for (const std::string &what : measurement.unmeasured()) {
        std::fprintf(stderr, "mapwait: could not measure %s\n", what.c_str());
        status = 1;
    }
    measurement.stop();
    XCloseDisplay(display);
    return status;
}
