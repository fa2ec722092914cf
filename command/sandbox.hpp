// The sandbox that the process enters once its files and console are open:
// the text it converts is anyone's, so from then on it can only read, write
// and close what it holds, and end. Any other system call fails with EPERM,
// which the streams report like any other failure.
#pragma once

namespace at2ansi {

// True when the process is in the sandbox; false where the host has none,
// or where the build leaves it out.
bool EnterSandbox();

} // namespace at2ansi
