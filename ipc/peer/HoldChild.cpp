// A peer that opens nothing: it holds the two descriptors of its arguments and ends at end of file on the
// first, so a test can look at what a started child inherited.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    int const readDescriptor = std::atoi(argv[1]);
    char buffer[256];
    for (;;)
    {
        ssize_t const got = ::read(readDescriptor, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR))
            return 0;
    }
}
