#include "Model/BackgroundDelivery.h"

#include <QMetaObject>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace pelx {

namespace {

#if defined(__SANITIZE_THREAD__)
/// The key of the main thread's hand-outs; only the main thread releases it.
char handOutKey;
/// The key of every background result: what a worker made may reach another thread through
/// the main thread, whose hand-offs inside Qt's callbacks the sanitizer does not follow.
char resultKey;
#endif

void release([[maybe_unused]] void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(key);
#endif
}

void acquire([[maybe_unused]] void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(key);
#endif
}

} // namespace

#if defined(__SANITIZE_THREAD__)
void handOut() { release(&handOutKey); }
void takeUp() {
    acquire(&handOutKey);
    acquire(&resultKey);
}
#else
void handOut() {}
void takeUp() {}
#endif

void BackgroundDelivery::post() {
    release(this);
#if defined(__SANITIZE_THREAD__)
    release(&resultKey);
#endif
    QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void BackgroundDelivery::deliver() {
    acquire(this);
    deleteLater();
    callback_();
}

} // namespace pelx
