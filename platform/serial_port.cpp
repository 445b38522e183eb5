/*
 * Maps port names to device paths and drives one POSIX serial line through the descriptor held in
 * fd_. open() checks and applies the line settings on a non-blocking descriptor, and stores it
 * only when every step has succeeded. The read, wait, write and purge methods all test fd_ first
 * and report failure on a closed port. Input is polled: waitReadable() says when bytes are queued,
 * and queued() and readQueued() take them without waiting. writeAll() retries partial writes until
 * a deadline, and close() releases the exclusive claim before closing.
 */
#include "platform/serial_port.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Pairs a numeric rate with its termios speed constant; open() and isStandardBaud() both look
// rates up here.
struct BaudCode {
    int baud;
    speed_t code;
};

// The two highest rates are listed only where the system headers define their constants, so the
// accepted rates can differ between platforms.
constexpr BaudCode kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

// Linear search for an exact rate; code is written only on a match, so on false it keeps whatever
// the caller had.
bool findBaud(int baud, speed_t& code)
{
    for (const auto& b : kBauds)
        if (b.baud == baud) {
            code = b.code;
            return true;
        }
    return false;
}

// Prepends one digit per pass, lowest first: 207 gives "7", then "07", then "207". The do-while
// makes 0 yield "0" rather than empty text.
std::string decimalText(int n)
{
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
    } while (n > 0);
    return out;
}

// Empty text does not count as digits, so "COM" with nothing after it is never taken as a COM
// name.
bool isAsciiDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

std::string SerialDevicePath(const std::string& portName)
{
    if (portName.empty())
        return {};
    if (portName[0] == '/')
        return portName;
    // The size limits allow one to three digits after the prefix; a longer name such as "COM1234"
    // falls through to the plain-name case below.
    if (portName.size() > 3 && (portName[0] == 'C' || portName[0] == 'c') &&
        (portName[1] == 'O' || portName[1] == 'o') && (portName[2] == 'M' || portName[2] == 'm') &&
        isAsciiDigits(portName.substr(3)) && portName.size() <= 6) {
        const int n = std::atoi(portName.c_str() + 3);
        // The variable name is built from the parsed number, so leading zeros drop out: "COM007"
        // looks up RONDAVO_COM7 and otherwise maps to /dev/ttyS6.
        const std::string var = "RONDAVO_COM" + decimalText(n);
        if (const char* mapped = std::getenv(var.c_str()); mapped && *mapped)
            return mapped;
        // A variable can still map COM0, but without one there is no device before /dev/ttyS0.
        if (n < 1)
            return {};
        return "/dev/ttyS" + decimalText(n - 1);
    }
    if (portName.find('/') != std::string::npos || portName == "." || portName == "..")
        return {};
    return "/dev/" + portName;
}

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::isStandardBaud(int baud)
{
    speed_t code;
    return findBaud(baud, code);
}

SerialPort::OpenResult SerialPort::open(const std::string& devicePath, int baud, int byteSize,
                                        int parity, int stopBits)
{
    // Reopening releases any earlier descriptor first, so a failed open leaves the port closed
    // rather than still on the old line.
    close();
    if (devicePath.empty())
        return OpenResult::NoDevice;
    // O_NONBLOCK: neither the open nor any read may wait for modem lines or data.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenResult::NoDevice;

    // Every failure after the open goes through here, so the descriptor is closed and fd_ never
    // holds a half-configured line.
    auto fail = [fd] {
        ::close(fd);
        return OpenResult::BadSettings;
    };

    termios tio{};
    if (!isatty(fd) || tcgetattr(fd, &tio) != 0)
        return fail();
    speed_t speed;
    if (!findBaud(baud, speed) || (byteSize != 7 && byteSize != 8) || parity < 0 || parity > 2 ||
        (stopBits != 0 && stopBits != 2))
        return fail();
    // Exclusive: a second program opening the instrument's line would steal its replies.
    if (ioctl(fd, TIOCEXCL) != 0)
        return fail();

    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver. Parity 1 then sets
    // odd, 2 sets even, and 0 leaves PARENB clear.
    tio.c_cflag |= CLOCAL | CREAD | (byteSize == 7 ? CS7 : CS8);
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // With VMIN and VTIME both zero, a read returns at once with whatever is queued, possibly
    // nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return fail();
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail();
    // tcsetattr succeeds when any part of the change took; a rate the device refused
    // shows here. (Character size is not checked: a pseudo-terminal always keeps 8N1.)
    termios check{};
    if (tcgetattr(fd, &check) != 0 || cfgetospeed(&check) != speed)
        return fail();
    // Discards anything left in either queue from before this open, so the first reply read
    // belongs to this session.
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return OpenResult::Ok;
}

bool SerialPort::close()
{
    if (fd_ < 0)
        return false;
    const int fd = fd_;
    // fd_ is cleared before the close call, so the port counts as closed even if that call fails.
    fd_ = -1;
    // Give up the exclusive claim first: another holder of the line (a simulator, a
    // getty) keeps the terminal open, and the claim would outlive this port.
    ioctl(fd, TIOCNXCL);
    return ::close(fd) == 0;
}

int SerialPort::queued() const
{
    if (fd_ < 0)
        return -1;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0)
        return -1;
    return n;
}

std::string SerialPort::readQueued(std::size_t maxBytes)
{
    std::string out;
    if (fd_ < 0 || maxBytes == 0)
        return out;
    // Sized to the maximum up front and shrunk to what arrived, so the result never holds unread
    // filler.
    out.resize(maxBytes);
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd_, out.data() + got, maxBytes - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // nothing more queued, end of line, or an error: no waiting either way
    }
    out.resize(got);
    return out;
}

bool SerialPort::purgeInput()
{
    if (fd_ < 0)
        return false;
    return tcflush(fd_, TCIFLUSH) == 0;
}

bool SerialPort::writeAll(const std::string& data, int timeoutMs)
{
    if (fd_ < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as zero: one write attempt, then failure if the device would
    // block. Empty data returns true without writing.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The remaining time is truncated to whole milliseconds, so less than one millisecond left
        // already counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        // A poll time-out (r == 0) just loops back; the next write finds the line still full, and
        // the deadline check then ends the call.
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

SerialPort::WaitResult SerialPort::waitReadable(int timeoutMs)
{
    if (fd_ < 0) {
        // On a closed port the full timeout is still spent, so a polling loop that ignores HungUp
        // is paced rather than spinning.
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return WaitResult::HungUp;
    }
    pollfd p{fd_, POLLIN, 0};
    // A negative timeout is a single check with no wait. A poll error, including an interrupted
    // poll, is reported as Timeout.
    const int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (r <= 0)
        return WaitResult::Timeout;
    // A hung-up terminal also reports itself readable; only queued bytes count as data.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return queued() > 0 ? WaitResult::Data : WaitResult::HungUp;
    if (p.revents & POLLIN)
        return WaitResult::Data;
    return WaitResult::Timeout;
}
