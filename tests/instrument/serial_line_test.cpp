// The serial line under the drivers: opening and its error texts, raw bytes both ways,
// the non-blocking read with its purge limit, and a closed handle that stays closed.

#include <gtest/gtest.h>

#include "instrument/series_comm.h"
#include "platform/clock.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/sim/pty_peer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <thread>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using sim::PeerAction;
using sim::PtyPeer;

// Waits until the port has n bytes queued (the pseudo-terminal hands them over a little later).
bool WaitQueued(const TTestDriver& d, int n, int timeoutMs = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (d.queued() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return d.queued() >= n;
}

class SerialLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        std::string error = "unset";
        driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
        ASSERT_EQ(error, "");
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    PtyPeer peer;
    TTestDriver driver{clock, dialogs};
};

TEST(SerialOpen, MissingDeviceGivesTheOpenErrorWithThePortName)
{
    Tseries_Comm port;
    std::string error;
    port.OpenPort(error, "/dev/rondavo-no-such-line", 9600, 8, 0, 0);
    EXPECT_EQ(error, "Open Port /dev/rondavo-no-such-line Error!");
    EXPECT_FALSE(port.PortIsOpen());

    // A COM name keeps its own name in the message, whatever device it maps to.
    setenv("RONDAVO_COM7", "/dev/rondavo-no-such-line", 1);
    port.OpenPort(error, "COM7", 9600, 8, 0, 0);
    unsetenv("RONDAVO_COM7");
    EXPECT_EQ(error, "Open Port COM7 Error!");
}

TEST(SerialOpen, NeverCreatesTheDevice)
{
    TempDir dir;
    const std::string path = dir.file("ttyX");
    Tseries_Comm port;
    std::string error;
    port.OpenPort(error, path, 9600, 8, 0, 0);
    EXPECT_EQ(error, "Open Port " + path + " Error!");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SerialOpen, SomethingThatIsNotASerialLineGivesTheStateError)
{
    TempDir dir;
    const std::string file = dir.file("plain.txt");
    std::ofstream(file) << "x";
    for (const std::string& path : {std::string("/dev/null"), file}) {
        Tseries_Comm port;
        std::string error;
        port.OpenPort(error, path, 9600, 8, 0, 0);
        EXPECT_EQ(error, "SetCommState Error!") << path;
        EXPECT_FALSE(port.PortIsOpen()) << path;
        EXPECT_EQ(port.PortHandle(), -1) << path;
        EXPECT_FALSE(port.WritePort("x")) << path;
    }
}

TEST(SerialOpen, LineSettingsThatCannotBeSetGiveTheStateError)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    struct Case {
        int baud, byteSize, parity, stopBits;
    } cases[] = {
        {56000, 8, 0, 0},   // not a standard rate
        {11520, 8, 0, 0},
        {0, 8, 0, 0},
        {19200, 6, 0, 0},   // only 7 or 8 data bits
        {19200, 8, 3, 0},   // parity 0..2
        {19200, 8, 0, 1},   // one and a half stop bits
    };
    for (const auto& c : cases) {
        Tseries_Comm port;
        std::string error;
        port.OpenPort(error, peer.slavePath(), c.baud, static_cast<std::uint8_t>(c.byteSize),
                      static_cast<std::uint8_t>(c.parity), static_cast<std::uint8_t>(c.stopBits));
        EXPECT_EQ(error, "SetCommState Error!") << c.baud << " " << c.byteSize << " " << c.parity << " " << c.stopBits;
        EXPECT_FALSE(port.PortIsOpen());
    }
    for (const auto& ok : {Case{1200, 7, 2, 0}, Case{115200, 8, 1, 2}, Case{230400, 8, 0, 0}}) {
        Tseries_Comm port;
        std::string error = "unset";
        port.OpenPort(error, peer.slavePath(), ok.baud, static_cast<std::uint8_t>(ok.byteSize),
                      static_cast<std::uint8_t>(ok.parity), static_cast<std::uint8_t>(ok.stopBits));
        EXPECT_EQ(error, "") << ok.baud;
        EXPECT_TRUE(port.ClosePort());
    }
}

TEST(SerialOpen, TheLineIsClaimedExclusivelyWhileOpen)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    Tseries_Comm first;
    std::string error;
    first.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
    ASSERT_EQ(error, "");
    int exclusive = 0;
    ASSERT_EQ(ioctl(first.PortHandle(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    if (geteuid() != 0) {  // the superuser may open an exclusive line anyway
        Tseries_Comm second;
        second.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
        EXPECT_EQ(error, "Open Port " + peer.slavePath() + " Error!");
    }
    // Closing gives the claim up, so the line can be opened again.
    EXPECT_TRUE(first.ClosePort());
    Tseries_Comm again;
    again.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
    EXPECT_EQ(error, "");
}

TEST(SerialClose, AClosedHandleIsNeverUsedAgain)
{
    Tseries_Comm never;
    EXPECT_FALSE(never.WritePort("x"));
    EXPECT_EQ(never.ReadPort(), "");
    EXPECT_FALSE(never.ClosePort());

    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    Tseries_Comm port;
    std::string error;
    port.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(port.ClosePort());
    EXPECT_EQ(port.PortHandle(), -1);

    // The system hands the freed number to the next file at once; a write on the old
    // handle must not land there.
    TempDir dir;
    const std::string file = dir.file("reuse.txt");
    {
        std::ofstream out(file);
        EXPECT_FALSE(port.WritePort("stray bytes"));
        EXPECT_FALSE(port.ClosePort());
    }
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(SerialLine, BytesPassUntranslatedBothWays)
{
    // CR, LF, DC1 and DC3 are protocol bytes, not line editing or flow control.
    const std::string bytes = std::string("\r\n\x11\x13\x7f\x03", 6) + "end";
    ASSERT_TRUE(peer.send(bytes));
    ASSERT_TRUE(WaitQueued(driver, static_cast<int>(bytes.size())));
    EXPECT_EQ(driver.ReadPort(), bytes);

    ASSERT_TRUE(driver.WritePort("\x11\r\r\n"));
    ASSERT_TRUE(peer.waitForRequests(1, 2000));
    EXPECT_EQ(peer.received(), "\x11\r\r\n");
}

TEST_F(SerialLine, ReadReturnsWhatIsQueuedWithoutWaiting)
{
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(driver.ReadPort(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));

    ASSERT_TRUE(peer.send(std::string("AB\0CD", 5)));
    ASSERT_TRUE(WaitQueued(driver, 5));
    EXPECT_EQ(driver.ReadPort(), "AB");  // cut at the NUL
    EXPECT_EQ(driver.queued(), 0);
}

TEST_F(SerialLine, MoreThan2048QueuedBytesArePurged)
{
    const std::string full(2048, 'A');
    ASSERT_TRUE(peer.send(full));
    ASSERT_TRUE(WaitQueued(driver, 2048));
    EXPECT_EQ(driver.ReadPort(), full);

    ASSERT_TRUE(peer.send(full + "B"));
    ASSERT_TRUE(WaitQueued(driver, 2049));
    EXPECT_EQ(driver.ReadPort(), "");
    EXPECT_EQ(driver.queued(), 0);
}

TEST_F(SerialLine, LongTextsAreWrittenWhole)
{
    std::string text(3000, 'x');
    text += "\r\n";
    ASSERT_TRUE(driver.WritePort(text));
    ASSERT_TRUE(peer.waitForRequests(1, 2000));
    EXPECT_EQ(peer.received(), text);
}

TEST_F(SerialLine, AWriteThrowsAwayWhatAnEarlierReplyLeftBehind)
{
    ASSERT_TRUE(peer.send("0,99\r\n"));
    ASSERT_TRUE(WaitQueued(driver, 6));
    ASSERT_TRUE(driver.WritePort("\nQ\r\n"));
    EXPECT_EQ(driver.queued(), 0);
}

TEST_F(SerialLine, APeerThatHangsUpFailsTheNextWrite)
{
    peer.close();
    // The hang-up reaches the line only once the peer's own reader has let go of its side.
    bool hungUp = false;
    for (int i = 0; i < 200 && !hungUp; ++i) {
        pollfd p{driver.PortHandle(), POLLOUT, 0};
        hungUp = ::poll(&p, 1, 10) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
        // A writable line answers at once: wait in real time, not in spins.
        if (!hungUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(hungUp);
    EXPECT_FALSE(driver.WritePort("\nQ\r\n"));
    EXPECT_EQ(driver.ReadPort(), "");
}

}  // namespace
