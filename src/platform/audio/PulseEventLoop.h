#pragma once

// The event loop of one connection to the sound server: libpulse's plain main loop, run on a thread of ours.
//
// What it keeps of libpulse's threaded main loop, whose place it takes:
// - One lock. The loop's thread holds it while it dispatches, so every callback runs with it held; it lets go only
//   while it waits for its files and timers (or pauses to let the input gather). Every call on the loop, or on the
//   context and streams it serves, is made with the lock held.
// - wait() and signal(): a thread holding the lock waits, the lock let go meanwhile, until a callback signals. The
//   lock is recursive, but a waiter must hold it once: a second hold stays taken while it waits, and the loop could
//   never run to signal it.
// - stop() from any thread but the loop's own, unlocked; when it returns the thread has ended.
//
// What it adds: a loop that gathers lets the input's packets pile up for a while before it looks again, in place of
// waking for every few milliseconds of sound, and says each time it has taken in everything that had arrived; a
// waiter can ask it to take in at once what has arrived (catchUp) and wait until it has (caughtUp).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>

#include <pulse/mainloop.h>

namespace qb::platform {

class PulseEventLoop final {
public:
    PulseEventLoop() = default;
    ~PulseEventLoop();

    // Makes the libpulse loop; false when it cannot.
    bool create();
    pa_mainloop_api* api() const { return pa_mainloop_get_api(loop_); }

    // Starts the loop's thread; false when no thread could be had.
    bool start();
    // Unlocked, never from the loop's own thread. When it returns the thread has ended; what the loop serves is freed
    // before the loop.
    void stop();

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

    // With the lock held once: waits for a signal(), letting the loop run meanwhile.
    void wait();
    // Wakes every waiter; callbacks call it with the lock held.
    void signal() { changed_.notify_all(); }

    // With the lock held: from now on the loop, once it has taken in everything that has arrived, calls `caughtUp`
    // (on its thread, with the lock held) and lets the next packets gather for `interval` before it looks again.
    void gather(std::chrono::milliseconds interval, std::function<void()> caughtUp);
    // With the lock held: asks the loop to take in at once what has arrived; caughtUp() tells when it has.
    void catchUp();
    // A loop that does not gather takes each packet as it comes.
    bool caughtUp() const { return !catchingUp_ || gathering_.count() == 0; }

private:
    PulseEventLoop(const PulseEventLoop&) = delete;
    PulseEventLoop& operator=(const PulseEventLoop&) = delete;

    static int pollThunk(pollfd* fds, unsigned long count, int timeout, void* self);
    // Called by the loop with the lock held, to wait for its files and timers.
    int poll(pollfd* fds, unsigned long count, int timeout);
    // Before the loop looks at its files again: the pause that lets the input gather, cut short by a timer that is
    // due sooner, a catch-up or a stop. Returns what is left of the loop's own timeout.
    int pause(int timeout);

    pa_mainloop* loop_ = nullptr;
    std::thread thread_;
    std::recursive_mutex mutex_;
    std::condition_variable_any changed_;
    std::chrono::milliseconds gathering_ {0};
    std::function<void()> caughtUp_;
    bool catchingUp_ = false;
    bool stopping_ = false;
};

} // namespace qb::platform
