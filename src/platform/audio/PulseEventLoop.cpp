/*
 * Runs a libpulse main loop on its own thread, under one mutex that is let go only while the loop
 * waits. libpulse does its waiting through poll(). When gathering, that first hands back whatever
 * is ready, and only once nothing is left does it report, pause and then block. create() must
 * succeed before start().
 */
#include "platform/audio/PulseEventLoop.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace qb::platform {

PulseEventLoop::~PulseEventLoop()
{
    stop();
    if (loop_ != nullptr) {
        pa_mainloop_free(loop_);
    }
}

bool PulseEventLoop::create()
{
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) {
        return false;
    }
    pa_mainloop_set_poll_func(loop_, &PulseEventLoop::pollThunk, this);
    return true;
}

bool PulseEventLoop::start()
{
    try {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "pulse-events");
            // Taken before the loop runs because poll() unlocks the mutex before it blocks.
            const std::lock_guard lock(mutex_);
            pa_mainloop_run(loop_, nullptr);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PulseEventLoop::stop()
{
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            pa_mainloop_quit(loop_, 0);
        }
        changed_.notify_all();
        thread_.join();
    }
}

void PulseEventLoop::wait()
{
    // Adopts the caller's hold, and release() leaves it held on return. There is no predicate, so
    // a caller must recheck its condition after waking.
    std::unique_lock lock(mutex_, std::adopt_lock);
    changed_.wait(lock);
    lock.release();
}

void PulseEventLoop::gather(std::chrono::milliseconds interval, std::function<void()> caughtUp)
{
    gathering_ = interval;
    caughtUp_ = std::move(caughtUp);
}

void PulseEventLoop::catchUp()
{
    catchingUp_ = true;
    // The notify ends a pause(), the wakeup ends a blocking ::poll; the loop may be in either.
    changed_.notify_all();
    pa_mainloop_wakeup(loop_);
}

int PulseEventLoop::pollThunk(pollfd* fds, unsigned long count, int timeout, void* self)
{
    return static_cast<PulseEventLoop*>(self)->poll(fds, count, timeout);
}

int PulseEventLoop::poll(pollfd* fds, unsigned long count, int timeout)
{
    if (gathering_.count() > 0) {
        // Errors also return here, so only a result of 0 counts as caught up.
        if (const int ready = ::poll(fds, count, 0); ready != 0) {
            return ready;
        }
        // Everything that had arrived is taken in.
        if (catchingUp_) {
            catchingUp_ = false;
            changed_.notify_all();
        }
        if (caughtUp_) {
            caughtUp_();
        }
        timeout = pause(timeout);
    }
    mutex_.unlock();
    const int ready = ::poll(fds, count, timeout);
    mutex_.lock();
    return ready;
}

int PulseEventLoop::pause(int timeout)
{
    const auto start = std::chrono::steady_clock::now();
    // Gathering 20 ms with a timeout of 50, a full pause returns about 30; with a timeout of 5 it
    // returns 0.
    const auto length = timeout >= 0 ? std::min(gathering_, std::chrono::milliseconds(timeout)) : gathering_;
    std::unique_lock lock(mutex_, std::adopt_lock);
    changed_.wait_until(lock, start + length, [this] { return catchingUp_ || stopping_; });
    lock.release();
    if (timeout < 0) {
        return timeout;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return std::max(0, timeout - static_cast<int>(waited.count()));
}

} // namespace qb::platform
