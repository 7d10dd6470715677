#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class QAbstractEventDispatcher;

// The one thread that makes the device library's calls, so that the window keeps painting while
// a device works for minutes. Only the call sequence uses it. The same thread makes every call:
// a maker's library may keep per-thread state.
class DeviceThread {
public:
    DeviceThread() = default;
    ~DeviceThread();
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    // Runs `job` on the device thread and returns once it has ended; an error it throws is
    // thrown again here. Until then the calling (user-interface) thread keeps handling paint,
    // timer and other posted events, while every user input (mouse, keys, wheel, touch,
    // shortcuts, the close box) is refused. Without an application object the job runs here.
    void run(const std::function<void()>& job);

    // True from the start of run() until it returns.
    bool busy() const { return busy_; }

private:
    void loop();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* job_ = nullptr;
    QAbstractEventDispatcher* waiting_ = nullptr; // the event loop of the thread that waits
    std::exception_ptr error_;
    bool done_ = false;
    bool stop_ = false;
    bool busy_ = false;
};
