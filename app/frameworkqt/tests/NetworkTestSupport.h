/*
 * Lets tests use the callback-based network service as if its calls returned values, and runs the
 * child servers they talk to. Each helper shares a promise with its callback and blocks in Await
 * on the matching future. The waiting thread runs no event loop meanwhile, so the callback has to
 * come from another thread or before the service call returns.
 */
#pragma once

#include "QtTestApp.h"

#include "app/frameworkqt/INetworkService.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace NetworkTest
{

/// A child process that prints the port it listens on as its first line and
/// serves until it is killed with the object.
class ServerProcess
{
public:
    // Blocks until the first output line is complete; the loop also ends when 10 s pass without
    // new output or the process dies. Without a line toInt() yields 0, which callers check through
    // Port(). Errors are forwarded to the test's own output, so they cannot mix with the port
    // line.
    ServerProcess(QString const& program, QStringList const& arguments)
    {
        _process.setProgram(program);
        _process.setArguments(arguments);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start();
        if (_process.waitForStarted(10000))
            while (!_process.canReadLine() && _process.waitForReadyRead(10000))
            {
            }
        _port = _process.readLine().trimmed().toInt();
    }
    ~ServerProcess()
    {
        _process.kill();
        _process.waitForFinished(10000);
    }
    int Port() const { return _port; }
    std::string Url(std::string const& path) const
    {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

private:
    QProcess _process;
    int _port = 0;
};

/// The python3 stand-in server of testdata/network.
inline QStringList StandInArguments()
{
    return {QString(TREV_TESTDATA_DIR) + "/network/http_stand_in.py"};
}

struct DataResult
{
    std::string bytes;
    bool ok = false;
};

struct UploadResult
{
    std::string bytes;
    float progress = 0;
    bool ok = false;
    bool finished = false;
};

/// Waits for a promise fed by a callback; fails the test after 30 s.
template <typename T> T Await(std::future<T>& future)
{
    // The empty result has ok == false, which a test expecting a failure would accept; ADD_FAILURE
    // makes such a test fail all the same.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        ADD_FAILURE() << "no callback within 30 s";
        return T{};
    }
    return future.get();
}

inline DataResult Download(INetworkService& service, INetworkService::Request const& request)
{
    // Shared with the callback, so that a call after Await has given up still finds a live
    // promise.
    auto promise = std::make_shared<std::promise<DataResult>>();
    auto future = promise->get_future();
    service.DownloadData(request, [promise](std::vector<unsigned char>& bytes, bool ok) {
        promise->set_value({std::string(bytes.begin(), bytes.end()), ok});
    });
    return Await(future);
}

inline DataResult Download(INetworkService& service, std::string const& url)
{
    INetworkService::Request request;
    request.url = url;
    return Download(service, request);
}

inline bool DownloadToFile(INetworkService& service, std::string const& url, std::string const& path)
{
    auto promise = std::make_shared<std::promise<bool>>();
    auto future = promise->get_future();
    service.DownloadFile(url, path, [promise](std::string const&, bool ok) { promise->set_value(ok); });
    return Await(future);
}

inline UploadResult Upload(INetworkService& service, INetworkService::Request const& request, std::string const& path)
{
    auto promise = std::make_shared<std::promise<UploadResult>>();
    auto future = promise->get_future();
    // The promise takes one value, and a second set_value would throw. The helper thus relies on a
    // single callback, and its progress and done values are the ones returned.
    service.UploadFile(request, path, [promise](std::vector<unsigned char>& bytes, float progress, bool ok, bool done) {
        promise->set_value({std::string(bytes.begin(), bytes.end()), progress, ok, done});
    });
    return Await(future);
}

} // namespace NetworkTest
