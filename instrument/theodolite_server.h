#pragma once

#include "foundation/value_types.h"
#include "instrument/series_comm.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// ---- model tables and captions ---------------------------------------------------

inline const TarrString InstrumentMakers = {"Leica", "Sokkia"};
inline const TarrString Tps1000Models = {"TCA2003", "TCRA1102"};
inline const TarrString Tps1200Models = {"TCA1201", "TS15", "TS30", "TS50"};
inline const TarrString SetModels = {"SET2C", "SET1X"};

// Captions of the instrument's waiting questions; every other request uses CaptionReceive.
inline constexpr char CaptionTurn[] = "旋转仪器";
inline constexpr char CaptionFineAimTps1000[] = "精确照准";
inline constexpr char CaptionFineAimTps1200[] = "精确照准";
inline constexpr char CaptionSearch[] = "搜索目标";
inline constexpr char CaptionDistance[] = "测距";
inline constexpr char CaptionCoordinates[] = "测量坐标";
inline constexpr char CaptionReceive[] = "接收数据";
inline constexpr char CaptionHandInput[] = "手工测量";

// Growth of the search window per retry, radians.
inline constexpr double SearchWindowStep = 0.1;

// Result code of a request that got no usable reply.
inline constexpr std::uint16_t NoReplyCode = 65535;

// The GeoCOM models (TPS1000, then TPS1200) and the SET models, in table order.
TarrString LeicaModelList();
TarrString SokkiaModelList();

// ---- settings handed to the factory ------------------------------------------------

struct TInstrumentSettings {
    std::string brand;
    std::string model;
    std::string serialNumber;
    double prismConstantMm = 0.0;
    double ppm = 0.0;
    std::uint8_t measureMode = 0;  // 0 manual input, 1 instrument measures, 2 fully automatic
};

struct TPortSettings {
    std::string portName;            // "COM2", "/dev/ttyUSB0", ...
    std::int32_t baud = 0;
    std::uint8_t byteSize = 8;       // 7 or 8
    std::uint8_t parity = 0;         // 0 none, 1 odd, 2 even
    std::uint8_t stopBits = 0;       // 0 one, 2 two
    std::uint8_t replyTimeoutS = 0;  // becomes ReplyTimeoutS
};

// What a driver needs of the platform. Both must outlive the driver.
struct TDriverServices {
    IClock* clock = nullptr;
    IDialogs* dialogs = nullptr;
    // Called at every poll step of a request's waits with the request's caption, on the
    // thread that waits. A window layer sets it to keep itself painted and to show the wait;
    // it must return at once on any thread but its own.
    std::function<void(const std::string& caption)> waitStep = {};
};

// ---- the driver ---------------------------------------------------------------------

// The total-station driver: identity and settings of the instrument, the request and reply
// cycle with its waits and time-out questions, the hand input of the manual mode and the
// readers of reply values. Concrete drivers implement the instrument operations; here they
// give the neutral result (false, 0, nothing sent), so a plain TTheodoliteServer is the
// offline driver that holds the settings without a port.
//
// Only one operation may use the port at a time. Every operation that talks to the port
// holds a TDriverOperation for its whole length; a second caller, on another thread or
// re-entering from a modal question's event loop, is refused (Transact gives -1, the
// operations their failure value) instead of interleaving bytes on the line.
class TTheodoliteServer : public Tseries_Comm {
public:
    TTheodoliteServer(const std::string& name, bool motorised, int replyTimeoutS,
                      const TDriverServices& services);
    ~TTheodoliteServer() override;

    // ---- fields, in the order of the instrument unit
    std::uint16_t ResultCode = 0;          // 0 success, 65535 empty or unparseable reply
    bool Motorised = false;
    bool ExpectReply = true;
    std::string ReplyTerminator = "\r\n";
    std::string CommandTerminator = "\r\n";
    std::string CommandPrefix = "\n";
    std::string Brand;
    std::string Model;
    std::string SerialNumber;
    std::atomic<bool> Connected{false};
    // The instrument answered the identity request when the port was opened.
    bool Answered = false;
    std::int32_t FaceChangeTimeMs = 0;
    std::int32_t FullTurnTimeMs = 0;
    std::int32_t DistanceWaitMs = 0;
    double PrismConstantMm = 0.0;
    double Ppm = 0.0;
    double AtmosA = 280.0;
    double AtmosB = 3876.0;                // 10000 times the pressure coefficient
    std::string Command;                   // the request to send next
    std::string Reply;                     // the last reply, trimmed
    std::vector<std::string> ReplyValues;  // values of the last reply after its result code
    std::atomic<std::uint8_t> MeasureMode{0};  // may be changed by the windows at any time
    std::int32_t ReplyTimeoutS = 0;
    // The last FineAim ended because the user answered No to waiting for it.
    bool AimDeclined = false;

    // ---- instrument operations (neutral here)
    virtual void ParseReply();
    virtual bool MeasureAngles();
    virtual bool MeasureDistance(std::uint8_t program);
    virtual bool MeasureDistanceAndAngles(bool angles, bool distance, const std::string& program);
    virtual bool MeasureCoordinates();
    virtual double QuickSlopeDistance();
    virtual bool IsFaceLeft();
    virtual void SetFace(bool faceLeft);
    virtual bool GetAtrEnabled();
    // True when the instrument took the switch (nothing to switch: true).
    virtual bool SetAtrEnabled(bool on);
    virtual bool SwitchPower(bool on);
    virtual bool TurnTo(double hz, double v, std::int8_t sense);
    // True when the instrument finished aiming; false on the user's No (AimDeclined), a
    // refused fine adjustment, or a wait the user ended.
    virtual bool FineAim(double hzWindow, double vWindow);
    virtual bool SearchTarget();
    virtual bool ChangeFace();
    virtual std::string ResultText(int code);
    virtual bool SetOrientation(double hz);
    virtual coor_3 GetStation();
    virtual bool SetStation(const coor_3& station, double instrumentHeight);
    virtual double GetReflectorHeight();
    virtual bool SetReflectorHeight(double height);
    virtual bool SetInstrumentHeight(double height);
    virtual double GetInstrumentHeight();
    virtual void SetStakeoutPoint(const std::string& name, const coor_3& point);
    // tp.x temperature (deg C), tp.y pressure (hPa); left unchanged when there is no
    // reading. True when a usable reply came: complete, not refused, of the weather's kind
    // where the reply tells its kind (SET), both values numbers within the air's range
    // (IsAirWeather). The offline driver keeps its values: true.
    virtual bool GetAtmosphere(coor_2& tp);
    // True when the instrument took the weather (the offline driver has none to take: true).
    virtual bool SetAtmosphere(double temperature, double pressure);
    // True when a usable reply came.
    virtual bool ReadIdentity(bool flag);

    // ---- the request cycle
    void SetFraming(const std::string& replyTerminator, const std::string& commandPrefix,
                    const std::string& commandTerminator);
    // Frames (terminator and prefix added unless already there) and writes one request.
    bool SendCommand(const std::string& text, bool appendTerminator, bool addPrefix);
    bool SendCurrentCommand();
    // One request and reply: send Command, spend the fixed wait (waitMs <= 0 counts as
    // 500), then collect and parse the reply. -1 when nothing was sent, no reply is
    // expected or the driver is busy; else ResultCode. A reply that did not end with the
    // terminator always gives 65535.
    int Transact(int waitMs, std::uint8_t readMode, const std::string& caption);
    // Collects a reply until it ends with ReplyTerminator. After ReplyTimeoutS seconds:
    // readMode 0 asks whether to keep waiting, 1 keeps waiting silently (up to the turn
    // bound, see TurnWaitFloorMs), 2 gives up. A line that hangs up ends the wait. reply is
    // the text received, trimmed.
    void ReadReply(std::string& reply, std::uint8_t readMode, const std::string& caption);
    bool Disconnect();

    void SetDistanceCorrections(double prismConstantMm, double ppm);
    void SetAutoMode(bool automatic);
    bool MeasureAnglesOrAsk();
    bool MeasureDistanceOrAsk();

    // ---- readers of the last reply
    double GetHz();   // packed d.mmss of ReplyValues[0] (radians); 0 when missing
    double GetV();    // packed d.mmss of ReplyValues[1]; 0 when missing
    // ReplyValues[2] in metres, 0 when missing. With the corrections: d + PrismConstantMm/1000
    // + d*Ppm/1e6, applied only to a reading above 0, so a missing distance stays 0.
    double GetSlopeDistance(bool applyCorrections);
    std::string GetSlopeDistanceText(bool applyCorrections);  // 4 decimals; "" when missing

    // ---- hand input of the manual mode (UI thread only)
    bool AskHz();
    bool AskV(std::uint8_t face);  // 0 any, 2 face left (<= 180), 1 face right (>= 180)
    bool AskSlopeDistance();

    // The one path by which the request cycle and the drivers ask the user.
    int AskUser(const std::string& caption, const std::string& text, DlgType type, DlgButtons buttons);

    // "已经超过" + seconds + "秒," + CR + "继续等待吗?"
    static std::string WaitQuestionText(int seconds);

    // Fine-adjust mode and EDM mode requests of a GeoCOM instrument, no replies read.
    void SendGeoComDefaults();

    IClock& Clock() const { return *Services.clock; }
    IDialogs& Dialogs() const { return *Services.dialogs; }

    // True while some operation holds the driver.
    bool InUse() const { return BusyOwner.load() != std::thread::id(); }

    // Test seam, empty in the program: called on the holding thread each time one of its
    // holds of the driver ends, nested ones too, after it ended. A test brings a second
    // caller in there, exactly where a missing hold would let another request come between
    // a request and the reading of its values. Set it before any thread uses the driver.
    std::function<void()> HoldEnded;

    // ---- waits that the user ends (pausing or stopping the measuring run)
    // Only the requests made on `thread` are affected, so the aiming the user does on the
    // UI thread meanwhile still works. Overdue ends a reply wait that is past its time-out
    // and All every wait at once; while either is set, that thread's requests send nothing
    // and its questions get the escape answer without a box. AbortWait is not touched: a
    // wait the user ended is not a lost line.
    enum class TUserAbort : int { None = 0, Overdue = 1, All = 2 };
    void EndWaitsOf(std::thread::id thread, TUserAbort level);
    void ClearUserAbort();
    // A request or question of that thread was ended so since ClearUserAbort.
    bool EndedByUser() const { return UserEnded.load(); }
    // A read-mode-1 wait gives up, as read mode 2 does, after the larger of this and
    // ReplyTimeoutS + FullTurnTimeMs. A full turn or face change takes seconds.
    static constexpr int TurnWaitFloorMs = 60000;

    // ---- a wait the user declines, taken as a lost line (the measuring run)
    // While held, the user's No to a waiting question outlasts that wait: from then on, on
    // every thread, nothing is sent, every wait ends and every question gets the escape
    // answer without a box, so AbortWait stays set for the caller to find and nothing
    // asks again for the same silence. Not held (outside a run), a No gives up that one
    // wait, and the operation's next request goes out and is waited for as ever. Either
    // call forgets a No.
    void HoldDeclinedWaits(bool on);
    bool WaitDeclined() const { return Declined.load(); }

    // Holds the driver for one whole operation. Nested operations on the owning thread
    // pass; any other caller, and the owning thread while it waits for a user's answer
    // (a modal box's event loop can run a second operation), is refused. A caller that
    // reads the reply after an operation (GetHz after MeasureAnglesOrAsk) holds one
    // around both, so no other request can replace the values in between.
    class TDriverOperation {
    public:
        explicit TDriverOperation(TTheodoliteServer& driver);
        ~TDriverOperation();
        TDriverOperation(const TDriverOperation&) = delete;
        TDriverOperation& operator=(const TDriverOperation&) = delete;
        explicit operator bool() const { return acquired_; }

    private:
        TTheodoliteServer& driver_;
        bool acquired_ = false;
    };

protected:
    // Milliseconds per poll while waiting for reply bytes.
    static constexpr int PollStepMs = 20;

    // Spends ms of the clock without reading the port.
    void WaitFixed(int ms, const std::string& caption = CaptionReceive);

    // The user's abort as it applies to the calling thread; marks it ended when it does.
    // A held declined wait applies as All to every thread, unmarked: it is no pause.
    TUserAbort UserAbortHere(bool overdue);
    // The user answered No to waiting: this wait is given up (AbortWait), and while
    // declined waits are held, every later one.
    void DeclineWait();

    // The last Transact wrote its request to the line (a setter's only sign of success).
    bool RequestSent = false;

    TDriverServices Services;

private:
    class TAskingScope;
    std::atomic<std::thread::id> BusyOwner{};
    int BusyDepth = 0;
    std::atomic<bool> Asking{false};
    std::atomic<int> UserAbortLevel{0};
    std::atomic<std::thread::id> UserAbortThread{};
    std::atomic<bool> UserEnded{false};
    std::atomic<bool> HoldDeclined{false};
    std::atomic<bool> Declined{false};
};
