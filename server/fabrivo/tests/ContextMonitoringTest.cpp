// What the server tells the main program of the printer's temperatures and fan on its own.

#include "server/fabrivo/Context.h"
#include "server/fabrivo/handlers/Registration.h"

#include "ServerTestSupport.h"
#include "ipc/messages/MonitoringMessages.h"
#include "ipc/messages/PrinterControlMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace TrevSDK::IPC;

TEST(ContextMonitoring, TemperatureAndFanReportsReachTheMainProgramEachValueInItsOwnField)
{
    FabrivoTest::CapturingLogger log{"ContextMonitoringTest"};
    auto ownedChannel = std::make_unique<FabrivoTest::ServerChannel>();
    // Borrowed before the owner is given away, so the test can still look at what was sent.
    FabrivoTest::ServerChannel* const channel = ownedChannel.get();
    auto ownedPrinter = std::make_unique<FabrivoTest::RecordingPrinter>();
    FabrivoTest::RecordingPrinter* const printer = ownedPrinter.get();
    std::unique_ptr<ICommunicationChannel> base(ownedChannel.release());
    Fabrivo::Server::PrinterSetup setup;
    setup.printer = std::move(ownedPrinter);
    auto context = std::make_unique<Fabrivo::Server::Context>(base, "/opt/fabrivo/bin/Fabrivo", log.Get(),
                                                              std::move(setup));
    Fabrivo::Server::RegisterMessageHandlers(*context);
    // Drops whatever construction and registration sent, so the list of names below holds the two
    // reports alone.
    channel->ClearSent();

    // The six readings all differ, so a value put into another field shows up. Their fractions (.5
    // and .25) are exact in binary, which lets the float readings be compared with double literals
    // by EXPECT_EQ.
    Fabrivo::Printer::Temperatures reported;
    // bed current and target, nozzle 1 current and target, nozzle 2 current and target
    reported.values = {55.5f, 60, 199.5f, 210, 20.25f, 0};
    printer->ReportTemperatures(reported);
    // 42.5 is exact in binary as well, and no temperature has this value.
    printer->ReportFanSpeed(42.5f);

    // Compares the complete list, so a missing, doubled or additional message fails as well as a
    // wrong order.
    EXPECT_EQ(channel->SentNames(),
              (std::vector<std::string>{"DuzedIzirovora.Monitoring.Temperature.Response",
                                        "Printer.FanSpeed.Update"}));
    auto const temperatures = channel->Sent<Message_Monitoring_Temperature_Response>();
    // ASSERT rather than EXPECT, because the lines below index the first element.
    ASSERT_EQ(temperatures.size(), 1u);
    EXPECT_EQ(temperatures[0]->temperatureBed, 55.5);
    EXPECT_EQ(temperatures[0]->temperatureBedTarget, 60);
    EXPECT_EQ(temperatures[0]->temperatureNozzle1, 199.5);
    EXPECT_EQ(temperatures[0]->temperatureNozzle1Target, 210);
    EXPECT_EQ(temperatures[0]->temperatureNozzle2, 20.25);
    EXPECT_EQ(temperatures[0]->temperatureNozzle2Target, 0);
    auto const fans = channel->Sent<Message_FanSpeed_Update>();
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0]->fanSpeed, 42.5);
}

} // namespace
