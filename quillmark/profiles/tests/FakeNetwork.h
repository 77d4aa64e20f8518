/*
 * Queues URL downloads as jobs that one worker thread answers in order from a table of bodies,
 * while file transfers are answered at once on the caller's thread. One mutex guards the queue,
 * the table and the counters, and it is released while a completion runs. A test fills the table,
 * starts downloads, waits until idle, then drains the UI queue for work posted there.
 */
#pragma once
// A network service answering from a table, on a thread of its own like the
// real one, and a UI queue drained by the test.

#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class FakeNetwork final : public INetworkService
{
public:
    FakeNetwork() : m_thread([this] { Run(); }) {}
    ~FakeNetwork() override
    {
        {
            // Set under the lock so that the worker cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    /// What a download of `url` answers (absent: failure).
    void Serve(std::string const& url, std::string const& body)
    {
        std::lock_guard lock(m_mutex);
        m_bodies[url] = body;
    }

    void DownloadFile(std::string const&, std::string const&, FileCallback callback) override
    {
        callback("", false);
    }
    void DownloadFile(Request const&, std::string const&, FileCallback callback) override
    {
        callback("", false);
    }
    void DownloadData(Request const& request, DataCallback callback) override
    {
        DownloadData(request.url, callback);
    }
    void UploadFile(Request const&, std::string const&, UploadCallback callback) override
    {
        std::vector<unsigned char> none;
        callback(none, 1.0f, false, true);
    }

    void DownloadData(std::string const& url, DataCallback completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.emplace_back(url, std::move(completion));
            ++m_started;
        }
        m_wake.notify_all();
    }

    /// Waits until every started download has completed.
    void WaitIdle()
    {
        // An empty queue is not enough, as the last completion may still be running. A completion
        // must not call this itself, since m_running stays above 0 until it returns.
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
    }

    int Started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            auto [url, completion] = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_running;
            // Looked up when the job runs, so a body served after the download was started can
            // still count.
            auto const found = m_bodies.find(url);
            bool const ok = found != m_bodies.end();
            std::vector<unsigned char> bytes;
            if (ok)
                bytes.assign(found->second.begin(), found->second.end());
            // Unlocked so that a completion can call Serve, Started or DownloadData without
            // blocking on the mutex.
            lock.unlock();
            completion(bytes, ok);
            lock.lock();
            --m_running;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::pair<std::string, DataCallback>> m_jobs;
    std::map<std::string, std::string> m_bodies;
    int m_running = 0;
    int m_started = 0;
    bool m_stop = false;
    // Declared last so that the mutex, the conditions and the containers exist before Run starts
    // using them.
    std::thread m_thread;
};

/// The UI update queue of a test: the test thread is the UI thread.
struct TestUIQueue
{
    TestUIQueue() : manager(CreateUIUpdateManager([] {})), queue(dynamic_cast<IUIUpdateQueue*>(manager.get()))
    {
    }
    void Drain() { manager->ProcessMessages(); }

    // Must stay declared before queue, whose initializer casts it; queue owns nothing and points
    // into the same object.
    std::unique_ptr<IUIUpdateManager> manager;
    IUIUpdateQueue* queue;
};
