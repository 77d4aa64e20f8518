#pragma once
// What the printer tests share: the Qt application (offscreen), a logger that keeps its lines, a UI queue
// drained by the test thread, a channel that records what is sent as JSON and delivers JSON texts to the
// registered handlers, and a scratch folder.

#include "app/framework/UIUpdateQueue.h"
#include "common/logging/ILogger.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/MessageFactory.h"
#include "ipc/MessageSerializer.h"
#include "testsupport/QtTestApplication.h"
#include "testsupport/RecordingLogger.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PrinterTest
{

inline QGuiApplication& App()
{
    return TrevTest::OffscreenQtTestApplication("TrevBuilder.Printer.Tests");
}

using Logger = TrevTest::RecordingLogger;

/// The program's UI queue, with the test thread as its UI thread.
class UIQueue
{
public:
    UIQueue() : _manager(CreateUIUpdateManager([] {})), _queue(dynamic_cast<IUIUpdateQueue&>(*_manager)) {}
    IUIUpdateQueue& Get() { return _queue; }
    void Drain() { _manager->ProcessMessages(); }

private:
    std::unique_ptr<IUIUpdateManager> _manager;
    IUIUpdateQueue& _queue;
};

/// Records every sent message as its JSON text; Deliver runs a received JSON text through the factory and
/// the handler registered under its name, as the receive thread does.
class RecordingChannel final : public TrevSDK::IPC::ICommunicationChannel
{
public:
    void Start() override {}
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override
    {
        sent.push_back(TrevSDK::IPC::MessageSerializer().ToJson(*message));
        names.push_back(message->GetName());
        message.reset();
    }
    void _AddMessageHandler(std::string name,
                            std::unique_ptr<TrevSDK::IPC::IMessageHandler>& handler) override
    {
        _handlers[name] = std::move(handler);
    }
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return _factory; }

    /// Delivers `json` ({"message":{"name":…,"parameters":{…}}}); false when it has no handler.
    bool Deliver(std::string const& json)
    {
        std::unique_ptr<TrevSDK::IPC::IMessage> message =
            TrevSDK::IPC::MessageSerializer().FromJson(json, _factory);
        if (!message)
            return false;
        auto const found = _handlers.find(message->GetName());
        if (found == _handlers.end())
            return false;
        // On a thread of its own, as the receive thread would: work for the UI thread is posted.
        std::thread([&] {
            found->second->AttachMessage(message);
            found->second->Execute();
        }).join();
        return true;
    }
    bool HasHandler(std::string const& name) const { return _handlers.count(name) != 0; }
    void Clear()
    {
        sent.clear();
        names.clear();
    }

    std::vector<std::string> sent;  ///< the JSON text of each sent message, in order
    std::vector<std::string> names; ///< the name of each sent message

private:
    TrevSDK::IPC::MessageFactory _factory;
    std::map<std::string, std::unique_ptr<TrevSDK::IPC::IMessageHandler>> _handlers;
};

/// A JSON message text.
inline std::string Json(std::string const& name, std::string const& parameters = "")
{
    if (parameters.empty())
        return "{\"message\":{\"name\":\"" + name + "\"}}";
    return "{\"message\":{\"name\":\"" + name + "\",\"parameters\":" + parameters + "}}";
}

/// A fresh folder of the running test inside the binary's scratch folder.
inline std::filesystem::path ScratchFolder()
{
    char const* scratch = std::getenv("TEST_TMPDIR");
    std::filesystem::path folder = scratch != nullptr && *scratch != '\0' ? scratch : "/tmp";
    if (auto const* info = ::testing::UnitTest::GetInstance()->current_test_info())
        folder /= std::string(info->test_suite_name()) + "." + info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string Python3()
{
    return TrevTestPython3();
}

} // namespace PrinterTest
