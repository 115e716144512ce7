/*
 * Installs a small seccomp program that fails one chosen system call with a chosen errno and lets
 * the thread's other calls through.
 */
#include "Support/RefusedSystemCall.h"

#include <cstddef>
#include <iterator>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pelx::test {

bool refuseOnThisThread(long number, int error) {
#if defined(__x86_64__)
    constexpr unsigned architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned architecture = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // A matching architecture jumps over the first ALLOW. A matching number falls into the ERRNO
    // return, while another number skips it. The architecture comes first because the same number
    // means different calls on different ABIs.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The kernel takes a filter from an unprivileged thread only once no_new_privs is set, so
    // prctl runs first.
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // Without the flag TSYNC the filter binds this thread alone (and threads it starts later).
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

} // namespace pelx::test
