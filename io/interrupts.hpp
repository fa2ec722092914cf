// The user's interrupts. Ctrl-C (SIGINT) ends the run at once. The break key
// has no POSIX counterpart; its stand-in, Ctrl-\ (SIGQUIT), does not stop
// the run and is only noticed at its end.
#pragma once

namespace at2ansi {

// Exit status of a run that the user interrupted.
inline constexpr int InterruptedStatus = 255;

// Signals that were ignored when the program started stay ignored, as a
// job started in the background expects.
void InstallInterruptHandlers();

bool BreakWasPressed();

} // namespace at2ansi
