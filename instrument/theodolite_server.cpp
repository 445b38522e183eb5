#include "instrument/theodolite_server.h"

#include "foundation/angles.h"
#include "foundation/number_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether a text already ends or starts with a framing text (terminator, prefix).
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::string& s, const std::string& head)
{
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

int StepMs(double leftMs, int maxMs)
{
    if (!(leftMs > 1.0))
        return 1;
    return leftMs >= maxMs ? maxMs : static_cast<int>(std::ceil(leftMs));
}

std::string AngleText(double radians)
{
    return FloatToStrFmt(radians, 12, 10);
}

}  // namespace

TarrString LeicaModelList()
{
    TarrString list = Tps1000Models;
    list.insert(list.end(), Tps1200Models.begin(), Tps1200Models.end());
    return list;
}

TarrString SokkiaModelList()
{
    return SetModels;
}

// ---- the in-use flag

TTheodoliteServer::TDriverOperation::TDriverOperation(TTheodoliteServer& driver) : driver_(driver)
{
    const auto me = std::this_thread::get_id();
    if (driver.BusyOwner.load() == me) {
        // A nested operation of the one running; but not one started from the event loop
        // of a box that operation is showing.
        if (!driver.Asking.load()) {
            ++driver.BusyDepth;
            acquired_ = true;
        }
        return;
    }
    std::thread::id none;
    if (driver.BusyOwner.compare_exchange_strong(none, me)) {
        driver.BusyDepth = 1;
        acquired_ = true;
    }
}

TTheodoliteServer::TDriverOperation::~TDriverOperation()
{
    if (!acquired_)
        return;
    if (--driver_.BusyDepth == 0)
        driver_.BusyOwner.store(std::thread::id());
    if (driver_.HoldEnded)
        driver_.HoldEnded();
}

// Marks the owning thread as waiting for the user while a box is up.
class TTheodoliteServer::TAskingScope {
public:
    explicit TAskingScope(TTheodoliteServer& d) : d_(d), owner_(d.BusyOwner.load() == std::this_thread::get_id())
    {
        if (owner_)
            previous_ = d_.Asking.exchange(true);
    }
    ~TAskingScope()
    {
        if (owner_)
            d_.Asking.store(previous_);
    }

private:
    TTheodoliteServer& d_;
    bool owner_;
    bool previous_ = false;
};

// ---- construction

TTheodoliteServer::TTheodoliteServer(const std::string& name, bool motorised, int replyTimeoutS,
                                     const TDriverServices& services)
    : Services(services)
{
    Brand = name;
    Motorised = motorised;
    MeasureMode = motorised ? 1 : 0;
    ReplyTimeoutS = replyTimeoutS;
}

TTheodoliteServer::~TTheodoliteServer() = default;

// ---- neutral instrument operations of the offline driver

void TTheodoliteServer::ParseReply()
{
    ResultCode = NoReplyCode;  // no command language to read a reply with
}
bool TTheodoliteServer::MeasureAngles() { return false; }
bool TTheodoliteServer::MeasureDistance(std::uint8_t) { return false; }
bool TTheodoliteServer::MeasureDistanceAndAngles(bool, bool, const std::string&) { return false; }
bool TTheodoliteServer::MeasureCoordinates() { return false; }
double TTheodoliteServer::QuickSlopeDistance() { return 0.0; }
bool TTheodoliteServer::IsFaceLeft() { return false; }
void TTheodoliteServer::SetFace(bool) {}
bool TTheodoliteServer::GetAtrEnabled() { return false; }
bool TTheodoliteServer::SetAtrEnabled(bool) { return true; }
bool TTheodoliteServer::SwitchPower(bool) { return false; }
bool TTheodoliteServer::TurnTo(double, double, std::int8_t) { return false; }
bool TTheodoliteServer::FineAim(double, double) { return false; }
bool TTheodoliteServer::SearchTarget() { return false; }
bool TTheodoliteServer::ChangeFace() { return false; }
std::string TTheodoliteServer::ResultText(int) { return {}; }
bool TTheodoliteServer::SetOrientation(double) { return false; }
coor_3 TTheodoliteServer::GetStation() { return coor_3{}; }
bool TTheodoliteServer::SetStation(const coor_3&, double) { return false; }
double TTheodoliteServer::GetReflectorHeight() { return 0.0; }
bool TTheodoliteServer::SetReflectorHeight(double) { return false; }
bool TTheodoliteServer::SetInstrumentHeight(double) { return false; }
double TTheodoliteServer::GetInstrumentHeight() { return 0.0; }
void TTheodoliteServer::SetStakeoutPoint(const std::string&, const coor_3&) {}
bool TTheodoliteServer::GetAtmosphere(coor_2&) { return true; }
bool TTheodoliteServer::SetAtmosphere(double, double) { return true; }
bool TTheodoliteServer::ReadIdentity(bool) { return false; }

// ---- request cycle

void TTheodoliteServer::SetFraming(const std::string& replyTerminator, const std::string& commandPrefix,
                                   const std::string& commandTerminator)
{
    ReplyTerminator = replyTerminator;
    CommandPrefix = commandPrefix;
    CommandTerminator = commandTerminator;
}

bool TTheodoliteServer::SendCommand(const std::string& text, bool appendTerminator, bool addPrefix)
{
    std::string framed = text;
    if (appendTerminator && !EndsWith(framed, CommandTerminator))
        framed += CommandTerminator;
    if (addPrefix && !StartsWith(framed, CommandPrefix))
        framed = CommandPrefix + framed;
    return WritePort(framed);
}

bool TTheodoliteServer::SendCurrentCommand()
{
    return SendCommand(Command, true, true);
}

void TTheodoliteServer::WaitFixed(int ms, const std::string& caption)
{
    // The instrument's processing time. Compared on the monotonic clock, slept in short
    // steps rather than spun.
    IClock& clock = Clock();
    const double start = clock.monotonicMs();
    const double deadline = start + ms;
    // From one reading: the first step is always slept, however the clock moves.
    for (double now = start; now <= deadline; now = clock.monotonicMs()) {
        // A stop does not wait out the instrument's processing time either.
        if (UserAbortHere(false) == TUserAbort::All)
            return;
        if (Services.waitStep)
            Services.waitStep(caption);
        clock.sleepMs(StepMs(deadline - now, PollStepMs));
    }
}

void TTheodoliteServer::EndWaitsOf(std::thread::id thread, TUserAbort level)
{
    UserAbortThread.store(thread);
    UserAbortLevel.store(static_cast<int>(level));
}

void TTheodoliteServer::ClearUserAbort()
{
    UserAbortLevel.store(0);
    UserEnded.store(false);
}

void TTheodoliteServer::HoldDeclinedWaits(bool on)
{
    HoldDeclined.store(on);
    Declined.store(false);
}

void TTheodoliteServer::DeclineWait()
{
    AbortWait = true;
    if (HoldDeclined.load())
        Declined.store(true);
}

TTheodoliteServer::TUserAbort TTheodoliteServer::UserAbortHere(bool overdue)
{
    if (Declined.load())
        return TUserAbort::All;
    const auto level = static_cast<TUserAbort>(UserAbortLevel.load());
    if (level == TUserAbort::None || UserAbortThread.load() != std::this_thread::get_id())
        return TUserAbort::None;
    if (level == TUserAbort::Overdue && !overdue)
        return TUserAbort::None;
    UserEnded.store(true);
    return level;
}

int TTheodoliteServer::Transact(int waitMs, std::uint8_t readMode, const std::string& caption)
{
    TDriverOperation op(*this);
    if (!op)
        return -1;
    RequestSent = false;
    // Paused or stopped: the thread is on its way to the gate, nothing more goes out.
    if (UserAbortHere(true) != TUserAbort::None)
        return -1;
    if (Command.empty() || !SendCurrentCommand())
        return -1;
    RequestSent = true;
    WaitFixed(waitMs <= 0 ? 500 : waitMs, caption);
    if (!ExpectReply)
        return -1;
    std::string reply;
    ReadReply(reply, readMode, caption);
    Reply = reply;
    ParseReply();
    // A reply cut short (the user stopped waiting, the line hung up) is never a success,
    // whatever its first field says.
    if (!ReplyComplete)
        ResultCode = NoReplyCode;
    return ResultCode;
}

void TTheodoliteServer::ReadReply(std::string& reply, std::uint8_t readMode, const std::string& caption)
{
    IClock& clock = Clock();
    const double span = ReplyTimeoutS * 1000.0;
    std::string buffer;
    const double start = clock.monotonicMs();
    double deadline = start + span;
    bool overdue = false;
    // A turn whose reply never completes must not hold its caller for ever.
    const double turnBound = std::max<double>(TurnWaitFloorMs, span + FullTurnTimeMs);
    for (;;) {
        buffer += ReadPort();
        ReplyComplete = EndsWith(buffer, ReplyTerminator);
        if (ReplyComplete || AbortWait)
            break;
        if (UserAbortHere(overdue) != TUserAbort::None)
            break;
        if (clock.monotonicMs() > deadline) {
            overdue = true;
            if (UserAbortHere(true) != TUserAbort::None)
                break;
            if (readMode == 0) {
                const int answer =
                    AskUser(caption, WaitQuestionText(ReplyTimeoutS), DlgType::Confirmation, DlgYesNo);
                if (answer == DlgYes)
                    deadline = clock.monotonicMs() + span;
                else if (answer == DlgNo)
                    DeclineWait();
                // any other answer: asked again
            } else if (readMode == 1) {
                if (clock.monotonicMs() - start > turnBound)
                    AbortWait = true;
                else
                    deadline = clock.monotonicMs() + span;
            } else {
                AbortWait = true;
            }
            continue;
        }
        if (Services.waitStep)
            Services.waitStep(caption);
        // Sleep until bytes arrive (or a short step passes), so the reply is taken as soon
        // as its terminator is in without spinning a core.
        if (WaitForInput(StepMs(deadline - clock.monotonicMs(), PollStepMs)) == SerialPort::WaitResult::HungUp) {
            // The other side is gone: take what is left, the rest can never come.
            buffer += ReadPort();
            ReplyComplete = EndsWith(buffer, ReplyTerminator);
            if (!ReplyComplete)
                AbortWait = true;
        }
    }
    reply = Trim(buffer);
}

bool TTheodoliteServer::Disconnect()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    const bool ok = ClosePort();
    Connected = false;
    return ok;
}

void TTheodoliteServer::SetDistanceCorrections(double prismConstantMm, double ppm)
{
    PrismConstantMm = prismConstantMm;
    Ppm = ppm;
}

void TTheodoliteServer::SetAutoMode(bool automatic)
{
    MeasureMode = static_cast<std::uint8_t>((Motorised ? 1 : 0) + (automatic ? 1 : 0));
}

bool TTheodoliteServer::MeasureAnglesOrAsk()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    if (MeasureMode != 0)
        return MeasureAngles();
    const bool hz = AskHz();
    const bool v = AskV(0);
    return hz && v;
}

bool TTheodoliteServer::MeasureDistanceOrAsk()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    if (MeasureMode != 0)
        return MeasureDistance(1);
    return AskSlopeDistance();
}

// ---- readers

double TTheodoliteServer::GetHz()
{
    if (ReplyValues.empty())
        return 0.0;
    return RadToDms(StrToFloatSafe(ReplyValues[0]));
}

double TTheodoliteServer::GetV()
{
    if (ReplyValues.size() < 2)
        return 0.0;
    return RadToDms(StrToFloatSafe(ReplyValues[1]));
}

double TTheodoliteServer::GetSlopeDistance(bool applyCorrections)
{
    if (ReplyValues.size() < 3)
        return 0.0;
    const double d = StrToFloatSafe(ReplyValues[2]);
    // Only a real reading is corrected: with a positive prism constant a missing distance
    // would otherwise read as a short positive one.
    if (!applyCorrections || !(d > 0.0))
        return d;
    return d + PrismConstantMm / 1000.0 + d * Ppm / 1000000.0;
}

std::string TTheodoliteServer::GetSlopeDistanceText(bool applyCorrections)
{
    if (ReplyValues.size() < 3)
        return {};
    return FloatToStrFmt(GetSlopeDistance(applyCorrections), 12, 4);
}

// ---- hand input

bool TTheodoliteServer::AskHz()
{
    std::string text;
    bool ok = false;
    do {
        TAskingScope asking(*this);
        ok = Dialogs().inputQuery(CaptionHandInput, "请输入方向值(d.ms)", text);
        // An empty box confirmed is no reading; only a cancelled one is taken as 0.
    } while (!IsDmsText(text) || (ok && IsBlankText(text)));
    ReplyValues.clear();
    ReplyValues.push_back(AngleText(DmsTextToRad(text)));
    return ok;
}

bool TTheodoliteServer::AskV(std::uint8_t face)
{
    std::string text;
    bool ok = false;
    for (;;) {
        {
            TAskingScope asking(*this);
            ok = Dialogs().inputQuery(CaptionHandInput, "请输入天顶距(d.ms)", text);
        }
        if (!IsDmsText(text) || (ok && IsBlankText(text)))
            continue;
        if (ok && (face == 1 || face == 2) && !IsZenithTextOfFace(text, face == 2))
            continue;
        break;
    }
    if (ReplyValues.size() < 2)
        ReplyValues.resize(2);
    ReplyValues[1] = AngleText(DmsTextToRad(text));
    return ok;
}

bool TTheodoliteServer::AskSlopeDistance()
{
    std::string text;
    bool ok = false;
    do {
        TAskingScope asking(*this);
        ok = Dialogs().inputQuery(CaptionHandInput, "请输入斜距(m)", text);
    } while (ok && StrToFloatSafe(text) < 0.0);
    if (ReplyValues.size() < 3)
        ReplyValues.resize(3);
    ReplyValues[2] = text;
    return ok;
}

int TTheodoliteServer::AskUser(const std::string& caption, const std::string& text, DlgType type,
                               DlgButtons buttons)
{
    // Every question here is about a wait that is overdue: the user already chose to stop it.
    if (UserAbortHere(true) != TUserAbort::None)
        return DlgEscapeAnswer(buttons);
    TAskingScope asking(*this);
    return Dialogs().ask(caption, text, type, buttons);
}

std::string TTheodoliteServer::WaitQuestionText(int seconds)
{
    return "已经超过" + FloatToStrFmt(seconds, 0, 0) + "秒," + "\r" + "继续等待吗?";
}

void TTheodoliteServer::SendGeoComDefaults()
{
    TDriverOperation op(*this);
    if (!op)
        return;
    const bool expect = ExpectReply;
    ExpectReply = false;
    Command = "%R1Q,9031:0";
    Transact(500, 0, CaptionReceive);
    Command = "%R1Q,2020:1";
    Transact(500, 0, CaptionReceive);
    ExpectReply = expect;
}
