#pragma once
// The other end of a serial line for tests: a pseudo-terminal whose slave path is handed
// to the port under test, and a thread on the master side that cuts the bytes it receives
// into framed requests (LF, text, CR LF) and answers each one through a responder: a
// reply, silence, a reply after a delay, a reply in pieces, a reply cut before its CR LF,
// garbage, or closing the line. Every request and every byte received is recorded.
//
// Delays are real time, unless a pace is set: then they are waited for on the test clock
// behind it, which is told whenever a reply is kept back (see reply_pace.h).

#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sim/reply_pace.h"

namespace sim {

struct PeerAction {
    struct Chunk {
        int delayMs = 0;    // time to wait before these bytes (real, or the pace's)
        std::string bytes;  // exactly what goes on the line
    };
    std::vector<Chunk> chunks;  // sent in order
    bool closeAfter = false;    // close the line once the chunks are out

    // text followed by CR LF, at once.
    static PeerAction Reply(const std::string& text);
    static PeerAction Silence();
    static PeerAction DelayedReply(int delayMs, const std::string& text);
    // text without its CR LF: the reply never completes.
    static PeerAction Cut(const std::string& text);
    // Exactly these bytes (garbage, NULs, a bare terminator, ...).
    static PeerAction Raw(const std::string& bytes);
    // The line closes without an answer.
    static PeerAction Close();
    // A reply sent in several pieces with their delays.
    static PeerAction Pieces(std::vector<Chunk> chunks);
};

// Request text (without the LF before it and the CR LF after it) to the action.
using PeerResponder = std::function<PeerAction(const std::string& request)>;

// Answers from a queue, in order; silence once the queue is empty.
class PeerScript {
public:
    PeerScript() = default;
    PeerScript(std::initializer_list<PeerAction> actions);
    void push(PeerAction action);
    std::size_t remaining() const;
    PeerResponder responder();

private:
    struct Shared {
        std::mutex mutex;
        std::deque<PeerAction> queue;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

class PtyPeer {
public:
    // Opens the pseudo-terminal and starts answering. Without a responder every request
    // meets silence until one is set.
    explicit PtyPeer(PeerResponder responder = {});
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // False when the pseudo-terminal could not be set up (the tests then fail at once).
    bool ok() const { return master_ >= 0; }
    // The device path to open as the port.
    const std::string& slavePath() const { return slavePath_; }

    void setResponder(PeerResponder responder);
    // The test clock the line keeps time with; set it before the first request, and let it
    // outlive the peer. nullptr: real time.
    void setPace(ReplyPace* pace);
    // Runs on the line's thread before each request is taken (recorded, answered, and told
    // to the pace): a slow machine's delay where the test wants it.
    void setBeforeTaking(std::function<void(const std::string& request)> hook);
    // Shorthand: answer from these actions in order, then stay silent.
    void script(std::initializer_list<PeerAction> actions);

    // Requests received so far, unframed, in order.
    std::vector<std::string> requests() const;
    // Every byte received so far, exactly.
    std::string received() const;
    void clearRecords();

    // Waits (real time) until at least n requests have come; false on time-out.
    bool waitForRequests(std::size_t n, int timeoutMs) const;

    // Puts bytes on the line without a request. False when the line is closed.
    bool send(const std::string& bytes);

    // Closes the line now; the port then sees a hang-up.
    void close();
    bool closed() const;

private:
    void run();
    void handle(const std::string& request);
    bool perform(const PeerAction& action);  // false: the line was closed
    bool writeMaster(const std::string& bytes);
    bool sleepInterruptible(int ms);          // false: stop requested
    bool waitFor(ReplyPace* pace, int ms);    // the delay on the pace, or real; false: stop requested
    void closeLine();

    int master_ = -1;
    int slaveHold_ = -1;  // keeps the line up while the port under test opens and closes it
    int wake_[2] = {-1, -1};
    std::string slavePath_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    PeerResponder responder_;
    std::shared_ptr<std::function<void(const std::string&)>> beforeTaking_;  // one, however often it runs
    ReplyPace* pace_ = nullptr;
    std::vector<std::string> requests_;
    std::string received_;
    std::string pending_;
    bool stop_ = false;
    bool closed_ = false;
    std::mutex writeMutex_;
    std::thread thread_;
};

}  // namespace sim
