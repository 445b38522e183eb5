#pragma once

#include <cstddef>
#include <string>

// Device path for a port name: a name starting with "/" is a path; "COMn" (any letter
// case) is the device named by the environment variable RONDAVO_COMn when set, else the
// n-th serial device /dev/ttyS(n-1); any other plain name (such as "ttyUSB0") is looked up
// in /dev. Names that could leave /dev, and COM0, give the empty text (no device).
std::string SerialDevicePath(const std::string& portName);

// A serial line over POSIX termios, opened exclusively in raw mode (no line editing, no
// CR/NL translation, no hardware or XON/XOFF flow control: DC1 is a protocol byte of some
// instruments). Reads never block. Not thread-safe by itself: one request at a time is the
// callers' rule.
class SerialPort {
public:
    enum class OpenResult { Ok, NoDevice, BadSettings };
    enum class WaitResult { Data, Timeout, HungUp };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing device (never creates one) and sets the line: baud one of the
    // standard rates, byteSize 7 or 8, parity 0 none / 1 odd / 2 even, stopBits 0 one / 2
    // two (1, one and a half, has no POSIX form). On BadSettings the device is closed again.
    OpenResult open(const std::string& devicePath, int baud, int byteSize, int parity, int stopBits);

    // Closes the device; true when the system closed it. The descriptor is forgotten in
    // any case, so nothing can reach a later file that reuses its number.
    bool close();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Bytes waiting in the receive queue; -1 when the port is not open or the query fails.
    int queued() const;

    // Reads up to maxBytes of what is queued, without waiting.
    std::string readQueued(std::size_t maxBytes);

    // Throws away everything received and not yet read.
    bool purgeInput();

    // Writes all of data within timeoutMs; false on failure or time-out.
    bool writeAll(const std::string& data, int timeoutMs);

    // Waits up to timeoutMs for received bytes. A line that has hung up (peer gone, device
    // removed) reports HungUp, so a waiting loop need not spin on it.
    WaitResult waitReadable(int timeoutMs);

    // True when the rate has a termios speed code.
    static bool isStandardBaud(int baud);

private:
    int fd_ = -1;
};
