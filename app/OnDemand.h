#pragma once

#include <functional>
#include <utility>

// A page or dialog of the main window that is built the first time something reaches for it,
// so start-up builds only what the first window shows. It reads like the pointer it stands for
// (`window->logPage->logMemo`, `*window->codePromptDialog`); who owns the object is up to `build`.
template <class T>
class OnDemand {
public:
    explicit OnDemand(std::function<T*()> build) : build_(std::move(build)) {}
    OnDemand(const OnDemand&) = delete;
    OnDemand& operator=(const OnDemand&) = delete;

    T* get() const
    {
        if (!object_)
            object_ = build_();
        return object_;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // Without building it.
    bool built() const { return object_ != nullptr; }

private:
    std::function<T*()> build_;
    mutable T* object_ = nullptr;
};
