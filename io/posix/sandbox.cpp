#include "../sandbox.hpp"

#if defined(AT2ANSI_SECCOMP)
#include <cerrno>
#include <initializer_list>
#include <seccomp.h>
#include <sys/prctl.h>
#endif

namespace at2ansi {

#if defined(AT2ANSI_SECCOMP)

namespace {

// What converting needs once the files are open: the streams' reads,
// writes and closes, emptying the output before its first write, the
// console's signal mask, memory for the messages (the allocator's heap;
// nothing is mapped), the interrupt handlers' return, and exit. No call is
// allowed by its arguments: such rules cost every call a run of the filter,
// which slowed the whole conversion by a seventh.
constexpr int Allowed[] = {
    SCMP_SYS(read),          SCMP_SYS(write),        SCMP_SYS(close),           SCMP_SYS(ftruncate),
    SCMP_SYS(ftruncate64),   SCMP_SYS(fstat),        SCMP_SYS(fstat64),         SCMP_SYS(newfstatat),
    SCMP_SYS(rt_sigprocmask), SCMP_SYS(brk),         SCMP_SYS(madvise),         SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigreturn),     SCMP_SYS(restart_syscall), SCMP_SYS(exit),         SCMP_SYS(exit_group),
};

// A call that this architecture lacks has a negative number; its rule may
// be refused.
bool Added(int call, int result)
{
    return result == 0 || call < 0;
}

bool AddRules(scmp_filter_ctx filter)
{
    for (int call : Allowed)
        if (!Added(call, seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0)))
            return false;
    return true;
}

} // namespace

bool ConfineProcess()
{
    // No new privileges first, so that nothing exec'd could gain any; the
    // filter needs it too when the process is not privileged.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (filter == nullptr)
        return false;
    // The kernel would otherwise turn off speculative store bypass for a
    // filtered process, which slows every copy by a third; that guards
    // secrets within a process, and this one holds none.
    seccomp_attr_set(filter, SCMP_FLTATR_CTL_SSB, 1);
    bool loaded = AddRules(filter) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded;
}

#else

bool ConfineProcess()
{
    return false;
}

#endif

} // namespace at2ansi
