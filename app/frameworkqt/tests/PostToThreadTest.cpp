#include "app/frameworkqt/PostToThread.h"

#include "QtTestApp.h"

#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

namespace
{

// Work made on one thread and run on another: each piece runs on the target thread, in the order posted, and
// sees what the posting thread wrote before it posted (ThreadSanitizer checks that the order is one it sees).
TEST(PostToThread, WorkRunsOnTheTargetThreadInOrderAndSeesWhatWasWrittenBeforeIt)
{
    QtTestApp();
    QThread target;
    target.start();
    std::vector<int> written;
    std::vector<int> seen;
    std::vector<QThread*> ranOn;
    std::promise<void> done;
    for (int i = 0; i < 50; ++i)
    {
        auto value = std::make_shared<int>(i * 3);
        written.push_back(*value);
        PostToThread(target, [&seen, &ranOn, value] {
            seen.push_back(*value);
            ranOn.push_back(QThread::currentThread());
        });
    }
    PostToThread(target, [&done] { done.set_value(); });
    done.get_future().wait();
    target.quit();
    target.wait();
    EXPECT_EQ(seen, written);
    ASSERT_EQ(ranOn.size(), written.size());
    for (QThread* thread : ranOn)
        EXPECT_EQ(thread, &target);
}

} // namespace
