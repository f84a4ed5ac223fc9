// The capture connection's event loop on its own, with a pipe in place of the sound server: what it keeps of the
// threaded loop's contract, its gathering pause and its catch-up.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/audio/PulseEventLoop.h"

namespace qb::test {
namespace {

using namespace std::chrono_literals;
using platform::PulseEventLoop;

// A loop serving one pipe, whose bytes its callback reads one at a time, writing down what happens in `events`
// (always with the loop locked) and signalling a waiter.
class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK), 0);
        ASSERT_TRUE(loop.create());
        pa_mainloop_api* api = loop.api();
        api->io_new(api, pipe_[0], PA_IO_EVENT_INPUT, &EventLoopTest::readable, this);
    }
    void TearDown() override
    {
        loop.stop();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

    void send() { ASSERT_EQ(::write(pipe_[1], "x", 1), 1); }
    // With the loop locked: waits until `events` holds `count` entries.
    void waitForEvents(std::size_t count)
    {
        while (events.size() < count) {
            loop.wait();
        }
    }

    PulseEventLoop loop;
    std::vector<std::string> events;

private:
    static void readable(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self)
    {
        auto* test = static_cast<EventLoopTest*>(self);
        char byte = 0;
        while (::read(fd, &byte, 1) == 1) {
            test->events.emplace_back("read");
        }
        test->loop.signal();
    }

    int pipe_[2] = {-1, -1};
};

// The loop's thread lets go of the lock while it waits for its files, and a callback's signal wakes a waiter.
TEST_F(EventLoopTest, ACallbackWakesAWaiterHoldingTheLock)
{
    ASSERT_TRUE(loop.start());
    loop.lock();
    send();
    waitForEvents(1);
    EXPECT_EQ(events, std::vector<std::string> {"read"});
    EXPECT_TRUE(loop.caughtUp()) << "a loop that does not gather is always caught up";
    loop.unlock();
}

// A gathering loop says it has caught up once it has read everything, then pauses: what arrives meanwhile waits
// until a catch-up is asked for, which the loop answers once it has read that too.
TEST_F(EventLoopTest, APausedLoopReadsWhatArrivedWhenAskedToCatchUpAndThenAnswers)
{
    bool sent = false;
    loop.lock();
    // Far longer than the test: the pause ends only when asked to.
    loop.gather(24h, [&] {
        events.emplace_back("caught up");
        // What arrives during the pause: sent before the pause begins, so that only the pause holds it back.
        if (!sent) {
            sent = true;
            send();
        }
        loop.signal();
    });
    ASSERT_TRUE(loop.start());
    loop.catchUp();
    while (!loop.caughtUp()) {
        loop.wait();
    }
    EXPECT_EQ(events, std::vector<std::string> {"caught up"});

    // No catch-up asked for: however the waiter is woken, the byte waits in the pipe.
    loop.signal();
    loop.unlock();
    loop.lock();
    events.emplace_back("asked");
    loop.catchUp();
    EXPECT_FALSE(loop.caughtUp());
    while (!loop.caughtUp()) {
        loop.wait();
    }
    EXPECT_EQ(events, (std::vector<std::string> {"caught up", "asked", "read", "caught up"}));
    loop.unlock();
}

// A stop ends the pause at once and the loop's thread with it.
TEST_F(EventLoopTest, AStopEndsThePause)
{
    loop.lock();
    loop.gather(24h, [&] {
        events.emplace_back("caught up");
        loop.signal();
    });
    ASSERT_TRUE(loop.start());
    loop.catchUp();
    while (!loop.caughtUp()) {
        loop.wait();
    }
    loop.unlock();

    loop.stop();
    EXPECT_EQ(events, std::vector<std::string> {"caught up"});
}

} // namespace
} // namespace qb::test
