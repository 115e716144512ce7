#pragma once

#include <functional>

#include <QObject>

namespace pelx {

/// Marks for ThreadSanitizer around the model's background hand-offs, which go through Qt's own
/// locks (the pool's queue, the event loop) where the sanitizer cannot see them. `handOut` on
/// the main thread, after the task is built and before the pool gets it; `takeUp` first thing
/// in the task, and on any thread before it reads what a background result brought (the
/// history saver before each write). Nothing outside a ThreadSanitizer build.
void handOut();
void takeUp();

/// Brings one background result back to the main thread: `post()` from the worker once the
/// result is in place; `deliver()` then runs on the main thread through the event loop, calls
/// the callback once and deletes the object. A child of the model, so a result that arrives
/// after the model is gone is dropped with it.
class BackgroundDelivery final : public QObject {
    Q_OBJECT

public:
    BackgroundDelivery(QObject* parent, std::function<void()> callback)
        : QObject(parent), callback_(std::move(callback)) {}

    /// Any thread; once.
    void post();

private:
    Q_INVOKABLE void deliver();

    std::function<void()> callback_;
};

} // namespace pelx
