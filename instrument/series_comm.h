#pragma once

#include "platform/serial_port.h"

#include <atomic>
#include <cstdint>
#include <string>

// The serial line to the total station; the base of every instrument driver. It opens a
// port by name, writes one request at a time and hands out whatever has been received;
// waiting for and assembling replies is the driver's work.
class Tseries_Comm {
public:
    Tseries_Comm() = default;
    virtual ~Tseries_Comm() = default;
    Tseries_Comm(const Tseries_Comm&) = delete;
    Tseries_Comm& operator=(const Tseries_Comm&) = delete;

    // Opens and configures the port; errorText is empty on success, else exactly
    // "Open Port " + portName + " Error!" (no such device) or "SetCommState Error!" (not a
    // serial line, or settings it cannot take). See SerialDevicePath for the names.
    // parity 0 none, 1 odd, 2 even; stopBits 0 one, 2 two.
    void OpenPort(std::string& errorText, const std::string& portName, int baud,
                  std::uint8_t byteSize, std::uint8_t parity, std::uint8_t stopBits);

    // Time-outs in ms. Reads never wait here, so only the write time-out
    // (writeTotalMultiplier per byte plus writeTotalConstant) has an effect.
    void SetTimeouts(int readInterval, int readTotalMultiplier, int readTotalConstant,
                     int writeTotalMultiplier, int writeTotalConstant);

    // Writes the whole text; true when all of it was accepted within the write time-out.
    // Whatever was still queued from an earlier reply is thrown away first, so a late
    // answer can never complete the reply to this request. Clears ReplyComplete and AbortWait.
    bool WritePort(const std::string& text);

    // The bytes received and not yet read, without waiting; cut at the first NUL. More than
    // 2048 queued bytes are purged and give the empty text.
    void ReadPort(std::string& text);
    std::string ReadPort();

    // Closes the port; true when the system closed it. The handle is invalid afterwards.
    bool ClosePort();

    // Descriptor of the open port; -1 when no port is open.
    int PortHandle() const { return Port.fd(); }
    bool PortIsOpen() const { return Port.isOpen(); }

    // Waits up to timeoutMs for received bytes (poll on the descriptor).
    SerialPort::WaitResult WaitForInput(int timeoutMs) { return Port.waitReadable(timeoutMs); }

    static constexpr std::size_t ReadLimit = 2048;

    // Set by the driver's reply loop when the received text ends with the terminator.
    std::atomic<bool> ReplyComplete{false};
    // Set by the reply loop (or a driver's wait) to stop waiting for a reply.
    std::atomic<bool> AbortWait{false};

protected:
    SerialPort Port;
    int WriteMultiplierMs = 10;
    int WriteConstantMs = 1000;
};
