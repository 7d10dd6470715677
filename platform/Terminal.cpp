/*
 * Reads a secret from the terminal with echo switched off, keeping the mode and signal actions it
 * found so that both can be put back afterwards. The reader and the signal handler share these
 * through file-level variables, so only one read may run at a time.
 */
#include "platform/Terminal.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios savedMode;
struct termios quietMode;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
struct sigaction savedActions[sizeof kSignals / sizeof kSignals[0]];

void onSignal(int signal);

void catchSignal(int signal, struct sigaction* saved)
{
    // No SA_RESTART: a read cut short by a handled signal fails with EINTR, and the reading loop
    // retries it.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, saved);
}

void onSignal(int signal)
{
    const int saved = errno;
    switch (signal) {
    case SIGCONT:
        // Back in the foreground after a stop: the shell turned echo on meanwhile.
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quietMode);
        break;
    case SIGTSTP: {
        // Ctrl-Z: echo back for the shell, then stop as the signal means; once continued,
        // the secret is typed without echo again.
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
        ::signal(SIGTSTP, SIG_DFL);
        // SIGTSTP is blocked while its own handler runs; unblocked, the raise stops the process
        // here, and the lines after it run on continuing.
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        ::raise(SIGTSTP);
        catchSignal(SIGTSTP, nullptr);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quietMode);
        break;
    }
    // The raised signal stays pending until the handler returns, then ends the process by its
    // default action.
    default:
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedMode);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = saved;
}

} // namespace

bool Terminal::standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<QByteArray> Terminal::readSecretLine(const QByteArray& prompt)
{
    // Filled before the handlers go in, since they write these modes back.
    if (::tcgetattr(STDIN_FILENO, &savedMode) != 0)
        return std::nullopt;
    quietMode = savedMode;
    quietMode.c_lflag &= ~tcflag_t(ECHO);
    quietMode.c_lflag |= ECHONL;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        catchSignal(kSignals[i], &savedActions[i]);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quietMode);
    (void)!::write(STDERR_FILENO, prompt.constData(), size_t(prompt.size()));

    QByteArray line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // Input ending after "abc" still gives "abc"; a bare Enter gives an empty line, not
        // nothing.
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
