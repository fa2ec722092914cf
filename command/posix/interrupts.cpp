/*
 * Makes SIGINT end the process at once, while SIGQUIT only raises a flag that BreakWasPressed
 * reports and that nothing here lowers again.
 */
#include "../interrupts.hpp"

#include <csignal>
#include <unistd.h>

namespace at2ansi {

namespace {

volatile std::sig_atomic_t BreakPressed = 0;

// Nothing is flushed: what was pending is lost, what was written stays.
void EndAtOnce(int)
{
    _exit(InterruptedStatus);
}

void NoteBreak(int)
{
    BreakPressed = 1;
}

void Install(int signal, void (*handler)(int))
{
    struct sigaction previous;
    // A signal that the process was started with as ignored, as shells do for some background
    // commands, stays ignored.
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = handler;
    // A read or write that SIGQUIT interrupts is resumed where the system can, instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallInterruptHandlers()
{
    Install(SIGINT, EndAtOnce);
    Install(SIGQUIT, NoteBreak);
}

bool BreakWasPressed()
{
    return BreakPressed != 0;
}

} // namespace at2ansi
