#include "platform/CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

thread_local sigjmp_buf* tlJump = nullptr;
struct sigaction previous[NSIG];

void onFault(int fault, siginfo_t*, void*)
{
    if (sigjmp_buf* jump = tlJump) {
        tlJump = nullptr;
        siglongjmp(*jump, fault);
    }
    // Not inside a guarded call: hand the fault back to whoever handled it before (or the
    // default action), which takes over when the faulting instruction runs again.
    sigaction(fault, &previous[fault], nullptr);
}

void installOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (const int fault : kSignals)
            sigaction(fault, &action, &previous[fault]);
    });
}

// A stack of its own for the handler, so that a library that overflows its stack is caught too.
void alternateStackOnce()
{
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    constexpr size_t kSize = 64 * 1024;
    stack_t stack{};
    // Kept for the thread's whole life: the handler may need it at any later call.
    stack.ss_sp = std::malloc(kSize);
    stack.ss_size = kSize;
    if (stack.ss_sp)
        sigaltstack(&stack, nullptr);
}

} // namespace

int runCatchingCrash(void (*fn)(void*), void* arg)
{
    installOnce();
    alternateStackOnce();
    sigjmp_buf jump;
    sigjmp_buf* const outer = tlJump;
    const int fault = sigsetjmp(jump, 1);
    if (fault != 0) {
        tlJump = outer;
        return fault;
    }
    tlJump = &jump;
    try {
        fn(arg);
    } catch (...) {
        tlJump = outer;
        throw;
    }
    tlJump = outer;
    return 0;
}
