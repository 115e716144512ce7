#pragma once

namespace pelx::test {

/// Makes the kernel answer every later call of system call `number` on the calling thread, and
/// on the threads it starts from then on, with `error`, as a sandbox's seccomp filter does.
/// Other threads are not affected; the refusal ends with the thread. False when no filter could
/// be installed.
[[nodiscard]] bool refuseOnThisThread(long number, int error);

} // namespace pelx::test
