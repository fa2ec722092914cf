#include "../interrupts.hpp"

#include <atomic>
#include <windows.h>

namespace at2ansi {

namespace {

// Console events arrive on a thread of their own.
std::atomic<bool> BreakPressed{false};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        // Nothing is flushed: what was pending is lost, what was written stays.
        ExitProcess(InterruptedStatus);
    case CTRL_BREAK_EVENT:
        BreakPressed = true;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void InstallInterruptHandlers()
{
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool BreakWasPressed()
{
    return BreakPressed;
}

} // namespace at2ansi
