#include "../command_line.hpp"

namespace at2ansi {

// The arguments come as the shell gave them: bytes, as file names are here.
char** HostArguments(int&, char** argv)
{
    return argv;
}

} // namespace at2ansi
