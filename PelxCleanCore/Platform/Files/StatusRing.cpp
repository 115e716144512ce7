/*
 * Fetches the status of many names in batches through io_uring, with plain statx behind it.
 * `examine` queues requests, waits and marks the successes; its last loop then asks the plain way
 * for each entry still unanswered. That one loop covers a ring that could not be set up, a ring
 * given up midway and single failed requests.
 */
#include "Platform/Files/StatusRing.h"

#include <cerrno>

#include <fcntl.h>
#include <liburing.h>

namespace pelx {
namespace {

// Marks an entry not answered yet; error numbers are positive.
constexpr int unanswered = -1;

bool isTransient(int error) { return error == EINTR || error == EAGAIN || error == EBUSY; }

int plainStatus(int dirFd, const char* name, unsigned flags, unsigned mask, struct statx& out) {
    return ::statx(dirFd, name, static_cast<int>(flags), mask, &out) == 0 ? 0 : errno;
}

} // namespace

int StatusRing::systemSetup(io_uring& ring, unsigned entries) {
    // Completions are only ever reaped by the one thread that submits, while it waits.
    int result = io_uring_queue_init(entries, &ring, IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN);
    if (result == -EINVAL) result = io_uring_queue_init(entries, &ring, 0); // before Linux 6.1
    if (result < 0) return result;
    io_uring_probe* probe = io_uring_get_probe_ring(&ring);
    const bool hasStatx = probe != nullptr && io_uring_opcode_supported(probe, IORING_OP_STATX);
    io_uring_free_probe(probe);
    if (hasStatx) return 0;
    // A negative result must leave no live ring behind: the constructor then only frees the memory
    // and does not call io_uring_queue_exit.
    io_uring_queue_exit(&ring);
    return -EOPNOTSUPP;
}

StatusRing::StatusRing(const Setup& setup) : ring_(std::make_unique<io_uring>()) {
    if (setup(*ring_, depth) < 0) ring_.reset();
}

StatusRing::~StatusRing() {
    if (ring_) io_uring_queue_exit(ring_.get());
}

StatusRing& StatusRing::forThisThread() {
    // The ring may be set up for a single submitting thread, so each thread gets its own, made on
    // first use and closed when the thread ends.
    thread_local StatusRing ring;
    return ring;
}

void StatusRing::examine(int dirFd, std::span<const char* const> names, unsigned flags, unsigned mask,
                         std::span<struct statx> out, std::span<int> errors) {
    for (int& error : errors) error = unanswered;
    size_t prepared = 0;
    size_t answered = 0;
    while (ring_ && answered < names.size()) {
        while (prepared < names.size() && prepared - answered < depth) {
            io_uring_sqe* request = io_uring_get_sqe(ring_.get());
            if (request == nullptr) break;
            io_uring_prep_statx(request, dirFd, names[prepared], static_cast<int>(flags), mask,
                                &out[prepared]);
            // Completions can arrive in any order; the index travels with the request and tells
            // which slot the answer belongs to.
            io_uring_sqe_set_data64(request, prepared);
            ++prepared;
        }
        const int submitted = io_uring_submit_and_wait(ring_.get(), 1);
        // After a transient error the round goes on: finished requests are reaped, and those not
        // yet submitted stay queued for the next call.
        if (submitted < 0 && !isTransient(-submitted)) {
            // Requests still in the submission queue were not taken by the kernel and will not
            // complete, so waiting for them would hang. With 10 prepared, 4 answered and 2 still
            // queued, 4 are in flight.
            abandon(prepared - answered - io_uring_sq_ready(ring_.get()));
            break;
        }
        unsigned head = 0;
        unsigned seen = 0;
        io_uring_cqe* completion = nullptr;
        io_uring_for_each_cqe(ring_.get(), head, completion) {
            const auto index = static_cast<size_t>(io_uring_cqe_get_data64(completion));
            // A failed request is asked again the plain way below, which words the error.
            if (completion->res == 0) errors[index] = 0;
            ++seen;
        }
        // The loop above only looks at completions; this hands their slots back to the kernel, so
        // they must not be read afterwards.
        io_uring_cq_advance(ring_.get(), seen);
        answered += seen;
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (errors[i] == unanswered) errors[i] = plainStatus(dirFd, names[i], flags, mask, out[i]);
}

void StatusRing::abandon(size_t inFlight) {
    // The kernel may still write into the callers' results: wait for every request it took.
    while (inFlight > 0) {
        io_uring_cqe* completion = nullptr;
        const int result = io_uring_wait_cqe(ring_.get(), &completion);
        if (result < 0) {
            if (isTransient(-result)) continue;
            break;
        }
        // The answer is dropped here. Its entry stays unanswered, and `examine` asks for it again
        // the plain way.
        io_uring_cqe_seen(ring_.get(), completion);
        --inFlight;
    }
    io_uring_queue_exit(ring_.get());
    // An empty `ring_` keeps the destructor from closing the ring twice and sends later calls on
    // this object straight to plain statx.
    ring_.reset();
}

} // namespace pelx
