// The accessors of the catalogue messages: clamped enumerations, child records, the printer list map,
// defaults a receiver keeps, and the key order of the texts.

#include "IpcTestSupport.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;

namespace
{
struct StateRow
{
    char const* what;
    int stored;
    Message_PrinterState::EFinalState state;
    char const* stateName;
};

class PrinterStateRows : public testing::TestWithParam<StateRow>
{
};

std::string PrinterListText(std::string const& records)
{
    return R"({"message":{"name":"DuzedIzirovora.PrinterList.Response","parameters":{"printer_data":[)" + records +
           "]}}}";
}
} // namespace

TEST_P(PrinterStateRows, ReadFromTheWireGiveTheirStateAndName)
{
    auto const back = ReadBack<Message_PrinterState>(
        R"({"message":{"name":"Printer.State.Response","parameters":{"state":)" + std::to_string(GetParam().stored) +
        "}}}");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetState(), GetParam().state);
    EXPECT_EQ(Message_PrinterState::GetPrinterStateName(back->GetState()), GetParam().stateName);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PrinterStateRows,
                         testing::Values(StateRow{"zero", 0, Message_PrinterState::EInvalid, "invalid"},
                                         StateRow{"one", 1, Message_PrinterState::EDisconnected, "disconnected"},
                                         StateRow{"two", 2, Message_PrinterState::EIdle, "idle"},
                                         StateRow{"three", 3, Message_PrinterState::EGenerating, "generating"},
                                         StateRow{"four", 4, Message_PrinterState::EPrinting, "printing"},
                                         StateRow{"five", 5, Message_PrinterState::EPaused, "paused"},
                                         StateRow{"seven", 7, Message_PrinterState::EInvalid, "invalid"},
                                         StateRow{"negative", -1, Message_PrinterState::EInvalid, "invalid"}),
                         TrevTest::RowName());

TEST(Catalogue, SettingAStateOutsideZeroToFiveKeepsThePreviousOne)
{
    Message_PrinterState message;
    message.SetState(Message_PrinterState::EPrinting);
    message.SetState(static_cast<Message_PrinterState::EFinalState>(6));
    EXPECT_EQ(message.GetState(), Message_PrinterState::EPrinting);
    message.SetState(static_cast<Message_PrinterState::EFinalState>(-1));
    EXPECT_EQ(message.GetState(), Message_PrinterState::EPrinting);
    message.SetState(Message_PrinterState::EInvalid);
    EXPECT_EQ(message.state, 0);
}

TEST(Catalogue, TemperaturesTakeTheirConstructorOrderAndWriteTheirKeysInByteOrder)
{
    Message_Monitoring_Temperature_Response const message(60, 210, 205, 65, 215, 200);
    EXPECT_EQ(MessageSerializer().ToJson(message),
              R"({"message":{"name":"DuzedIzirovora.Monitoring.Temperature.Response","parameters":{)"
              R"("temperature_bed":60,"temperature_bed_target":65,"temperature_nozzle_1":210,)"
              R"("temperature_nozzle_1_target":215,"temperature_nozzle_2":205,"temperature_nozzle_2_target":200}}})");
}

TEST(Catalogue, CalibrationPointsCrossTheWireInOrderAfterThoseHeld)
{
    Message_CalibrationSettingsList_Response message;
    message.SetCalibrationSettings({{1, 2}});
    message.SetCalibrationSettings({{3.5, -4}, {5, 6.25}}); // appended after the first
    std::string const text = MessageSerializer().ToJson(message);
    EXPECT_NE(text.find(R"("calibration_settings":[{"x":1,"y":2},{"x":3.5,"y":-4},{"x":5,"y":6.25}])"),
              std::string::npos)
        << text;
    auto const back = RoundTrip(message);
    ASSERT_NE(back, nullptr);
    auto const points = back->GetCalibrationSettings();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 3.5);
    EXPECT_EQ(points[1].y, -4);
    EXPECT_EQ(points[2].y, 6.25);
}

TEST(Catalogue, JobTypeAndPrintModeOutsideTheirRangesReadAsTheirOverflowValues)
{
    BP_Message_JobStart start;
    start.SetJobType(static_cast<BP_Message_JobStart::EJobType>(5));
    EXPECT_EQ(start.jobType, -1);
    EXPECT_EQ(start.GetJobType(), 4);
    start.SetJobType(BP_Message_JobStart::EPrintFile);
    EXPECT_EQ(start.GetJobType(), BP_Message_JobStart::EPrintFile);
    start.SetPrintMode(static_cast<BP_Message_JobStart::EPrintMode>(9));
    EXPECT_EQ(start.printMode, 9); // stored as it is
    EXPECT_EQ(start.GetPrintMode(), 6);
    start.SetPrintMode(static_cast<BP_Message_JobStart::EPrintMode>(5));
    EXPECT_EQ(start.GetPrintMode(), 5);
}

TEST(Catalogue, AJobStartCarriesCopiesOfItsSelectedProfiles)
{
    BP_Message_JobStart start;
    BP_Message_JobStart::SelectedParameter profile;
    profile.name = "Fabrivo.ProfileSlice";
    profile.selectedValue = "Fine";
    start.AddParameter(profile);
    profile.name = "Fabrivo.ProfileMaterial";
    profile.selectedValue = "PLA";
    start.AddParameter(profile);
    profile.selectedValue = "changed later";
    auto const back = RoundTrip(start);
    ASSERT_NE(back, nullptr);
    auto const parameters = back->GetParameters();
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].get().name, "Fabrivo.ProfileSlice");
    EXPECT_EQ(parameters[0].get().selectedValue, "Fine");
    EXPECT_EQ(parameters[1].get().selectedValue, "PLA");
}

TEST(Catalogue, AJobStatusKeepsItsUnknownTimesAndRefusesStatusesPastThree)
{
    auto const back = ReadBack<BP_Message_JobStatus>(
        R"({"message":{"name":"Job.Status","parameters":{"job_id":7,"status":1,"progress":12.5}}})");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->jobId, 7);
    EXPECT_EQ(back->progress, 12.5);
    EXPECT_EQ(back->estimated, -1);
    EXPECT_EQ(back->remaining, -1);
    EXPECT_EQ(back->filament, -1);

    // A status past three is neither stored nor read silently: each time a line on standard output.
    testing::internal::CaptureStdout();
    back->SetStatus(static_cast<BP_Message_JobStatus::EStatus>(4));
    EXPECT_EQ(back->GetStatus(), BP_Message_JobStatus::ERunning);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Job.Status: 4 is not a job status; not set\n");
    back->SetStatus(BP_Message_JobStatus::ECompletedSuccessfully);
    EXPECT_EQ(back->GetStatus(), BP_Message_JobStatus::ECompletedSuccessfully);

    auto const unknown = ReadBack<BP_Message_JobStatus>(
        R"({"message":{"name":"Job.Status","parameters":{"job_id":7,"status":9}}})");
    ASSERT_NE(unknown, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(static_cast<int>(unknown->GetStatus()), 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Job.Status: 9 is not a job status\n");
}

TEST(Catalogue, ParametersAreFoundByTheirExactName)
{
    BP_Message_GetParametersResponse response;
    BP_Message_GetParametersResponse::Parameter parameter;
    parameter.name = "Fabrivo.ProfileSlice";
    parameter.options = {"Fine", "Draft"};
    response.AddParameter(parameter);
    parameter.name = "Fabrivo.ProfileSupport";
    parameter.options = {"None"};
    response.AddParameter(parameter);
    auto const back = RoundTrip(response);
    ASSERT_NE(back, nullptr);
    auto const parameters = back->GetParameters();
    ASSERT_EQ(parameters.size(), 2u);
    auto const found = FindParameter(parameters, "Fabrivo.ProfileSlice");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->options, (std::vector<std::string>{"Fine", "Draft"}));
    EXPECT_FALSE(FindParameter(parameters, "fabrivo.profileslice").has_value());
    EXPECT_FALSE(FindParameter(parameters, "Fabrivo.ProfileStrategy").has_value());
}

TEST(Catalogue, APrinterListGoesOutInNameOrderWithOnlyKnownFirmware)
{
    using Response = BP_Message_GetPrinterListResponse;
    Response::PrinterSettings b;
    b.machineId = 632;
    b.baudRate = 250000;
    b.SetFirmware(static_cast<Response::EFirmware>(3));
    EXPECT_EQ(b.GetFirmware(), Response::EFirmwareOther);
    Response::PrinterSettings a;
    a.SetFirmware(Response::EFirmwareRepetier);
    a.xUpper = 200;
    a.zUpper = 180;
    Response response;
    response.SetPrinterList({{"B", b}, {"A", a}});
    std::string const text = MessageSerializer().ToJson(response);
    EXPECT_LT(text.find(R"("name":"A")"), text.find(R"("name":"B")")) << text;

    auto const back = RoundTrip(response);
    ASSERT_NE(back, nullptr);
    auto const printers = back->GetPrinterList();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers.at("A").GetFirmware(), Response::EFirmwareRepetier);
    EXPECT_EQ(printers.at("A").xUpper, 200);
    EXPECT_EQ(printers.at("A").zUpper, 180);
    EXPECT_EQ(printers.at("B").GetFirmware(), Response::EFirmwareOther);
    EXPECT_EQ(printers.at("B").machineId, 632);
    EXPECT_EQ(printers.at("B").baudRate, 250000);
    EXPECT_TRUE(printers.at("B").nozzleCalibration);
}

TEST(Catalogue, APrinterNamedTwiceInTheListKeepsItsLaterRecord)
{
    auto const back = ReadBack<BP_Message_GetPrinterListResponse>(
        PrinterListText(R"({"name":"X","noz":1,"fw":1},{"name":"X","noz":2,"fw":7,"cn":false})"));
    ASSERT_NE(back, nullptr);
    auto const printers = back->GetPrinterList();
    ASSERT_EQ(printers.size(), 1u);
    auto const& printer = printers.at("X");
    EXPECT_EQ(printer.numberOfNozzles, 2);
    EXPECT_EQ(printer.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareOther);
    EXPECT_FALSE(printer.nozzleCalibration);
    EXPECT_TRUE(printer.platformCalibration); // missing: the record's default
}

TEST(Catalogue, PrinterRecordsAndUpdatesDefaultToZeroExceptTheCalibrationFlags)
{
    auto const back = ReadBack<BP_Message_GetPrinterListResponse>(PrinterListText(R"({"name":"bare"})"));
    ASSERT_NE(back, nullptr);
    auto const printers = back->GetPrinterList();
    ASSERT_EQ(printers.count("bare"), 1u);
    auto const& printer = printers.at("bare");
    EXPECT_TRUE(printer.nozzleCalibration);
    EXPECT_TRUE(printer.platformCalibration);
    EXPECT_EQ(printer.machineId, 0);
    EXPECT_EQ(printer.baudRate, 0);
    EXPECT_FALSE(printer.directCommunication);
    EXPECT_EQ(printer.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareOther);

    auto const remove = ReadBack<BP_Message_UpdatePrinterList>(
        R"({"message":{"name":"DuzedIzirovora.Update.PrinterList","parameters":{"name":"old","rem":true}}})");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->rem);
    EXPECT_EQ(remove->name, "old");
    EXPECT_FALSE(remove->cn);
    EXPECT_FALSE(remove->cp);
    EXPECT_EQ(remove->mid, 0);
    EXPECT_EQ(remove->br, 0);
    EXPECT_FALSE(remove->dc);
    EXPECT_EQ(remove->GetFirmware(), BP_Message_UpdatePrinterList::EFirmware::EFirmwareOther);
    remove->SetFirmware(BP_Message_UpdatePrinterList::EFirmware::EFirmwareMarlin);
    EXPECT_EQ(remove->fw, 1);
    remove->fw = 9;
    EXPECT_EQ(remove->GetFirmware(), BP_Message_UpdatePrinterList::EFirmware::EFirmwareOther);
}
