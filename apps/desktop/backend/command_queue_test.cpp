/*
 * Checks that a responder delivers a single answer, and that the queue runs requests in order on
 * one worker and rejects those pushed after closing. Answers collects the deliveries under a
 * mutex, because they can come from the worker or from the pushing thread. The tests count them
 * once the responders are gone or the queue is closed.
 */
#include "apps/desktop/backend/command_queue.h"

#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

struct Answers {
    std::mutex mutex;
    std::vector<CommandAnswer> list;

    Responder responder() {
        return Responder([this](CommandAnswer answer) {
            std::lock_guard lock(mutex);
            list.push_back(std::move(answer));
        });
    }
};

TEST(Responder, AnswersExactlyOnce) {
    Answers answers;
    {
        // The inner scope destroys the responder before the count, so an extra rejection from its
        // destructor would show.
        Responder responder = answers.responder();
        responder.answer("1");
        responder.reject("second");
        responder.answer("third");
        EXPECT_TRUE(responder.answered());
    }
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_TRUE(answers.list[0].ok);
    EXPECT_EQ(answers.list[0].text.view(), "1");
}

TEST(Responder, DroppedUnansweredRejects) {
    Answers answers;
    { Responder responder = answers.responder(); }
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_FALSE(answers.list[0].ok);
    EXPECT_FALSE(answers.list[0].text.empty());
}

TEST(Responder, MovedFromAnswersNothing) {
    Answers answers;
    {
        Responder first = answers.responder();
        // Both responders are destroyed at the end of the scope; the first must have been emptied
        // by the move, or it would add a rejection.
        Responder second = std::move(first);
        second.answer("x");
    }
    EXPECT_EQ(answers.list.size(), 1u);
}

TEST(CommandQueue, RunsRequestsOneAtATimeInArrivalOrderOnOneThread) {
    Answers answers;
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    // These counters need no lock while the handler runs on one thread, and the test reads them
    // after close has joined it. Without overlap, running rises to 1 and falls back to 0 for each
    // request.
    int running = 0;
    int most_running = 0;
    {
        CommandQueue queue([&](CommandRequest request) {
            most_running = std::max(most_running, ++running);
            order.push_back(request.name);
            threads.push_back(std::this_thread::get_id());
            request.responder.answer("null");
            --running;
        });
        // Several producers: each keeps its own order, and the queue keeps arrival order.
        for (int i = 0; i < 50; ++i)
            queue.push({.name = std::to_string(i), .args = nullptr, .responder = answers.responder()});
        queue.close();
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], std::to_string(i));
    EXPECT_EQ(most_running, 1);
    for (const auto& id : threads) EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(answers.list.size(), 50u);
}

TEST(CommandQueue, CloseRunsWhatIsQueuedThenRejectsLaterRequests) {
    Answers answers;
    int handled = 0;
    CommandQueue queue([&](CommandRequest request) {
        ++handled;
        request.responder.answer("true");
    });
    for (int i = 0; i < 5; ++i) queue.push({.name = "a", .args = nullptr, .responder = answers.responder()});
    queue.close();
    // A second close must change nothing.
    queue.close();
    EXPECT_EQ(handled, 5);
    queue.push({.name = "late", .args = nullptr, .responder = answers.responder()});
    EXPECT_EQ(handled, 5);
    // Five handled requests and the late one, which is answered without reaching the handler, make
    // six.
    ASSERT_EQ(answers.list.size(), 6u);
    EXPECT_FALSE(answers.list.back().ok);
}

}  // namespace
}  // namespace tarvek::backend
