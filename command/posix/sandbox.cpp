#include "../sandbox.hpp"

#if defined(AT2ANSI_SANDBOX)
#include <array>
#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The architecture whose calls the filter allows; a call made the way of
// another (a 32-bit call from a 64-bit process) ends the process. Where
// none is named here the command runs unconfined.
#if defined(__x86_64__) && !defined(__ILP32__)
#define AT2ANSI_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define AT2ANSI_AUDIT_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__)
#define AT2ANSI_AUDIT_ARCH AUDIT_ARCH_AARCH64
#endif
#endif

namespace at2ansi {

#if defined(AT2ANSI_AUDIT_ARCH)

namespace {

// What converting needs once the files are open: the streams' reads,
// writes and closes, emptying the output before its first write, the
// console's signal mask, memory for the messages (the allocator's heap;
// nothing is mapped), the interrupt handlers' return, and exit. Each
// architecture has its own share of them. No call is allowed by its
// arguments: such rules cost every call a run of the filter, which slowed
// the whole conversion by a seventh.
constexpr int Allowed[] = {
    __NR_read, __NR_write, __NR_close, __NR_ftruncate, __NR_fstat, __NR_rt_sigprocmask, __NR_brk,
    __NR_madvise, __NR_rt_sigreturn, __NR_restart_syscall, __NR_exit, __NR_exit_group,
#if defined(__NR_newfstatat)
    __NR_newfstatat,
#endif
#if defined(__NR_ftruncate64)
    __NR_ftruncate64,
#endif
#if defined(__NR_fstat64)
    __NR_fstat64,
#endif
#if defined(__NR_sigreturn)
    __NR_sigreturn,
#endif
};

constexpr std::size_t AllowedCount = std::size(Allowed);
static_assert(AllowedCount <= 255, "a jump over the other tests fits a byte");

// The filter, made when the program is built: check the architecture (load
// it, compare, kill), load the call's number, compare it with each allowed
// one, and answer EPERM when none matched. A match jumps over the
// comparisons after it and the EPERM, to the allow.
constexpr std::size_t FirstComparison = 4;

constexpr auto BuildFilter()
{
    std::array<sock_filter, FirstComparison + AllowedCount + 2> program{};
    std::size_t at = 0;
    program[at++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    program[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AT2ANSI_AUDIT_ARCH, 1, 0);
    program[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    program[at++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    for (std::size_t call = 0; call < AllowedCount; ++call) {
        auto past = static_cast<unsigned char>(AllowedCount - call);
        program[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Allowed[call]), past, 0);
    }
    program[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM);
    program[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    return program;
}

constexpr auto Filter = BuildFilter();

// The comparisons start right after the number's load, and each one's
// match lands on the last instruction, the allow.
constexpr bool ComparisonsLeadToAllow()
{
    const sock_filter& load = Filter[FirstComparison - 1];
    if (load.code != (BPF_LD | BPF_W | BPF_ABS) || load.k != offsetof(seccomp_data, nr))
        return false;
    for (std::size_t at = FirstComparison; at < FirstComparison + AllowedCount; ++at)
        if (at + 1 + Filter[at].jt != Filter.size() - 1)
            return false;
    return Filter.back().k == SECCOMP_RET_ALLOW;
}
static_assert(ComparisonsLeadToAllow());

} // namespace

bool EnterSandbox()
{
    // No new privileges first, so that nothing exec'd could gain any; the
    // filter needs it too when the process is not privileged.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    sock_fprog program{static_cast<unsigned short>(Filter.size()), const_cast<sock_filter*>(Filter.data())};
    // The kernel would otherwise turn off speculative store bypass for a
    // filtered process, which slows every copy by a third; that guards
    // secrets within a process, and this one holds none. Kernels that do
    // not know the flag take the filter without it.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_SPEC_ALLOW, &program) == 0)
        return true;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

#else

bool EnterSandbox()
{
    return false;
}

#endif

} // namespace at2ansi
