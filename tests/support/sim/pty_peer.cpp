/*
 * Runs the master side of a pseudo-terminal on one thread. run polls the master and a wake pipe
 * and cuts the bytes at CR LF into requests. handle records each request and asks the responder
 * for a PeerAction, which perform writes out chunk by chunk with its delays. mutex_ guards the
 * records, responder, pace and flags, while writeMutex_ orders writes against closing, so a test's
 * send or close never lands inside a reply. When a pace is set, it is told Answered or KeepBack
 * after each action.
 */
#include "tests/support/sim/pty_peer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Only a last chunk ending in CR LF counts as a finished reply for the pace; anything else leaves
// the driver waiting.
bool EndsWithCrLf(const std::string& bytes)
{
    return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
}

}  // namespace

PeerAction PeerAction::Reply(const std::string& text)
{
    // Reply and DelayedReply append CR LF to the text, while Cut and Raw send it exactly as given.
    return PeerAction{{{0, text + "\r\n"}}, false};
}

PeerAction PeerAction::Silence()
{
    return PeerAction{};
}

PeerAction PeerAction::DelayedReply(int delayMs, const std::string& text)
{
    return PeerAction{{{delayMs, text + "\r\n"}}, false};
}

PeerAction PeerAction::Cut(const std::string& text)
{
    return PeerAction{{{0, text}}, false};
}

PeerAction PeerAction::Raw(const std::string& bytes)
{
    return PeerAction{{{0, bytes}}, false};
}

// No chunks: perform closes the line at once and tells the pace the reply is over.
PeerAction PeerAction::Close()
{
    return PeerAction{{}, true};
}

PeerAction PeerAction::Pieces(std::vector<Chunk> chunks)
{
    return PeerAction{std::move(chunks), false};
}

PeerScript::PeerScript(std::initializer_list<PeerAction> actions)
{
    for (const auto& a : actions)
        push(a);
}

void PeerScript::push(PeerAction action)
{
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(action));
}

std::size_t PeerScript::remaining() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->queue.size();
}

// The lambda holds its own shared_ptr to the queue. It keeps answering after the PeerScript is
// gone, and actions pushed later still reach it.
PeerResponder PeerScript::responder()
{
    auto shared = shared_;
    return [shared](const std::string&) {
        std::lock_guard lock(shared->mutex);
        if (shared->queue.empty())
            return PeerAction::Silence();
        PeerAction a = std::move(shared->queue.front());
        shared->queue.pop_front();
        return a;
    };
}

PtyPeer::PtyPeer(PeerResponder responder) : responder_(std::move(responder))
{
    // Every failing step closes what was already opened and returns with master_ still -1, so ok()
    // is false and no thread starts.
    const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0)
        return;
    char name[128] = {};
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        ::close(m);
        return;
    }
    // Hold the slave open in raw mode: nothing is echoed back before the port under test
    // configures the line, and the master never sees a hang-up when that port closes.
    const int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        ::close(m);
        return;
    }
    termios tio{};
    if (tcgetattr(s, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(s, TCSANOW, &tio);
    }
    // The pipe lets the destructor break a poll at once instead of waiting out its 100 ms. It is
    // non-blocking so the single wake byte's write cannot block.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(s);
        ::close(m);
        return;
    }
    master_ = m;
    slaveHold_ = s;
    slavePath_ = name;
    // The thread starts only after the descriptors and path are stored, since run reads master_
    // and wake_ straight away.
    thread_ = std::thread([this] { run(); });
}

// The order is stop_, then the wake byte, then join. The thread sees stop_ at its next check,
// whether it was polling or sleeping through a delay. closeLine comes after the join, so the
// thread never reads a closed descriptor.
PtyPeer::~PtyPeer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (wake_[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] auto n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    closeLine();
    for (int& fd : wake_)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

void PtyPeer::setResponder(PeerResponder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void PtyPeer::setPace(ReplyPace* pace)
{
    {
        std::lock_guard lock(mutex_);
        pace_ = pace;
    }
    if (pace)
        pace->LineAttached();
}

void PtyPeer::setBeforeTaking(std::function<void(const std::string& request)> hook)
{
    std::lock_guard lock(mutex_);
    // Stored as a shared_ptr so handle can copy it under the lock and run the hook outside it;
    // setting a new hook meanwhile does not free one that is running.
    beforeTaking_ = hook ? std::make_shared<std::function<void(const std::string&)>>(std::move(hook)) : nullptr;
}

// This replaces any responder. The local PeerScript goes out of scope, but its queue lives on
// inside the responder.
void PtyPeer::script(std::initializer_list<PeerAction> actions)
{
    PeerScript s(actions);
    setResponder(s.responder());
}

std::vector<std::string> PtyPeer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string PtyPeer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void PtyPeer::clearRecords()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
    received_.clear();
}

bool PtyPeer::waitForRequests(std::size_t n, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= n; });
}

bool PtyPeer::send(const std::string& bytes)
{
    return writeMaster(bytes);
}

void PtyPeer::close()
{
    closeLine();
    ReplyPace* pace;
    {
        std::lock_guard lock(mutex_);
        pace = pace_;
    }
    // The port sees the hang-up at once: no time-out is waited for.
    if (pace)
        pace->Answered();
}

bool PtyPeer::closed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

// The locks are taken writeMutex_ first, then mutex_, the same order as writeMaster. A close
// therefore waits for a write in progress rather than closing its descriptor under it. A second
// call does nothing because of closed_.
void PtyPeer::closeLine()
{
    std::lock_guard w(writeMutex_);
    std::lock_guard lock(mutex_);
    if (closed_ || master_ < 0)
        return;
    closed_ = true;
    ::close(slaveHold_);
    ::close(master_);
    slaveHold_ = -1;
    master_ = -1;
}

// writeMutex_ is held for the whole loop. Short writes are continued, EINTR is retried, and a zero
// or any other error returns false.
bool PtyPeer::writeMaster(const std::string& bytes)
{
    std::lock_guard w(writeMutex_);
    int fd;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        fd = master_;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

// Sleeps in polls on the wake pipe and checks stop_ each time round. Nothing reads the wake byte,
// so once it is written every later poll returns at once and the stop_ check ends the sleep.
bool PtyPeer::sleepInterruptible(int ms)
{
    pollfd p{wake_[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

// With a pace, due is the pace's time plus ms: NowMs 1000 and ms 250 give due 1250. KeepBack lets
// the clock run toward 1250, and the line checks Reached every real millisecond until the clock is
// there and has been looked at.
bool PtyPeer::waitFor(ReplyPace* pace, int ms)
{
    if (!pace)
        return sleepInterruptible(ms);
    const double due = pace->NowMs() + ms;
    pace->KeepBack(due);
    while (!pace->Reached(due))
        if (!sleepInterruptible(1))
            return false;
    return true;
}

// A false result, from a closed line or a stop during a delay, makes handle set stop_, and run
// then returns.
bool PtyPeer::perform(const PeerAction& action)
{
    ReplyPace* pace;
    {
        std::lock_guard lock(mutex_);
        pace = pace_;
    }
    for (const auto& chunk : action.chunks) {
        // Chunks with no delay go out at once, back to back.
        if (chunk.delayMs > 0 && !waitFor(pace, chunk.delayMs))
            return false;
        if (!writeMaster(chunk.bytes))
            return false;
    }
    if (action.closeAfter) {
        closeLine();
        if (pace)
            pace->Answered();
        return false;
    }
    if (pace) {
        // Silence, or a reply without its CR LF: the driver waits for what never comes.
        if (!action.chunks.empty() && EndsWithCrLf(action.chunks.back().bytes))
            pace->Answered();
        else
            pace->KeepBack(ReplyPace::UntilTheNextRequest);
    }
    return true;
}

void PtyPeer::handle(const std::string& request)
{
    std::shared_ptr<std::function<void(const std::string&)>> beforeTaking;
    {
        std::lock_guard lock(mutex_);
        beforeTaking = beforeTaking_;
    }
    if (beforeTaking)
        (*beforeTaking)(request);
    // The request is recorded and changed_ notified before the responder runs, so waitForRequests
    // returns as soon as a request arrives, even when its reply is delayed or held.
    PeerResponder responder;
    ReplyPace* pace;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        responder = responder_;
        pace = pace_;
    }
    changed_.notify_all();
    // The driver has moved on: whatever the last request kept back is no longer waited for.
    if (pace)
        pace->Answered();
    const PeerAction action = responder ? responder(request) : PeerAction::Silence();
    if (!perform(action)) {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
}

// The 100 ms poll time-out means stop_ and closed_ are checked again even if no wake byte comes.
void PtyPeer::run()
{
    char buf[4096];
    for (;;) {
        int fd;
        {
            std::lock_guard lock(mutex_);
            if (stop_ || closed_)
                return;
            fd = master_;
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int r = ::poll(p, 2, 100);
        if (r < 0 && errno != EINTR)
            return;
        if (r <= 0)
            continue;
        if (p[1].revents & POLLIN)
            continue;  // woken to stop: checked at the top
        // An event without data, such as a hang-up, is waited out in 5 ms steps so the loop does
        // not spin.
        if (!(p[0].revents & POLLIN)) {
            // With the slave held open the master never hangs up; anything else is fatal.
            if (p[0].revents & (POLLERR | POLLNVAL))
                return;
            if (!sleepInterruptible(5))
                return;
            continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        // received_ keeps every byte, and pending_ keeps whatever follows the last CR LF for the
        // next read. Leading LFs are stripped from each request, so "\nAB\r\n" gives "AB" and a
        // frame of only LFs gives an empty request.
        std::vector<std::string> complete;
        {
            std::lock_guard lock(mutex_);
            received_.append(buf, static_cast<std::size_t>(n));
            pending_.append(buf, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending_.find("\r\n")) != std::string::npos;) {
                std::string text = pending_.substr(0, end);
                pending_.erase(0, end + 2);
                const std::size_t start = text.find_first_not_of('\n');
                complete.push_back(start == std::string::npos ? std::string() : text.substr(start));
            }
        }
        changed_.notify_all();
        // Requests from one read are handled in order on this thread, so a delayed reply also
        // delays the next request. A stop or close set by handle ends the loop before the rest are
        // handled.
        for (const auto& request : complete) {
            handle(request);
            std::lock_guard lock(mutex_);
            if (stop_ || closed_)
                return;
        }
    }
}

}  // namespace sim
