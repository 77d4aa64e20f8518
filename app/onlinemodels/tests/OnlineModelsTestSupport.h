#pragma once
// What the online-models tests share: the Qt application (offscreen), the python3 stand-in of the
// service with its request log, and waiting for callbacks of the network thread.

#include "app/core/JsonTree.h"
#include "testsupport/QtTestApplication.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/Scratch.h"

#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OnlineTest
{

inline QGuiApplication& App()
{
    return TrevTest::OffscreenQtTestApplication("TrevBuilder.OnlineModels.Tests");
}

using Logger = TrevTest::RecordingLogger;
using Pairs = std::vector<std::pair<std::string, std::string>>;

/// One request as the stand-in read it.
struct Request
{
    std::string method;
    std::string path;
    Pairs query;
    Pairs form;
    std::string authorization;
    std::string contentType;
    std::string body;
    JsonTree record; ///< the whole line (multipart parts under "parts")
};

inline Pairs ReadPairs(JsonTree const& list)
{
    Pairs pairs;
    list.GetObjectArray([&](JsonTree const& pair) {
        auto const texts = pair.GetStringArray();
        if (texts && texts->size() == 2 && (*texts)[0] && (*texts)[1])
            pairs.emplace_back((*texts)[0], (*texts)[1]);
    });
    return pairs;
}

/// A fresh folder named after the running test.
inline std::filesystem::path ScratchFolder(std::string const& suffix = "")
{
    std::filesystem::path folder = TrevTest::ScratchPath("folder" + suffix);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// The python3 stand-in of the online model service on 127.0.0.1 with its canned replies.
class ServiceStandIn
{
public:
    explicit ServiceStandIn(std::string const& config = "{}") : _folder(ScratchFolder("service"))
    {
        SetConfig(config);
        _process.setProgram(QString::fromStdString(TrevTestPython3()));
        _process.setArguments({QString(ONLINEMODELS_TEST_SCRIPTS) + "/model_service.py",
                               QString::fromStdString(ConfigPath()), QString::fromStdString(LogPath()),
                               QString::fromStdString(_folder.string())});
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start();
        if (_process.waitForStarted(10000))
            while (!_process.canReadLine() && _process.waitForReadyRead(10000))
            {
            }
        _port = _process.readLine().trimmed().toInt();
    }
    ~ServiceStandIn()
    {
        _process.kill();
        _process.waitForFinished(10000);
    }
    ServiceStandIn(ServiceStandIn const&) = delete;
    ServiceStandIn& operator=(ServiceStandIn const&) = delete;

    /// Replaces the canned replies (read again for every request).
    void SetConfig(std::string const& config)
    {
        std::string const temporary = ConfigPath() + ".new";
        {
            std::ofstream out(temporary);
            out << config;
        }
        std::filesystem::rename(temporary, ConfigPath());
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    std::filesystem::path const& Folder() const { return _folder; }
    std::string ConfigPath() const { return (_folder / "config.json").string(); }
    std::string LogPath() const { return (_folder / "requests.log").string(); }

    /// The requests so far, in arrival order.
    std::vector<Request> Requests() const
    {
        std::vector<Request> requests;
        std::ifstream in(LogPath());
        std::string line;
        while (std::getline(in, line))
        {
            Request r;
            r.record = JsonTree::Parse(line);
            r.method = r.record.GetMember("method").GetString();
            r.path = r.record.GetMember("path").GetString();
            r.query = ReadPairs(r.record.GetMember("query"));
            r.form = ReadPairs(r.record.GetMember("form"));
            r.authorization = r.record.GetMember("authorization").GetString();
            r.contentType = r.record.GetMember("content_type").GetString();
            r.body = r.record.GetMember("body").GetString();
            requests.push_back(std::move(r));
        }
        return requests;
    }
    /// The requests whose path is `path`.
    std::vector<Request> RequestsTo(std::string const& path) const
    {
        std::vector<Request> found;
        for (auto& r : Requests())
            if (r.path == path)
                found.push_back(std::move(r));
        return found;
    }
    /// The whole request log as text.
    std::string LogText() const { return TrevTest::ReadBytes(LogPath()); }

private:
    std::filesystem::path _folder;
    QProcess _process;
    int _port = 0;
};

/// A callback that keeps its first call's values; Wait gives them (fails the test after 30 s). Further
/// calls are counted.
template <class... T> class Capture
{
public:
    using Values = std::tuple<std::decay_t<T>...>;
    std::function<void(T...)> Callback()
    {
        return [state = _state](T... values) {
            std::lock_guard lock(state->mutex);
            if (state->calls++ == 0)
                state->promise.set_value(Values(values...));
        };
    }
    Values Wait()
    {
        if (_future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        {
            ADD_FAILURE() << "no callback within 30 s";
            return Values{};
        }
        return _future.get();
    }
    bool Arrives(std::chrono::milliseconds within)
    {
        return _future.wait_for(within) == std::future_status::ready;
    }
    int Calls() const
    {
        std::lock_guard lock(_state->mutex);
        return _state->calls;
    }

private:
    struct State
    {
        std::mutex mutex;
        int calls = 0;
        std::promise<Values> promise;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
    std::future<Values> _future = _state->promise.get_future();
};

/// Runs `drain` until `done` holds; false after `limit`.
inline bool PumpUntil(std::function<void()> const& drain, std::function<bool()> const& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain();
    return done();
}

} // namespace OnlineTest
