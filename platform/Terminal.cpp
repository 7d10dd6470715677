#include "Terminal.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios savedMode;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction savedActions[sizeof kSignals / sizeof kSignals[0]];

void restoreAndReraise(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedMode);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

bool Terminal::standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<QByteArray> Terminal::readSecretLine(const QByteArray& prompt)
{
    if (::tcgetattr(STDIN_FILENO, &savedMode) != 0)
        return std::nullopt;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = restoreAndReraise;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &savedActions[i]);
    }
    struct termios quiet = savedMode;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    (void)!::write(STDERR_FILENO, prompt.constData(), size_t(prompt.size()));

    QByteArray line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = line.isEmpty();
            break;
        }
        if (c == '\n')
            break;
        line.append(c);
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedMode);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &savedActions[i], nullptr);
    if (ended)
        return std::nullopt;
    return line;
}
