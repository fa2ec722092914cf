#include "../sandbox.hpp"

namespace at2ansi {

// Windows offers no confinement that a process can take on itself once its
// files are open; the process runs as it started.
bool EnterSandbox()
{
    return false;
}

} // namespace at2ansi
