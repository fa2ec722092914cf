// Confines the process once its files and console are open: the text it
// converts is anyone's, so from then on the process can only read, write
// and close what it holds, and end. Any other system call fails with EPERM,
// which the streams report like any other failure.
#pragma once

namespace at2ansi {

// True when the host confined the process; false where it cannot, or where
// the build leaves confinement out.
bool ConfineProcess();

} // namespace at2ansi
