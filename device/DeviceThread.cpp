#include "device/DeviceThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {

// Swallows every user input of the application while a device call is under way. Input is
// dropped, not held back: a click made during the call must not act once the answer is in.
class InputBlocker final : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->isInputEvent())
            return true;
        switch (event->type()) {
        case QEvent::Close:
            // The close box, Alt+F4 or the desktop's own "close": the window stays.
            event->ignore();
            return true;
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

DeviceThread::~DeviceThread()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeviceThread::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (job_ && !done_); });
        if (stop_)
            return;
        const std::function<void()>& job = *job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        done_ = true;
        wake_.notify_all();
        // The user-interface thread may be sleeping in its event loop: wake it up to see the end.
        if (waiting_)
            waiting_->wakeUp();
    }
}

void DeviceThread::run(const std::function<void()>& job)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        job();
        return;
    }
    busy_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy_};

    if (!thread_.joinable())
        thread_ = std::thread([this] { loop(); });
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        waiting_ = QAbstractEventDispatcher::instance();
        done_ = false;
        error_ = nullptr;
    }
    wake_.notify_all();

    {
        InputBlocker blocker;
        auto finished = [this] {
            std::lock_guard lock(mutex_);
            return done_;
        };
        // Not a nested QEventLoop: a quit of the application must not end the wait early.
        while (!finished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        job_ = nullptr;
        waiting_ = nullptr;
        error = error_;
        error_ = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
}
