/*
 * Wraps the Port member as a request line: OpenPort opens it and sets the write time-out,
 * WritePort discards stale input before sending and resets the reply flags, and ReadPort returns
 * queued bytes without waiting.
 */
#include "instrument/series_comm.h"

void Tseries_Comm::OpenPort(std::string& errorText, const std::string& portName, int baud,
                            std::uint8_t byteSize, std::uint8_t parity, std::uint8_t stopBits)
{
    errorText.clear();
    switch (Port.open(SerialDevicePath(portName), baud, byteSize, parity, stopBits)) {
    case SerialPort::OpenResult::Ok:
        // Only the last two values count: 10 ms per byte plus 1000 ms, so a 20-byte request may
        // take 1200 ms.
        SetTimeouts(65535, 0, 0, 10, 1000);
        return;
    case SerialPort::OpenResult::NoDevice:
        errorText = "Open Port " + portName + " Error!";
        return;
    case SerialPort::OpenResult::BadSettings:
        errorText = "SetCommState Error!";
        return;
    }
}

void Tseries_Comm::SetTimeouts(int /*readInterval*/, int /*readTotalMultiplier*/,
                               int /*readTotalConstant*/, int writeTotalMultiplier,
                               int writeTotalConstant)
{
    // Negative values are clamped to 0.
    WriteMultiplierMs = writeTotalMultiplier < 0 ? 0 : writeTotalMultiplier;
    WriteConstantMs = writeTotalConstant < 0 ? 0 : writeTotalConstant;
}

bool Tseries_Comm::WritePort(const std::string& text)
{
    if (!Port.isOpen())
        return false;
    Port.purgeInput();
    const long long timeout =
        static_cast<long long>(WriteMultiplierMs) * static_cast<long long>(text.size()) + WriteConstantMs;
    // The 64-bit product is capped to the int range before it is passed on.
    const bool ok = Port.writeAll(text, timeout > 0x7fffffff ? 0x7fffffff : static_cast<int>(timeout));
    // Cleared after the write, so the reply loop starts fresh for this request.
    ReplyComplete = false;
    AbortWait = false;
    return ok;
}

void Tseries_Comm::ReadPort(std::string& text)
{
    text.clear();
    const int n = Port.queued();
    if (n <= 0)
        return;
    // An oversized queue is discarded whole rather than truncated.
    if (static_cast<std::size_t>(n) > ReadLimit) {
        Port.purgeInput();
        return;
    }
    text = Port.readQueued(static_cast<std::size_t>(n));
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
}

std::string Tseries_Comm::ReadPort()
{
    std::string text;
    ReadPort(text);
    return text;
}

bool Tseries_Comm::ClosePort()
{
    return Port.close();
}
