// The user's interrupts. Ctrl-C ends the run at once. Ctrl-Break does not
// stop the run and is only noticed at its end. POSIX has no break key: its
// stand-in is Ctrl-\ (SIGQUIT).
#pragma once

namespace at2ansi {

// Exit status of a run that the user interrupted.
inline constexpr int InterruptedStatus = 255;

// Interrupts that were ignored when the program started stay ignored, as a
// job started in the background expects.
void InstallInterruptHandlers();

bool BreakWasPressed();

} // namespace at2ansi
