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

TEST(Catalogue, StoredJobTypesAndPrintModesReadBackWithinTheirRangesOnly)
{
    struct Row
    {
        int stored;
        int jobType;   // what GetJobType gives
        int printMode; // what GetPrintMode gives
    };
    for (Row const row :
         {Row{0, 0, 0}, Row{3, 3, 3}, Row{4, 4, 4}, Row{5, 4, 5}, Row{6, 4, 6}, Row{-1, 4, 6}})
    {
        BP_Message_JobStart start;
        start.jobType = row.stored;
        start.printMode = row.stored;
        EXPECT_EQ(start.GetJobType(), row.jobType) << row.stored;
        EXPECT_EQ(start.GetPrintMode(), row.printMode) << row.stored;
        // Setting stores 0 to 3 as they are and anything else as -1, which goes out on the wire.
        start.SetJobType(static_cast<BP_Message_JobStart::EJobType>(row.stored));
        EXPECT_EQ(start.jobType, row.stored >= 0 && row.stored <= 3 ? row.stored : -1) << row.stored;
    }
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
    back->SetStatus(
        static_cast<BP_Message_JobStatus::EStatus>(0)); // 0 is a status, if one the server never sends
    EXPECT_EQ(back->status, 0);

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

TEST(Catalogue, APrinterRecordReadsEveryKeyIntoItsOwnSetting)
{
    auto const back = ReadBack<BP_Message_GetPrinterListResponse>(
        PrinterListText(R"({"name":"P","mid":632,"noz":2,"swn":true,"ihp":true,"fw":2,"br":115200,"dc":true,)"
                        R"("cn":false,"cp":false,"lbx":-1,"hbx":201,"lby":-2,"hby":202,"lbz":-3,"hbz":203},)"
                        R"({"name":"Q","swn":false,"ihp":true,"dc":true,"cp":false})"));
    ASSERT_NE(back, nullptr);
    auto const printers = back->GetPrinterList();
    ASSERT_EQ(printers.count("P"), 1u);
    ASSERT_EQ(printers.count("Q"), 1u);
    EXPECT_FALSE(printers.at("Q").switchedNozzles);
    EXPECT_TRUE(printers.at("Q").invertedHome);
    EXPECT_TRUE(printers.at("Q").nozzleCalibration);
    EXPECT_FALSE(printers.at("Q").platformCalibration);
    EXPECT_TRUE(printers.at("Q").directCommunication);
    auto const& printer = printers.at("P");
    EXPECT_EQ(printer.machineId, 632);
    EXPECT_EQ(printer.numberOfNozzles, 2);
    EXPECT_TRUE(printer.switchedNozzles);
    EXPECT_TRUE(printer.invertedHome);
    EXPECT_EQ(printer.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareRepetier);
    EXPECT_EQ(printer.baudRate, 115200);
    EXPECT_TRUE(printer.directCommunication);
    EXPECT_FALSE(printer.nozzleCalibration);
    EXPECT_FALSE(printer.platformCalibration);
    EXPECT_EQ((std::vector<double>{printer.xLower, printer.xUpper, printer.yLower, printer.yUpper,
                                   printer.zLower, printer.zUpper}),
              (std::vector<double>{-1, 201, -2, 202, -3, 203}));
}

TEST(Catalogue, APrinterUpdateSendsOnlyKnownFirmware)
{
    BP_Message_UpdatePrinterList update;
    update.SetFirmware(BP_Message_GetPrinterListResponse::EFirmwareMarlin);
    EXPECT_EQ(update.fw, 1);
    update.SetFirmware(static_cast<BP_Message_UpdatePrinterList::EFirmware>(3));
    EXPECT_EQ(update.fw, 0); // what goes out as "fw"
    EXPECT_EQ(update.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareOther);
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

namespace
{
/// One message of the catalogue on the wire: its class's fresh text, and a text with a value in every key
/// that must come back unchanged through the class the factory makes for the name. The values tell the
/// kinds apart: an integer written as a real would read 1.23457e+06, a real read as an integer would
/// drop 2.5, a boolean anything but true would drop it.
struct WireRow
{
    char const* what;
    std::unique_ptr<IMessage> (*make)();
    std::string fresh;
    std::string filled; // empty: the message has no parameters
};

void PrintTo(WireRow const& row, std::ostream* out)
{
    *out << row.what;
}

class CatalogueWire : public testing::TestWithParam<WireRow>
{
};

template <typename M> std::unique_ptr<IMessage> Make()
{
    return std::make_unique<M>();
}

std::string Text(std::string const& name, std::string const& parameters = "")
{
    return R"({"message":{"name":")" + name + "\"" +
           (parameters.empty() ? "" : ",\"parameters\":{" + parameters + "}") + "}}";
}

std::string const PrinterKeysFresh =
    R"("br":0,"cn":false,"cp":false,"dc":false,"fw":0,"hbx":0,"hby":0,"hbz":0,)"
    R"("ihp":false,"lbx":0,"lby":0,"lbz":0,"mid":0,"name":"",)";
std::string const PrinterKeysFilled =
    R"("br":250000,"cn":true,"cp":true,"dc":true,"fw":2,"hbx":200.5,"hby":-2.5,"hbz":180.25,"ihp":true,)"
    R"("lbx":-0.5,"lby":1.5,"lbz":0.125,"mid":1234567,"name":"Printer \u0001","noz":2,)";
} // namespace

TEST_P(CatalogueWire, FreshMessagesAndFilledTextsHaveTheirNamesKeysKindsAndDefaults)
{
    std::unique_ptr<IMessage> const fresh = GetParam().make();
    EXPECT_EQ(MessageSerializer().ToJson(*fresh), GetParam().fresh);
    std::string const filled = GetParam().filled.empty() ? GetParam().fresh : GetParam().filled;
    std::unique_ptr<IMessage> const read = MessageSerializer().FromJson(filled, CatalogueFactory());
    ASSERT_NE(read, nullptr) << filled;
    EXPECT_EQ(read->GetName(), fresh->GetName());
    EXPECT_EQ(MessageSerializer().ToJson(*read), filled);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogueWire,
    testing::Values(
        // Connection and state.
        WireRow{"PortsRequest", Make<Message_PrinterPorts_Request>, Text("Printer.Ports.Request"), ""},
        WireRow{"PortsResponse", Make<Message_PrinterPorts_Response>,
                Text("Printer.Ports.Response", R"("ports":[])"),
                Text("Printer.Ports.Response", R"("ports":["/dev/ttyACM0","/dev/ttyUSB1"])")},
        WireRow{"ConnectionRequest", Make<Message_PrinterConnection_Request>,
                Text("Printer.Connection.Request", R"("connect":false,"port":"","selected_printer":"")"),
                Text("Printer.Connection.Request",
                     R"("connect":true,"port":"/dev/ttyACM0","selected_printer":"P1")")},
        WireRow{"ConnectionResponse", Make<Message_PrinterConnection_Response>,
                Text("Printer.Connection.Response", R"("connected":false,"error":"","success":false)"),
                Text("Printer.Connection.Response", R"("connected":true,"error":"busy","success":true)")},
        WireRow{"State", Make<Message_PrinterState>, Text("Printer.State.Response", R"("state":0)"),
                Text("Printer.State.Response", R"("state":1234567)")},
        // Manual control.
        WireRow{"ManualCommand", Make<Message_ManualCommand>,
                Text("Printer.Execute.ManualCommand", R"("gcode":"")"),
                Text("Printer.Execute.ManualCommand", R"("gcode":"G28 X")")},
        WireRow{
            "HeadMove", Make<Message_PrinterHeadUpdatePosition_Request>,
            Text("PrinterHead.Position.Update.Request",
                 R"("printerhead_x_distance":0,"printerhead_y_distance":0,"printerhead_z_distance":0)"),
            Text(
                "PrinterHead.Position.Update.Request",
                R"("printerhead_x_distance":2.5,"printerhead_y_distance":-0.5,"printerhead_z_distance":10.25)")},
        WireRow{"HeadHome", Make<Message_PrinterHeadToHome_Request>,
                Text("PrinterHead.Position.Home.Request",
                     R"("printerhead_axis_x":false,"printerhead_axis_y":false,"printerhead_axis_z":false)"),
                Text("PrinterHead.Position.Home.Request",
                     R"("printerhead_axis_x":true,"printerhead_axis_y":true,"printerhead_axis_z":true)")},
        WireRow{"NozzleMove", Make<Message_NozzleUpdatePosition_Request>,
                Text("Nozzle.Update.Position.Request",
                     R"("nozzle_distance":0,"nozzle_index":0,"nozzle_speed":0)"),
                Text("Nozzle.Update.Position.Request",
                     R"("nozzle_distance":-5.5,"nozzle_index":1234567,"nozzle_speed":2.5)")},
        WireRow{"NozzleTarget", Make<Message_NozzleUpdateTargetTemperature_Request>,
                Text("Nozzle.TargetTemperature.Update.Request", R"("nozzle_index":0,"target_temperature":0)"),
                Text("Nozzle.TargetTemperature.Update.Request",
                     R"("nozzle_index":1234567,"target_temperature":1234568)")},
        WireRow{"BedTarget", Make<Message_PlatformBedUpdateTargetTemperature_Request>,
                Text("PlatformBed.TargetTemperature.Update.Request", R"("target_temperature":0)"),
                Text("PlatformBed.TargetTemperature.Update.Request", R"("target_temperature":1234567)")},
        WireRow{"SetFanSpeed", Make<Message_SetFanSpeed_Request>,
                Text("Printer.SetFanSpeed.Request", R"("fan_speed":0)"),
                Text("Printer.SetFanSpeed.Request", R"("fan_speed":127.5)")},
        WireRow{"FanSpeedUpdate", Make<Message_FanSpeed_Update>,
                Text("Printer.FanSpeed.Update", R"("fan_speed":0)"),
                Text("Printer.FanSpeed.Update", R"("fan_speed":0.5)")},
        // Monitoring and the communication log.
        WireRow{"MonitoringRequest", Make<Message_Monitoring_Request>,
                Text("DuzedIzirovora.Monitoring.Request", R"("start":false)"),
                Text("DuzedIzirovora.Monitoring.Request", R"("start":true)")},
        WireRow{
            "Temperatures", Make<Message_Monitoring_Temperature_Response>,
            Text(
                "DuzedIzirovora.Monitoring.Temperature.Response",
                R"("temperature_bed":0,"temperature_bed_target":0,"temperature_nozzle_1":0,)"
                R"("temperature_nozzle_1_target":0,"temperature_nozzle_2":0,"temperature_nozzle_2_target":0)"),
            Text(
                "DuzedIzirovora.Monitoring.Temperature.Response",
                R"("temperature_bed":60.5,"temperature_bed_target":65.5,"temperature_nozzle_1":210.5,)"
                R"("temperature_nozzle_1_target":215.5,"temperature_nozzle_2":20.5,"temperature_nozzle_2_target":0.5)")},
        WireRow{"LogListening", Make<Message_CommunicationLogListeningUpdate>,
                Text("CommunicationLog.ListeningUpdate", R"("start_listening":false)"),
                Text("CommunicationLog.ListeningUpdate", R"("start_listening":true)")},
        WireRow{"LogUpdate", Make<Message_CommunicationLogPath>,
                Text("CommunicationLog.Update", R"("message":"")"),
                Text("CommunicationLog.Update", R"("message":"/tmp/log.txt")")},
        // Calibration.
        WireRow{"CalibrationRequest", Make<Message_CalibrationSettingsList_Request>,
                Text("Calibration.SettingsList.Request", R"("printer":"")"),
                Text("Calibration.SettingsList.Request", R"("printer":"P1")")},
        WireRow{"CalibrationResponse", Make<Message_CalibrationSettingsList_Response>,
                Text("Calibration.SettingsList.Response", R"("calibration_settings":[],"gcode":"")"),
                Text("Calibration.SettingsList.Response",
                     R"("calibration_settings":[{"x":2.5,"y":-1.5},{"x":0,"y":0}],"gcode":"cal.gcode")")},
        WireRow{"CalibrationAdjust", Make<Message_CalibrationAdjustHeaderPosition_Request>,
                Text("Calibration.HeaderPosition.Adjust.Request", R"("index":0,"printer_name":"")"),
                Text("Calibration.HeaderPosition.Adjust.Request", R"("index":1234567,"printer_name":"P1")")},
        WireRow{"CalibrationFinish", Make<Message_CalibrationFinishCalibration_Request>,
                Text("Calibration.FinishCalibration.Request", R"("printer_name":"","x_index":0,"y_index":0)"),
                Text("Calibration.FinishCalibration.Request",
                     R"("printer_name":"P1","x_index":1234567,"y_index":-1234567)")},
        // System.
        WireRow{"ConfigureRequest", Make<BP_Message_SystemConfigureRequest>,
                Text("System.Configure.Request", R"("log_file_path":"","oem_data_path":"")"),
                Text("System.Configure.Request", R"("log_file_path":"/tmp/l","oem_data_path":"/data/OEM")")},
        WireRow{"ConfigureResponse", Make<BP_Message_SystemConfigureResponse>,
                Text("System.Configure.Response"), ""},
        WireRow{"StopClientRequest", Make<BP_Message_System_StopClientRequest>,
                Text("System.StopClient.Request"), ""},
        WireRow{"StopClientResponse", Make<BP_Message_System_StopClientResponse>,
                Text("System.StopClient.Response"), ""},
        WireRow{"EditorStopClientRequest", Make<Message_System_StopClientRequest>,
                Text("System.StopClient.Request"), ""},
        WireRow{"EditorStopClientResponse", Make<Message_System_StopClientResponse>,
                Text("System.StopClient.Response"), ""},
        WireRow{"ClientStopped", Make<Message_System_ClientStoppedRequest>,
                Text("System.ClientStopped.Request"), ""},
        // Jobs.
        WireRow{
            "JobStart", Make<BP_Message_JobStart>,
            Text("DuzedIzirovora.Job.Start",
                 R"("gcode_file":"","job_id":0,"job_name":"","job_type":0,"output_file":"","parameters":[],)"
                 R"("print_mode":0,"qrx_input_file":"","selected_materials":[],"selected_printer":"")"),
            Text(
                "DuzedIzirovora.Job.Start",
                R"("gcode_file":"a.gcode","job_id":1234567,"job_name":"J","job_type":1234568,)"
                R"("output_file":"a.qrx","parameters":[{"name":"Fabrivo.ProfileSlice","selected_value":"Fine"},)"
                R"({"name":"","selected_value":""}],"print_mode":1234569,"qrx_input_file":"in.qrx",)"
                R"("selected_materials":["PLA","ABS"],"selected_printer":"P1")")},
        WireRow{"JobCancel", Make<BP_Message_JobCancel>, Text("DuzedIzirovora.Job.Cancel"), ""},
        WireRow{"JobPause", Make<BP_Message_JobPause>, Text("DuzedIzirovora.Job.Pause"), ""},
        WireRow{"JobResume", Make<BP_Message_JobResume>, Text("DuzedIzirovora.Job.Resume"), ""},
        WireRow{"EmergencyStop", Make<BP_Message_EmergencyStop>, Text("DuzedIzirovora.EmergencyStop"), ""},
        WireRow{"JobStatus", Make<BP_Message_JobStatus>,
                Text("Job.Status",
                     R"("error_message":"","estimated":-1,"filament":-1,"job_id":0,"message":"",)"
                     R"("name":"","progress":0,"remaining":-1,"status":0)"),
                Text("Job.Status",
                     R"("error_message":"e","estimated":2.5,"filament":3.5,"job_id":1234567,)"
                     R"("message":"m","name":"n","progress":12.5,"remaining":4.5,"status":1234568)")},
        // Build-processor information and the printer list.
        WireRow{"ParametersRequest", Make<BP_Message_GetParametersRequest>,
                Text("DuzedIzirovora.GetParameters.Request", R"("duzedizirovora_profile":"")"),
                Text("DuzedIzirovora.GetParameters.Request", R"("duzedizirovora_profile":"/p/a.bpprof")")},
        WireRow{"ParametersResponse", Make<BP_Message_GetParametersResponse>,
                Text("DuzedIzirovora.GetParameters.Response", R"("parameters":[])"),
                Text("DuzedIzirovora.GetParameters.Response",
                     R"("parameters":[{"name":"Fabrivo.ProfileMaterial","options":["PLA","ABS"]},)"
                     R"({"name":"","options":[]}])")},
        WireRow{"PrinterInfoRequest", Make<BP_Message_GetPrinterInfoRequest>,
                Text("DuzedIzirovora.PrinterInfo.Request"), ""},
        WireRow{
            "PrinterInfoResponse", Make<BP_Message_GetPrinterInfoResponse>,
            Text("DuzedIzirovora.PrinterInfo.Response", R"("name":"","version_major":0,"version_minor":0)"),
            Text("DuzedIzirovora.PrinterInfo.Response",
                 R"("name":"Fabrivo","version_major":1234567,"version_minor":1234568)")},
        WireRow{"PrinterListRequest", Make<BP_Message_GetPrinterListRequest>,
                Text("DuzedIzirovora.PrinterList.Request"), ""},
        WireRow{"PrinterListResponse", Make<BP_Message_GetPrinterListResponse>,
                Text("DuzedIzirovora.PrinterList.Response", R"("printer_data":[])"),
                Text("DuzedIzirovora.PrinterList.Response", "\"printer_data\":[{" + PrinterKeysFilled +
                                                                R"("swn":true},{)" + PrinterKeysFresh +
                                                                R"("noz":0,"swn":false}])")},
        WireRow{"UpdatePrinterList", Make<BP_Message_UpdatePrinterList>,
                Text("DuzedIzirovora.Update.PrinterList",
                     PrinterKeysFresh + R"("noz":0,"rem":false,"swn":false)"),
                Text("DuzedIzirovora.Update.PrinterList", PrinterKeysFilled + R"("rem":true,"swn":true)")},
        // The profile editor.
        WireRow{"ShowWindow", Make<Message_ShowWindow_Request>, Text("Quillmark.ShowWindow"), ""},
        WireRow{"PrinterChanged", Make<MessageHandler_PrinterChanged>,
                Text("Quillmark.PrinterChanged", R"("printer":"")"),
                Text("Quillmark.PrinterChanged", R"("printer":"P1")")},
        WireRow{"ProfileUpdated", Make<Message_ProfileUpdated_Request>,
                Text("Quillmark.ProfileUpdated", R"("path":"")"),
                Text("Quillmark.ProfileUpdated", R"("path":"/p/profiles.db")")}),
    TrevTest::RowName());

TEST(Catalogue, AFreshPrinterRecordHasBothCalibrationFlagsSet)
{
    // The printer list's records differ from an update's only here: "cn" and "cp" start true.
    auto const back = ReadBack<BP_Message_GetPrinterListResponse>(PrinterListText("{}"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(MessageSerializer().ToJson(*back),
              PrinterListText(
                  R"({"br":0,"cn":true,"cp":true,"dc":false,"fw":0,"hbx":0,"hby":0,"hbz":0,"ihp":false,)"
                  R"("lbx":0,"lby":0,"lbz":0,"mid":0,"name":"","noz":0,"swn":false})"));
}
