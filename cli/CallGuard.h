#pragma once

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

// Around one device call. A call the device has begun cannot be stopped, and ending the program
// there would lose the answer (an activation, a code change) while the device goes on: Ctrl-C
// and Ctrl-\ only say so. On a terminal, a long call shows that it is waiting and for how long.
class CallGuard {
public:
    // `function` names the call in the waiting note; no note when `showWait` is false.
    CallGuard(const char* function, bool showWait);
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    struct sigaction savedInt_ {};
    struct sigaction savedQuit_ {};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread note_;
};

inline constexpr char kUninterruptibleCallMessage[] = "A chamada ao SAT não pode ser interrompida: aguarde a resposta.";
