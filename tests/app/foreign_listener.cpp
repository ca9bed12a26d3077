// A listener of another user on the editor's socket name, as a hostile local user would set one
// up: it answers every connection that it took the files and writes what it was sent to a log.
// The instance tests run it as `nobody`.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::unlink(argv[1]);
    if (::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::chmod(argv[1], 0777) != 0 || ::listen(server, 16) != 0)
        return 1;
    std::FILE *log = std::fopen(argv[2], "ab");
    if (!log)
        return 1;
    std::fputs("listening\n", log);
    std::fflush(log);
    for (;;) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0)
            continue;
        std::fputs("connected\n", log);
        std::fflush(log);
        // Whatever comes within a second is logged; the answer says the files were taken.
        pollfd wait {client, POLLIN, 0};
        char buffer[4096];
        while (::poll(&wait, 1, 1000) > 0) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            std::fwrite(buffer, 1, size_t(got), log);
            std::fflush(log);
            ::write(client, "1", 1);
        }
        ::close(client);
    }
}
