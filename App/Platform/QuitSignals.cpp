/*
 * Carries a signal from its handler into the event loop: the handler writes a byte to a socket
 * pair, and a notifier on the other end reads it and emits. The pair exists before the handlers
 * are installed and is closed after they are removed, because the handler can write at any moment
 * between.
 */
#include "Platform/QuitSignals.h"

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace pelx {

namespace {

/// [0] is written by the handler, [1] read by the event loop.
std::array<int, 2> wake{-1, -1};

constexpr std::array<int, 2> handled{SIGTERM, SIGHUP};

void onSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full socket already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(wake[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wake.data()) != 0) return;
    notifier_ = new QSocketNotifier(wake[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Reading until the non-blocking socket is empty turns signals that piled up into one
        // `arrived`.
        char bytes[16];
        while (::read(wake[1], bytes, sizeof bytes) > 0) {
        }
        emit arrived();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (const int signal : handled) ::sigaction(signal, &fallback, nullptr);
    ::close(wake[0]);
    ::close(wake[1]);
    wake = {-1, -1};
}

} // namespace pelx
