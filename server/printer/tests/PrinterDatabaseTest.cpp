/*
 * Drives the printer database through real files in scratch folders and checks what is saved, what
 * is read back and which state events are raised. Files are written either by the database itself
 * or, for damaged and odd input, from XML text held in the tests; shell tools turn the saved
 * UTF-16 into UTF-8 for comparison. The built-in printer models serve as known records, copied and
 * altered where a test needs a difference. Loading a file prints a dump to standard output, so
 * those calls run between the start and the end of a stdout capture. The last test covers the
 * conversion between numbers and text on its own.
 */
#include "FakePrinter.h"

#include "server/printer/PrinterDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using namespace Fabrivo::Printer;

namespace
{
// Returns the command's whole standard output, or an empty string when the pipe cannot be opened.
// The exit status is not passed on, so a command that fails shows up only as text that differs
// from what the caller expects.
std::string Shell(std::string const& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n = 0;
    // With an item size of 1, fread returns a byte count, and append takes that count, so zero
    // bytes in the output are kept and a short last block adds no stale buffer content.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Returns the path so that the call can stand directly inside Load(...). An existing file of that
// name is overwritten, which lets a loop use one name for all its cases.
std::string Write(std::string const& dir, std::string const& name, std::string const& content)
{
    std::string const path = dir + "/" + name;
    // The stream is a temporary, destroyed at the end of this statement; the content is therefore
    // flushed and closed before the caller opens the path.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The exact text the writer must produce for this model, after the byte order mark is cut off and
// the UTF-16 is turned into UTF-8. It has no blanks or line breaks between elements, so a change
// in element order, number format or spacing breaks the comparison. The declaration still says
// UTF-16, because converting the bytes does not alter the text.
std::string const kDualExtruder =
    "<?xml version=\"1.0\" encoding=\"UTF-16\" ?><PrinterSettings><Printer name=\"Nordax dual extruder\">"
    "<Communication><BaudRate>115200</BaudRate><DirectCommunication>True</DirectCommunication>"
    "<Firmware>Repetier</Firmware></Communication><Nozzles>2</Nozzles><SwitchNozzles>False</SwitchNozzles>"
    "<InvertHomePosition>False</InvertHomePosition><PlatformDimensions><DeltaX>240</DeltaX><DeltaY>205</DeltaY>"
    "<DeltaZ>235</DeltaZ></PlatformDimensions><Calibration><Platform><Coordinate x=\"0\" y=\"0\"></Coordinate>"
    "<Coordinate x=\"0\" y=\"200\"></Coordinate><Coordinate x=\"200\" y=\"100\"></Coordinate></Platform><Head>"
    "<EEPROM><XOffset>-1219</XOffset><YOffset>0</YOffset></EEPROM><StepsX><Value>-23</Value><Value>-15</Value>"
    "<Value>-8</Value><Value>0</Value><Value>8</Value><Value>15</Value><Value>23</Value></StepsX><StepsY>"
    "<Value>23</Value><Value>15</Value><Value>8</Value><Value>0</Value><Value>-8</Value><Value>-15</Value>"
    "<Value>-23</Value></StepsY><GCode>calibration.gcode</GCode></Head></Calibration></Printer></PrinterSettings>";

// Hands out a copy from a freshly filled map, so a test may alter it without touching later calls.
// An unknown name makes at() throw, which fails the test at once instead of comparing against an
// empty record.
PrinterData Builtin(std::string const& name)
{
    std::map<std::string, PrinterData> models;
    OemSpecifics::GetPrinters(models);
    return models.at(name);
}

// Checks the bytes first and the text second, so the byte order mark is still tested on a machine
// without the conversion tools.
TEST(PrinterDatabase, SavedDualExtruderEqualsTheDocumentedFile)
{
    std::string const dir = PrinterTest::ScratchDir("db-save");
    PrinterDatabase db;
    ASSERT_TRUE(db.AddPrinter(OemSpecifics::g_nordax_dual_extruder, Builtin(OemSpecifics::g_nordax_dual_extruder), false));
    std::string const path = dir + "/printers.xml";
    ASSERT_TRUE(db.Save(path));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. The cast matters where char is signed:
    // there the byte FF would read as -1 and never equal 255.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    if (std::system("command -v iconv >/dev/null && command -v xmllint >/dev/null") != 0)
        GTEST_SKIP() << "iconv or xmllint missing";
    // tail -c +3 starts at the third byte and so drops the two-byte mark. With the byte order
    // named explicitly, iconv would otherwise keep the mark as a character in front of the text.
    EXPECT_EQ(Shell("tail -c +3 '" + path + "' | iconv -f UTF-16LE -t UTF-8"), kDualExtruder);
    // xmllint gets the file as saved, mark included, and so also checks that the declared encoding
    // agrees with the bytes.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

// A database without printers still saves a whole document with an empty root. A default record
// saves too, although its values do not all have a form that can be loaded again.
TEST(PrinterDatabase, EmptyAndDefaultPrintersSave)
{
    std::string const dir = PrinterTest::ScratchDir("db-empty");
    PrinterDatabase db;
    ASSERT_TRUE(db.Save(dir + "/empty.xml"));
    EXPECT_EQ(Shell("tail -c +3 '" + dir + "/empty.xml' | iconv -f UTF-16LE -t UTF-8"),
              "<?xml version=\"1.0\" encoding=\"UTF-16\" ?><PrinterSettings></PrinterSettings>");
    ASSERT_TRUE(db.AddPrinter("plain", PrinterData(), false));
    ASSERT_TRUE(db.Save(dir + "/plain.xml"));
    std::string const text = Shell("tail -c +3 '" + dir + "/plain.xml' | iconv -f UTF-16LE -t UTF-8");
    // The default dimension is infinity, written as the text that DoubleToTrevString gives for it.
    EXPECT_NE(text.find("<DeltaX>inf</DeltaX>"), std::string::npos) << text;
    // A default record has firmware 2, which is written as an empty element; this is what makes
    // the load below fail.
    EXPECT_NE(text.find("<Firmware></Firmware>"), std::string::npos) << text;
    // Firmware 2 with direct communication cannot be read back.
    PrinterDatabase other;
    EXPECT_FALSE(other.Load(dir + "/plain.xml"));
}

// A save that fails must leave the earlier file byte for byte as it was. The two failures differ:
// a name that cannot be written as XML, and a folder that does not exist.
TEST(PrinterDatabase, FailedSaveKeepsTheOldFile)
{
    std::string const dir = PrinterTest::ScratchDir("db-failsave");
    PrinterDatabase db;
    db.LoadDefault();
    std::string const path = dir + "/printers.xml";
    ASSERT_TRUE(db.Save(path));
    std::string const before = Shell("cat '" + path + "' | md5sum");
    // XML 1.0 has no way to write the character 0x01, not even as a reference. The record can be
    // held in memory, and the fault only comes out when the file is written.
    db.AddPrinter(std::string("bad\x01name"), PrinterData(), false);
    EXPECT_FALSE(db.Save(path));
    EXPECT_EQ(Shell("cat '" + path + "' | md5sum"), before);
    EXPECT_FALSE(db.Save(dir + "/no/such/folder/printers.xml"));
}

// Saves the built-in printers and one altered copy, then loads them into an empty database, so
// whatever that database holds must have come through the file or been set by the reader.
TEST(PrinterDatabase, RoundTripThroughTheFile)
{
    std::string const dir = PrinterTest::ScratchDir("db-roundtrip");
    PrinterDatabase db;
    db.LoadDefault();
    PrinterData marlin = Builtin(OemSpecifics::g_nordax_single_extruder);
    marlin.firmware = 0;
    marlin.baudRate = 250000;
    // The name holds the characters that XML needs escaped in an attribute; the lookup below by
    // the same name shows that escaping and unescaping cancel out.
    db.AddPrinter("Mine <&\">", marlin, false);
    ASSERT_TRUE(db.Save(dir + "/p.xml"));
    PrinterDatabase back;
    int events = 0;
    back.Event_PrinterDatabaseStateChanged().AddHandler([&] { ++events; });
    testing::internal::CaptureStdout();
    ASSERT_TRUE(back.Load(dir + "/p.xml"));
    std::string const dump = testing::internal::GetCapturedStdout();
    // Five built-in printers and one added make six records, yet the whole file raises a single
    // event.
    EXPECT_EQ(events, 1);
    EXPECT_EQ(back.GetPrinterNames(), db.GetPrinterNames());
    PrinterData const mine = back.GetPrinter("Mine <&\">");
    // The saved form, as kDualExtruder shows it, has no element for the machine id, so this value
    // is set on reading and not carried by the file.
    EXPECT_EQ(mine.machineId, 632);
    EXPECT_EQ(mine.firmware, 0);
    EXPECT_EQ(mine.baudRate, 250000);
    PrinterData const tarvik = back.GetPrinter(OemSpecifics::g_nordax_tarvik_2_0);
    EXPECT_EQ(tarvik.headCalibration.stepsX, Builtin(OemSpecifics::g_nordax_tarvik_2_0).headCalibration.stepsX);
    EXPECT_EQ(tarvik.headCalibration.gcode, "calibration_nordax_tarvik_2.0.gcode");
    EXPECT_EQ(tarvik.platformCalibration.points.size(), 3u);
    EXPECT_EQ(tarvik.boundingBox[3], 245);
    EXPECT_NE(dump.find("\t\tname                : Nordax Tarvik 2.0,\n"), std::string::npos);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the dump starts with this text.
    EXPECT_EQ(dump.rfind("printers : [\n", 0), 0u);
}

/// A file of one printer whose calibration is whole but for the attributes of its one platform point.
std::string Calibrated(std::string const& pointAttributes)
{
    // The argument lands inside the Coordinate tag, which is closed right after it, so callers
    // pass bare attributes: x="1" y="2" gives a point that loads, x="1" alone one that does not.
    return "<PrinterSettings><Printer "
           "name=\"e\"><Communication><DirectCommunication>False</DirectCommunication>"
           "</Communication><Nozzles>1</Nozzles><SwitchNozzles>False</SwitchNozzles><InvertHomePosition>False"
           "</InvertHomePosition><PlatformDimensions><DeltaX>1</DeltaX><DeltaY>1</DeltaY><DeltaZ>1</DeltaZ>"
           "</PlatformDimensions><Calibration><Platform><Coordinate " +
           pointAttributes +
           "/></Platform><Head><EEPROM><XOffset>0</XOffset><YOffset>0</YOffset></EEPROM><StepsX/><StepsY/>"
           "<GCode/></Head></Calibration></Printer></PrinterSettings>";
}

// Runs good and broken files against a database that already holds the built-in printers. A
// refused file must return false, raise no event and leave at least those printers; an accepted
// one raises one event.
TEST(PrinterDatabase, FailedLoadChangesNothing)
{
    std::string const dir = PrinterTest::ScratchDir("db-load");
    // The root element is left open on purpose: a case either closes it directly or first appends
    // a second printer.
    std::string const good = "<PrinterSettings><Printer name=\"a\"><Communication><DirectCommunication>False"
                             "</DirectCommunication></Communication><Nozzles>1</Nozzles><SwitchNozzles>TRUE"
                             "</SwitchNozzles><InvertHomePosition>True </InvertHomePosition><PlatformDimensions>"
                             "<DeltaX>10</DeltaX><DeltaY>20</DeltaY><DeltaZ>30</DeltaZ></PlatformDimensions></Printer>";
    // The flag loads decides two expectations, the return value of Load and whether there is one
    // event or none.
    struct Case
    {
        char const* what;
        std::string xml;
        bool loads;
    } const cases[] = {
        {"direct off, no baud rate, no calibration", good + "</PrinterSettings>", true},
        {"second printer lacks Nozzles",
         good + "<Printer "
                "name=\"b\"><Communication><DirectCommunication>False</DirectCommunication></Communication>"
                "</Printer></PrinterSettings>",
         false},
        {"child without name", "<PrinterSettings><Printer></Printer></PrinterSettings>", false},
        {"calibration without head",
         "<PrinterSettings><Printer "
         "name=\"c\"><Communication><DirectCommunication>False</DirectCommunication>"
         "</Communication><Nozzles>1</Nozzles><SwitchNozzles>False</SwitchNozzles><InvertHomePosition>False"
         "</InvertHomePosition><PlatformDimensions><DeltaX>1</DeltaX><DeltaY>1</DeltaY><DeltaZ>1</DeltaZ>"
         "</PlatformDimensions><Calibration><Platform></Platform></Calibration></Printer></PrinterSettings>",
         false},
        {"a whole calibration", Calibrated("x=\"1\" y=\"2\""), true},
        {"a platform point without y", Calibrated("x=\"1\""), false},
        {"unknown firmware",
         "<PrinterSettings><Printer name=\"d\"><Communication><DirectCommunication>True</DirectCommunication>"
         "<BaudRate>1</BaudRate><Firmware>Klipper</Firmware></Communication></Printer></PrinterSettings>",
         false},
        {"not XML", "<PrinterSettings><Printer", false},
        {"empty root", "<PrinterSettings></PrinterSettings>", true},
    };
    for (auto const& c : cases)
    {
        PrinterDatabase db;
        db.LoadDefault();
        int events = 0;
        db.Event_PrinterDatabaseStateChanged().AddHandler([&] { ++events; });
        testing::internal::CaptureStdout();
        bool const loaded = db.Load(Write(dir, "case.xml", c.xml));
        // The dump is thrown away here; capturing it only keeps it out of the test's own output.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.loads) << c.what;
        EXPECT_EQ(events, c.loads ? 1 : 0) << c.what;
        EXPECT_GE(db.GetNumberOfPrinters(), 5u) << c.what; // the printers held before stay
    }
    PrinterDatabase db;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(db.Load(Write(dir, "good.xml", good + "</PrinterSettings>")));
    testing::internal::GetCapturedStdout();
    PrinterData const a = db.GetPrinter("a");
    // The file has neither a baud rate nor direct communication, and the reader accepts that and
    // leaves the rate at 0.
    EXPECT_EQ(a.baudRate, 0);
    EXPECT_FALSE(a.switchNozzles);    // TRUE is not a true text
    EXPECT_TRUE(a.invertHomePosition); // "True " is
    // The file gives 10, 20 and 30 as dimensions; the 30 of DeltaZ is found at index 5.
    EXPECT_EQ(a.boundingBox[5], 30);
    EXPECT_FALSE(db.Load(dir + "/missing.xml"));
}

// A flag of the file is true for exactly four texts: "true" and "True", each also with one blank after it.
TEST(PrinterDatabase, FlagTextsThatReadAsTrue)
{
    std::string const dir = PrinterTest::ScratchDir("db-flags");
    struct Row
    {
        char const* text;
        bool value;
    };
    for (Row const row : {Row{"true", true}, Row{"true ", true}, Row{"True", true}, Row{"True ", true},
                          Row{"TRUE", false}, Row{"1", false}, Row{"True  ", false}, Row{" True", false},
                          Row{"False", false}, Row{"", false}})
    {
        // Only the text of SwitchNozzles varies between rows. The leading std::string is needed
        // because a literal and a char pointer cannot be joined with + by themselves.
        std::string const xml = std::string("<PrinterSettings><Printer name=\"a\"><Communication>"
                                            "<DirectCommunication>False</DirectCommunication></Communication>"
                                            "<Nozzles>1</Nozzles><SwitchNozzles>") +
                                row.text +
                                "</SwitchNozzles><InvertHomePosition>False</InvertHomePosition>"
                                "<PlatformDimensions><DeltaX>1</DeltaX><DeltaY>1</DeltaY><DeltaZ>1</DeltaZ>"
                                "</PlatformDimensions></Printer></PrinterSettings>";
        PrinterDatabase db;
        testing::internal::CaptureStdout();
        bool const loaded = db.Load(Write(dir, "flag.xml", xml));
        testing::internal::GetCapturedStdout();
        // A text that does not count as true is no error, not even an empty one: the file still
        // loads and the flag is false.
        ASSERT_TRUE(loaded) << '"' << row.text << '"';
        EXPECT_EQ(db.GetPrinter("a").switchNozzles, row.value) << '"' << row.text << '"';
    }
}

// What the user chose for the built-in printers in the last run comes back with them; their calibration
// stays the built-in one, and nothing else of the file is taken.
TEST(PrinterDatabase, DefaultsTakeTheSettingsSavedForThem)
{
    std::string const dir = PrinterTest::ScratchDir("db-saved");
    std::string const path = dir + "/printers.xml";
    {
        // This database stands for the earlier run. It goes out of scope after saving, so the one
        // below can learn the settings only from the file.
        PrinterDatabase last;
        last.LoadDefault();
        PrinterData dual = Builtin(OemSpecifics::g_nordax_dual_extruder);
        dual.firmware = 0;
        dual.baudRate = 250000;
        dual.boundingBox[1] = 230;
        // The calibration is altered too, and the true passed to UpdatePrinter below lets it into
        // the record and so into the file. That makes the later checks meaningful: the file holds
        // {1, 2} and no platform points, yet the built-in calibration must win.
        dual.headCalibration.stepsX = {1, 2};
        dual.platformCalibration.points.clear();
        ASSERT_TRUE(last.UpdatePrinter(OemSpecifics::g_nordax_dual_extruder, dual, true));
        PrinterData tarvik = Builtin(OemSpecifics::g_nordax_tarvik_2_0);
        // Firmware and baud rate are changed along with the flag, so the checks below can tell
        // values taken from the file from built-in ones.
        tarvik.directCommunication = false;
        tarvik.firmware = 0;
        tarvik.baudRate = 9600;
        ASSERT_TRUE(last.UpdatePrinter(OemSpecifics::g_nordax_tarvik_2_0, tarvik, false));
        ASSERT_TRUE(last.AddPrinter("Mine", Builtin(OemSpecifics::g_nordax_single_extruder), false));
        ASSERT_TRUE(last.Save(path));
    }
    PrinterDatabase db;
    int events = 0;
    db.Event_PrinterDatabaseStateChanged().AddHandler([&] { ++events; });
    testing::internal::CaptureStdout();
    EXPECT_TRUE(db.LoadDefaultWithSavedSettings(path));
    // Unlike Load, this call must print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no console dump";
    EXPECT_EQ(events, 1);
    EXPECT_EQ(db.GetNumberOfPrinters(), 5u) << "a printer that is not built in is not added";
    PrinterData const dual = db.GetPrinter(OemSpecifics::g_nordax_dual_extruder);
    EXPECT_EQ(dual.firmware, 0);
    EXPECT_EQ(dual.baudRate, 250000);
    EXPECT_EQ(dual.boundingBox[1], 230);
    EXPECT_EQ(dual.machineId, 667);
    EXPECT_EQ(dual.headCalibration.stepsX,
              Builtin(OemSpecifics::g_nordax_dual_extruder).headCalibration.stepsX);
    EXPECT_EQ(dual.platformCalibration.points.size(), 3u);
    // Saved without direct communication: the file's reader leaves its firmware and baud rate.
    PrinterData const tarvik = db.GetPrinter(OemSpecifics::g_nordax_tarvik_2_0);
    EXPECT_FALSE(tarvik.directCommunication);
    // Only the flag was taken: 1 and 115200 are the built-in values, not the 0 and 9600 set before
    // saving.
    EXPECT_EQ(tarvik.firmware, 1);
    EXPECT_EQ(tarvik.baudRate, 115200);
    EXPECT_EQ(db.GetPrinter(OemSpecifics::g_nordax_xr_dual_extruder).firmware, 1)
        << "not changed, not changed back";

    // A file that cannot be read, or none, leaves the built-in values; a printer of the file that cannot be
    // read leaves its own, and the others are taken.
    std::string const marlinSingle =
        "<Printer name=\"Nordax single "
        "extruder\"><Communication><BaudRate>57600</BaudRate><DirectCommunication>"
        "True</DirectCommunication><Firmware>Marlin</Firmware></Communication><Nozzles>1</"
        "Nozzles><SwitchNozzles>"
        "False</SwitchNozzles><InvertHomePosition>False</InvertHomePosition><PlatformDimensions><DeltaX>255</"
        "DeltaX>"
        "<DeltaY>205</DeltaY><DeltaZ>235</DeltaZ></PlatformDimensions></Printer>";
    // Direct communication with an empty firmware cannot be read. The baud rate of 1 is there to
    // be noticed: if part of this record were taken, the check for 115200 at the end of the loop
    // would fail.
    std::string const unreadableDual =
        "<Printer name=\"Nordax dual extruder\"><Communication><BaudRate>1</BaudRate>"
        "<DirectCommunication>True</DirectCommunication><Firmware></Firmware>"
        "</Communication></Printer>";
    // The field read is the expected return value: true as soon as the document itself can be
    // read, even when one of its printers cannot.
    struct Case
    {
        char const* what;
        std::string xml; ///< empty: no file
        bool read;
        int singleFirmware;
        int dualFirmware;
    } const cases[] = {
        {"no file", "", false, 1, 1},
        {"not XML", "<PrinterSettings><Printer", false, 1, 1},
        {"one printer unreadable", "<PrinterSettings>" + unreadableDual + marlinSingle + "</PrinterSettings>",
         true, 0, 1},
    };
    for (auto const& c : cases)
    {
        std::string const file = dir + "/case.xml";
        // Clears what an earlier case left behind, so that the case with empty text really meets a
        // missing file; removing a file that is not there is no error.
        std::filesystem::remove(file);
        if (!c.xml.empty())
            Write(dir, "case.xml", c.xml);
        PrinterDatabase fresh;
        int changes = 0;
        fresh.Event_PrinterDatabaseStateChanged().AddHandler([&] { ++changes; });
        EXPECT_EQ(fresh.LoadDefaultWithSavedSettings(file), c.read) << c.what;
        // The built-in printers are loaded in each case, so the event comes even when the file
        // gave nothing, whereas a failed Load raises none.
        EXPECT_EQ(changes, 1) << c.what;
        EXPECT_EQ(fresh.GetNumberOfPrinters(), 5u) << c.what;
        EXPECT_EQ(fresh.GetPrinter(OemSpecifics::g_nordax_single_extruder).firmware, c.singleFirmware)
            << c.what;
        EXPECT_EQ(fresh.GetPrinter(OemSpecifics::g_nordax_dual_extruder).firmware, c.dualFirmware) << c.what;
        EXPECT_EQ(fresh.GetPrinter(OemSpecifics::g_nordax_dual_extruder).baudRate, 115200) << c.what;
    }
}

// Follows one record through adding, updating, overwriting and removing, and counts events on the
// way: calls that return false must not raise one.
TEST(PrinterDatabase, AddUpdateRemoveAndEvents)
{
    PrinterDatabase db;
    int events = 0;
    db.Event_PrinterDatabaseStateChanged().AddHandler([&] { ++events; });
    PrinterData d;
    d.machineId = 5;
    EXPECT_FALSE(db.AddPrinter("", d, true));
    EXPECT_TRUE(db.AddPrinter("p", d, false));
    EXPECT_FALSE(db.AddPrinter("p", d, false));
    EXPECT_EQ(events, 1);
    PrinterData update;
    update.machineId = 9;
    update.baudRate = 57600;
    update.headCalibration.AddStepX(3);
    // With false as last argument the update takes the baud rate but leaves the calibration; with
    // true, as in the second call, the calibration is replaced as well. The machine id stays 5
    // although the update carries 9.
    EXPECT_TRUE(db.UpdatePrinter("p", update, false));
    EXPECT_EQ(db.GetPrinter("p").machineId, 5);
    EXPECT_EQ(db.GetPrinter("p").baudRate, 57600);
    EXPECT_TRUE(db.GetPrinter("p").headCalibration.stepsX.empty());
    EXPECT_TRUE(db.UpdatePrinter("p", update, true));
    EXPECT_EQ(db.GetPrinter("p").headCalibration.stepsX, std::vector<int>{3});
    EXPECT_FALSE(db.UpdatePrinter("q", update, true));
    // The same name was refused above with false; true allows overwriting, and this time the whole
    // record is replaced, machine id included.
    EXPECT_TRUE(db.AddPrinter("p", update, true));
    EXPECT_EQ(db.GetPrinter("p").machineId, 9);
    // Removing a name that is not held counts as success and still raises an event.
    EXPECT_TRUE(db.RemovePrinter("nothing"));
    // One add, two updates, one overwrite and one removal make 5; the refused calls added nothing.
    EXPECT_EQ(events, 5);
    // Asking for an unknown name gives a default record and no error, so a caller cannot tell the
    // two apart by a failure.
    EXPECT_EQ(db.GetPrinter("unknown").machineId, 0);
    EXPECT_EQ(db.GetPrinter("unknown").firmware, 2);
    db.RemoveAll();
    EXPECT_EQ(db.GetNumberOfPrinters(), 0u);
    EXPECT_EQ(events, 6);
}

// Loading the defaults resets the built-in printers and keeps the user's own: five and one make 6,
// even after the second load.
TEST(PrinterDatabase, DefaultsAndPrinterList)
{
    PrinterDatabase db;
    db.AddPrinter("user", PrinterData(), false);
    PrinterData changed = Builtin(OemSpecifics::g_nordax_xr_dual_extruder);
    db.LoadDefault();
    changed.baudRate = 9600;
    db.UpdatePrinter(OemSpecifics::g_nordax_xr_dual_extruder, changed, false);
    // The second load undoes the change to 9600, since it overwrites built-in records that are
    // already there.
    db.LoadDefault();
    EXPECT_EQ(db.GetNumberOfPrinters(), 6u);
    EXPECT_EQ(db.GetPrinter(OemSpecifics::g_nordax_xr_dual_extruder).baudRate, 115200);
    auto const list = db.GetPrinterSettingsMap();
    ASSERT_EQ(list.size(), 6u);
    for (char const* name : {OemSpecifics::g_nordax_dual_extruder, OemSpecifics::g_nordax_tarvik_2_0,
                             OemSpecifics::g_nordax_xr_dual_extruder})
        EXPECT_TRUE(list.at(name).nozzleCalibration) << name;
    EXPECT_FALSE(list.at(OemSpecifics::g_nordax_single_extruder).nozzleCalibration);
    EXPECT_TRUE(list.at(OemSpecifics::g_nordax_single_extruder).platformCalibration);
    EXPECT_EQ(list.at(OemSpecifics::g_nordax_single_extruder).GetFirmware(), PrinterDatabase::Settings().GetFirmware() + 2);
    EXPECT_EQ(list.at(OemSpecifics::g_nordax_single_extruder).machineId, 667);
    EXPECT_EQ(list.at(OemSpecifics::g_nordax_xr_single_extruder).zUpper, 400);
    // A default record has no calibration, and the list reports that as false.
    EXPECT_FALSE(list.at("user").platformCalibration);
    EXPECT_EQ(OemSpecifics::_GetOEMName(), "Nordax Printers");
}

TEST(NumberText, ParseAndFormat)
{
    // Parsing takes the longest number at the front and ignores the rest; text without a number
    // gives 0 and no error, so 0 can also mean unreadable.
    EXPECT_EQ(ParseInt("12abc"), 12);
    EXPECT_EQ(ParseInt("abc"), 0);
    EXPECT_EQ(ParseInt(""), 0);
    EXPECT_EQ(ParseInt("  -7"), -7);
    EXPECT_EQ(ParseDouble("2.5e3x"), 2500);
    EXPECT_EQ(IntegerToTrevString(-1219), "-1219");
    EXPECT_EQ(DoubleToTrevString(255), "255");
    EXPECT_EQ(DoubleToTrevString(-1219), "-1219");
    EXPECT_EQ(DoubleToTrevString(0.5), "0.5");
    // Six significant digits are kept, and larger values switch to exponent form, so 1234567 comes
    // back from its text as 1234570.
    EXPECT_EQ(DoubleToTrevString(1234567), "1.23457e+06");
    EXPECT_EQ(DoubleToTrevString(0.0001), "0.0001");
    EXPECT_EQ(DoubleToTrevString(std::numeric_limits<double>::infinity()), "inf");
}
} // namespace
