/*
 * Connects a SimEngine to a PtyPeer. The peer's thread calls Answer for each request, which stamps
 * and logs it, may park it while replies are held, and turns the engine's SimResponse into a
 * PeerAction. One mutex guards the engine, the log and the hold state, so test-thread calls such
 * as AimAt, Update or AddFault take turns with requests. The engine's time comes from the pace
 * when one is set, otherwise from the steady clock. Log stamps come from the time source instead.
 */
#include "tests/support/sim/instrument_simulator.h"

#include <chrono>

namespace sim {

namespace {

std::int64_t RealMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Close falls through to Reply, so a closing response still sends its bytes before the line goes.
// A reply with neither bytes nor delay yields no chunk at all, which the peer then handles like
// silence.
PeerAction ToAction(const SimResponse& r)
{
    PeerAction a;
    switch (r.kind) {
        case SimResponse::Kind::Silence:
            return PeerAction::Silence();
        case SimResponse::Kind::Close:
            a.closeAfter = true;
            [[fallthrough]];
        case SimResponse::Kind::Reply:
            if (!r.bytes.empty() || r.delayMs > 0)
                a.chunks.push_back(PeerAction::Chunk{r.delayMs, r.bytes});
            return a;
    }
    return a;
}

}  // namespace

// peer_ is declared last, so it is built last: its thread, which may call Answer at once, starts
// only after engine_ and the mutex exist.
InstrumentSimulator::InstrumentSimulator(Scene scene)
    : engine_(std::move(scene)), peer_([this](const std::string& request) { return Answer(request); })
{
}

// Setting going_ lets a request parked in Answer return before peer_'s destructor joins its
// thread. Without it, that join would wait forever on released_.
InstrumentSimulator::~InstrumentSimulator()
{
    {
        std::lock_guard lock(mutex_);
        going_ = true;
    }
    released_.notify_all();
}

PeerAction InstrumentSimulator::Answer(const std::string& request)
{
    std::function<double()> source;
    ReplyPace* pace;
    {
        std::lock_guard lock(mutex_);
        source = timeSource_;
        pace = pace_;
    }
    // Read outside the lock: the source may be a clock the driver's thread holds.
    const double time = source ? source() : static_cast<double>(RealMs());
    std::int64_t engineMs = pace ? static_cast<std::int64_t>(pace->NowMs()) : RealMs();
    PeerAction action;
    std::unique_lock lock(mutex_);
    log_.push_back(LoggedRequest{request, time});
    if (holding_) {
        ++held_;
        logged_.notify_all();
        // The wait drops the lock, so the test can read the log, see ReplyHeld and call
        // ReleaseReplies meanwhile. logged_ was notified first, so WaitForRequests already counts
        // the held request.
        released_.wait(lock, [&] { return !holding_ || going_; });
        --held_;
        // The engine's time after the hold: a distance started before it has had that time.
        lock.unlock();
        engineMs = pace ? static_cast<std::int64_t>(pace->NowMs()) : RealMs();
        lock.lock();
    }
    // Respond runs under the lock, so the scene and the faults cannot change halfway through a
    // request. Unlocking before the notify lets woken waiters take the lock at once.
    action = ToAction(engine_.Respond(request, engineMs));
    lock.unlock();
    logged_.notify_all();
    return action;
}

void InstrumentSimulator::HoldReplies()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void InstrumentSimulator::ReleaseReplies()
{
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

bool InstrumentSimulator::ReplyHeld() const
{
    std::lock_guard lock(mutex_);
    return held_ > 0;
}

Scene InstrumentSimulator::scene() const
{
    std::lock_guard lock(mutex_);
    return engine_.scene();
}

void InstrumentSimulator::Update(const std::function<void(Scene&)>& change)
{
    std::lock_guard lock(mutex_);
    change(engine_.scene());
}

void InstrumentSimulator::WithEngine(const std::function<void(SimEngine&)>& use)
{
    std::lock_guard lock(mutex_);
    use(engine_);
}

void InstrumentSimulator::AddFault(Fault fault)
{
    std::lock_guard lock(mutex_);
    engine_.AddFault(std::move(fault));
}

void InstrumentSimulator::ClearFaults()
{
    std::lock_guard lock(mutex_);
    engine_.ClearFaults();
}

void InstrumentSimulator::AimAt(std::size_t targetIndex, bool faceLeft)
{
    std::lock_guard lock(mutex_);
    engine_.AimAt(targetIndex, faceLeft);
}

void InstrumentSimulator::PointAt(double hzReading, double vReading)
{
    std::lock_guard lock(mutex_);
    engine_.PointAt(hzReading, vReading);
}

double InstrumentSimulator::TargetHzReading(std::size_t targetIndex, bool faceLeft) const
{
    std::lock_guard lock(mutex_);
    return engine_.TargetHzReading(targetIndex, faceLeft);
}

double InstrumentSimulator::TargetVReading(std::size_t targetIndex, bool faceLeft) const
{
    std::lock_guard lock(mutex_);
    return engine_.TargetVReading(targetIndex, faceLeft);
}

std::vector<std::string> InstrumentSimulator::requests() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(log_.size());
    for (const LoggedRequest& r : log_)
        texts.push_back(r.text);
    return texts;
}

std::vector<LoggedRequest> InstrumentSimulator::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void InstrumentSimulator::ClearRequests()
{
    std::lock_guard lock(mutex_);
    log_.clear();
    engine_.ClearRequests();
}

bool InstrumentSimulator::WaitForRequests(std::size_t n, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // logged_ is notified when a request starts being held and again after each reply is worked
    // out, so this wakes as soon as the count is reached.
    return logged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return log_.size() >= n; });
}

void InstrumentSimulator::SetTimeSource(std::function<double()> source)
{
    std::lock_guard lock(mutex_);
    timeSource_ = std::move(source);
}

// pace_ is kept here for the engine's time in Answer. It is also handed to the peer, which tells
// it LineAttached and uses it for delays.
void InstrumentSimulator::PaceWith(ReplyPace* pace)
{
    {
        std::lock_guard lock(mutex_);
        pace_ = pace;
    }
    peer_.setPace(pace);
}

}  // namespace sim
