/*
 * Runs the serial port class, the logger and the adapter against a fake printer, a made-up device
 * tree or a pseudo-terminal, so no hardware is needed. The port class and the adapter are given
 * the system and device folders to search, which lets a test decide what they find. The logger
 * queues lines and hands them to a callback; its destructor forwards the rest, so the log tests
 * destroy the logger first and only then look at what was collected.
 */
#include "FakePrinter.h"

#include "server/printer/ILog.h"
#include "server/printer/IOAdapter.h"
#include "server/printer/PrinterIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace Fabrivo::Printer;
using PrinterTest::FakePrinter;

namespace
{
TEST(SerialPorts, EnumerationFindsUsbIdsInParentsAndSkipsVirtualTerminals)
{
    FakePrinter fake("enumerate");
    PrinterSerialPortIOMacImpl port(fake.Sys(), fake.Dev());
    port.Enumerate();
    ASSERT_EQ(port.Devices().size(), 1u);
    auto const& device = *port.Devices()[0];
    EXPECT_EQ(device.name, fake.Port());
    EXPECT_EQ(device.path, fake.Port());
    EXPECT_EQ(device.vendorId, 0x2341u);
    EXPECT_EQ(device.productId, 0x0042u);
    EXPECT_EQ(CreateUSBEnumeration(fake.Sys(), fake.Dev())->EnumeratePorts(),
              std::vector<std::string>{fake.Port()});
    // A system folder that does not exist yields an empty list, not an exception.
    EXPECT_TRUE(CreateUSBEnumeration("/nonexistent", "/dev")->EnumeratePorts().empty());
}

// The ports are listed by name, whatever order the system's folder gives them in.
TEST(SerialPorts, PortsAreListedInNameOrder)
{
    namespace fs = std::filesystem;
    std::string const dir = PrinterTest::ScratchDir("enumerate-order");
    // A folder may list its entries in any order, so the names are created unsorted. All numbers
    // have one digit, so the test does not settle whether "ttyUSB10" comes before or after
    // "ttyUSB2".
    for (char const* name : {"ttyUSB3", "ttyACM0", "ttyUSB4", "ttyUSB1", "ttyACM2"})
    {
        // Each port gets both halves: an entry with a "device" folder in the system tree and a
        // file of the same name in the device folder.
        fs::create_directories(fs::path(dir) / "sys/class/tty" / name / "device");
        fs::create_directories(fs::path(dir) / "dev");
        std::ofstream(fs::path(dir) / "dev" / name).put('\n');
    }
    PrinterSerialPortIOMacImpl port(dir + "/sys", dir + "/dev");
    port.Enumerate();
    std::vector<std::string> names;
    for (auto const& device : port.Devices())
        names.push_back(fs::path(device->name).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyACM2", "ttyUSB1", "ttyUSB3", "ttyUSB4"}));
}

TEST(SerialPorts, BaudRateAndTimedReads)
{
    FakePrinter fake("baud", {"--silent"});
    PrinterSerialPortIOMacImpl port(fake.Sys(), fake.Dev());
    EXPECT_EQ(port.GetBaud(), 256000u);
    EXPECT_TRUE(port.SetBaud(256000)); // unchanged
    EXPECT_TRUE(port.SetBaud(115200)); // closed: only stored
    ASSERT_TRUE(port.Open(fake.Port()));
    EXPECT_TRUE(port.SetBaud(250000)); // applied to the open port
    char buffer[64];
    auto const start = std::chrono::steady_clock::now();
    // A read that times out returns 0 and leaves the port unbroken. The lower bound below is 10 ms
    // short of the 250 ms asked for, and the upper one leaves room for a busy machine.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 250), 0);
    auto const waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(240));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_FALSE(port.IsBroken());
    fake.Kill(); // hang-up
    // A hang-up gives -1, unlike a timeout, and marks the port as broken.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 1000), -1);
    EXPECT_TRUE(port.IsBroken());
    port.Close();
    EXPECT_FALSE(port.Write("M105\n", 100));
    // A closed port also reads as 0, so 0 alone does not show that the line is still up.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 10), 0);
}

struct Collected
{
    // Guards the entries, which the callback fills and the test reads; the callback may run on
    // another thread.
    std::mutex mutex;
    std::vector<LogData> entries;
};

TEST(CommunicationLog, ForwardsUserLinesWithoutLineEnds)
{
    // Declared before the loggers so that it outlives them: their destructors may still call the
    // callback, which holds a reference to it.
    Collected collected;
    auto const record = [&collected](LogData const& e) {
        std::lock_guard<std::mutex> lock(collected.mutex);
        collected.entries.push_back(e);
    };
    {
        // A line logged while no callback is set goes nowhere, also when the destructor forwards it.
        auto log = CreateLogger("ignored");
        log->SetPrinterCommunicationCallback(record);
        log->ResetPrinterCommunicationCallback();
        log->Log("dropped: no callback", ILog::Information);
    }
    {
        std::lock_guard<std::mutex> lock(collected.mutex);
        EXPECT_TRUE(collected.entries.empty());
    }
    {
        auto log = CreateLogger("ignored");
        log->SetPrinterCommunicationCallback(record);
        log->Log("\n***** PAUSING *****\n", ILog::Internal);
        log->Log("N1 M110 *2\n", ILog::RawWritten);
        log->Log("ok\r\n", ILog::RawRead);
        log->Log("N1 M110 *2\n", ILog::Command);
        log->Log("ok T:20 /0\r\n", ILog::Reply);
        log->Log("Done Heating", ILog::Information);
        // Of the seven lines four arrive: the internal one and the two raw ones are held back.
        // Message type and forwarded kind are separate scales: the type with value 3 arrives as
        // kind 0, while Information arrives as kind 3.
        log->Log("other", static_cast<ILog::EMessageType>(3));
    } // the destructor forwards what is queued
    // Taken only after the logger is gone. Held during its destructor, it would block the
    // callback, which needs the same mutex, and the queue could never drain.
    std::lock_guard<std::mutex> lock(collected.mutex);
    ASSERT_EQ(collected.entries.size(), 4u);
    EXPECT_EQ(collected.entries[0].text, "N1 M110 *2");
    EXPECT_EQ(collected.entries[0].kind, 1);
    EXPECT_EQ(collected.entries[1].text, "ok T:20 /0");
    EXPECT_EQ(collected.entries[1].kind, 2);
    EXPECT_EQ(collected.entries[2].text, "Done Heating");
    EXPECT_EQ(collected.entries[2].kind, 3);
    EXPECT_EQ(collected.entries[3].kind, 0);
}

TEST(CommunicationLog, ALineKeepsTheTimeItWasLoggedThoughTheCallbackIsSlow)
{
    std::mutex mutex;
    std::vector<LogData> entries;
    std::chrono::system_clock::time_point logged;
    {
        auto log = CreateLogger("ignored");
        log->SetPrinterCommunicationCallback([&](LogData const& e) {
            std::lock_guard<std::mutex> lock(mutex);
            entries.push_back(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a slow reader of the log
        });
        for (int i = 0; i < 5; ++i)
            log->Log("N1 M105 *39\n", ILog::Command);
        // Taken after the last call to Log, so it is an upper bound for the time of each entry. A
        // time set on forwarding would lie about 400 ms later for the fifth line and fail the
        // check.
        logged = std::chrono::system_clock::now();
    }
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(entries.size(), 5u);
    // The last line waited 400 ms for the callback; its time is still that of its logging.
    EXPECT_LE(entries.back().time, logged);
}

TEST(IOAdapterLog, EmptyWriteLogsNothingAndPortsAreCounted)
{
    FakePrinter fake("adapterlog", {"--silent"});
    Collected collected;
    auto log = CreateLogger("x");
    log->SetPrinterCommunicationCallback([&](LogData const& e) {
        std::lock_guard<std::mutex> lock(collected.mutex);
        collected.entries.push_back(e);
    });
    {
        // The named port does not exist, yet the adapter is built and the empty write succeeds.
        // The one entry expected below is the count of ports found in the fake's folders.
        IOAdapter adapter(*log, "no such port", 115200, false, fake.Sys(), fake.Dev());
        EXPECT_TRUE(adapter.Write("", 100));
    }
    // The adapter was given a reference to the logger, so it has to be gone before this. The reset
    // forwards what is queued, and the lock may only follow it.
    log.reset();
    std::lock_guard<std::mutex> lock(collected.mutex);
    ASSERT_EQ(collected.entries.size(), 1u);
    EXPECT_EQ(collected.entries[0].text, "Found 1 ports");
}
// A serial line hands over what has arrived, however little: a reply coming in byte by byte (a slow line, a
// USB adapter flushing early) is read a byte at a time, and nothing of it is lost.
TEST(IOAdapterReads, EveryByteThatArrivedIsReadAlsoWhenItComesAlone)
{
    FakePrinter fake("onebyte", {"--silent"});
    // The port the adapter finds is a terminal whose other end this test holds.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // ttyname may return a static buffer that a later call overwrites, so the path is copied at
    // once.
    std::string const device = ::ttyname(slave);
    // create_symlink fails on a path that exists, so the fake's own port goes first. The link
    // keeps the name the adapter looks for but leads to the new terminal.
    std::filesystem::remove(fake.Port());
    std::filesystem::create_symlink(device, fake.Port());
    auto log = CreateLogger("x");
    {
        IOAdapter adapter(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
        // Each chunk is read before the next is written; otherwise two could arrive together in
        // one read. The last has no newline and must still be returned, so Read does not wait for
        // a whole line.
        for (std::string const chunk : {"o", "k", "\n", "ok T:21.0"})
        {
            ASSERT_EQ(::write(master, chunk.data(), chunk.size()), ssize_t(chunk.size()));
            std::string text;
            EXPECT_TRUE(adapter.Read(text, 2000)) << chunk;
            EXPECT_EQ(text, chunk);
        }
    }
    ::close(slave);
    ::close(master);
}
} // namespace
