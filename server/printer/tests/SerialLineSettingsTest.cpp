// The line settings a serial port leaves on its terminal, read through the other end of a
// pseudo-terminal, which shows the settings and speed of its port end. Kept apart from the other
// tests: the kernel's terminal structures cannot share a source with <termios.h>.
#include "server/printer/PrinterIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Fabrivo::Printer;

namespace
{
// The controlling end of a new pseudo-terminal, and the path of its port end.
struct PseudoTerminal
{
    PseudoTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = ::ptsname(master);
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
    }
    termios2 Settings() const
    {
        termios2 settings{};
        EXPECT_EQ(::ioctl(master, TCGETS2, &settings), 0);
        return settings;
    }
    int master = -1;
    std::string path;
};

// A terminal left in cooked mode with flow control and two stop bits is taken raw, 8-N-1, without
// flow control, reads returning what is there.
TEST(SerialLine, OpeningMakesTheLineRawWithoutFlowControl)
{
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.path.empty());
    termios2 before = terminal.Settings();
    before.c_cflag |= CRTSCTS | CSTOPB;
    before.c_cflag &= ~(CLOCAL | CREAD);
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_oflag |= OPOST;
    before.c_iflag |= IXON | ICRNL;
    before.c_cc[VMIN] = 1;
    before.c_cc[VTIME] = 5;
    ASSERT_EQ(::ioctl(terminal.master, TCSETS2, &before), 0);

    PrinterSerialPortIOMacImpl port;
    ASSERT_TRUE(port.Open(terminal.path));
    termios2 const after = terminal.Settings();
    EXPECT_EQ(after.c_cflag & (CRTSCTS | CSTOPB), 0u);
    EXPECT_EQ(after.c_cflag & (CLOCAL | CREAD), unsigned(CLOCAL | CREAD));
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(after.c_oflag & OPOST, 0u);
    EXPECT_EQ(after.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(after.c_cc[VMIN], 0);
    EXPECT_EQ(after.c_cc[VTIME], 0);
}

// A rate set on a closed port is kept and applied when it opens; one set on an open port is applied
// at once; any rate, not only the standard ones.
TEST(SerialLine, TheBaudRateReachesTheLine)
{
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.path.empty());
    PrinterSerialPortIOMacImpl port;
    EXPECT_EQ(port.GetBaud(), 256000u);
    EXPECT_TRUE(port.SetBaud(115200));
    EXPECT_EQ(port.GetBaud(), 115200u);
    ASSERT_TRUE(port.Open(terminal.path));
    EXPECT_EQ(terminal.Settings().c_ospeed, 115200u);
    EXPECT_EQ(terminal.Settings().c_ispeed, 115200u);
    EXPECT_TRUE(port.SetBaud(250000));
    EXPECT_EQ(port.GetBaud(), 250000u);
    EXPECT_EQ(terminal.Settings().c_ospeed, 250000u);
    EXPECT_EQ(terminal.Settings().c_ispeed, 250000u);
}
} // namespace
