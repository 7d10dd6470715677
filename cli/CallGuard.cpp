#include "cli/CallGuard.h"

#include <QByteArray>

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

void onInterrupt(int)
{
    static const char text[] = "\n";
    // Only what a signal handler may call.
    (void)!::write(STDERR_FILENO, text, 1);
    (void)!::write(STDERR_FILENO, kUninterruptibleCallMessage, std::strlen(kUninterruptibleCallMessage));
    (void)!::write(STDERR_FILENO, text, 1);
}

void writeError(const QByteArray& text)
{
    (void)!::write(STDERR_FILENO, text.constData(), size_t(text.size()));
}

} // namespace

CallGuard::CallGuard(const char* function, bool showWait)
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &savedInt_);
    ::sigaction(SIGQUIT, &action, &savedQuit_);
    if (!showWait)
        return;
    const QByteArray name(function);
    note_ = std::thread([this, name] {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
            writeError("\rAguardando a resposta do SAT (" + name + "), pode levar alguns minutos: "
                       + QByteArray::number(qint64(seconds)) + " s ");
            // Wakes after one second to write the line over itself with \r, or at once when the
            // destructor sets done_.
            if (ended_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; }))
                break;
        }
        writeError("\n");
    });
}

CallGuard::~CallGuard()
{
    if (note_.joinable()) {
        {
            // Set under the mutex, or the thread could miss the wake-up between its test of done_
            // and its wait.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        note_.join();
    }
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
}
