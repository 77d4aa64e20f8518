/*
 * Exercises the preference tree from three sides: typed access in code, the property map that the
 * user interface edits, and the XML file on disk. Each test builds a root over a scratch path and
 * a new map, changes values on one side and looks for them on another. A changed value is written
 * after the save delay, on Save, or when the root is destroyed, so many checks of the file stand
 * after the scope that holds the root. Python scripts write input files and read the saved ones
 * independently of the C++ reader and writer.
 */
#include "CoreQtTestSupport.h"

#include "app/coreqt/Preferences.h"
#include "app/framework/Encryption.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{

using CoreQtTest::Node;
using TrevSDK::Common::Color;

// True for folders as well as files, since only the success of stat counts.
bool Exists(std::string const& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

// Binary mode keeps the bytes as stored; the saved file is UTF-16, so every second byte of its
// plain ASCII text is zero.
std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Runs a python3 script with `path` as its argument; returns its output (and status in `status`).
std::string Python(std::string const& script, std::string const& path, int* status = nullptr,
                   std::string const& argument = "")
{
    // The stream is a temporary that closes at the end of the next statement, so the script is
    // fully on disk before python3 starts.
    std::string const scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    std::string output;
    // Path and argument are wrapped in single quotes for the shell, so neither may contain one.
    // Error output is joined to the normal output, which lets a failed Python assert show up in
    // the test's message.
    int const result = TrevTest::RunCommand(
        std::string(TrevTestPython3()) + " " + scriptPath + " '" + path + "' '" + argument + "' 2>&1", &output);
    if (status != nullptr)
        *status = result;
    return output;
}

// The logger is shared by every root a test creates, so its warning counts add up over the whole
// test.
struct PreferencesFixture : ::testing::Test
{
    PreferencesFixture() { CoreQtTest::App(); }
    // The default delay of one minute is far longer than a test takes, so files appear only
    // through Save or destruction unless a test asks for a shorter delay. Each call replaces the
    // map: an earlier root must be gone by then, and references to its nodes are no longer valid.
    std::unique_ptr<IPreferenceRoot> Create(std::chrono::milliseconds delay = std::chrono::milliseconds(60000))
    {
        map = CreatePropertyMap();
        PreferenceSettings settings;
        settings.saveDelay = delay;
        return CreatePreferences(path, *map, logger, settings);
    }
    std::string path = TrevTest::ScratchPath("preferences.xml");
    CoreQtTest::Logger logger;
    std::unique_ptr<IPropertyMap> map;
};

TEST_F(PreferencesFixture, FirstRunPublishesDefaultsAndWritesTheCompleteFile)
{
    // A .bad file left from an earlier run would make the check after the scope fail.
    std::remove((path + ".bad").c_str());
    {
        auto root = Create();
        // Nodes are addressed by section and key joined with slashes, and nested sections add
        // another level, as in operations/autoplacement/m_center.
        EXPECT_EQ(Node<IPropertyString>(*map, "folders/project_open").GetValue(), "");
        EXPECT_EQ(Node<IPropertyColor>(*map, "printer/filament_color_0").GetValue(), Color(0.5f, 0.5f, 1, 1));
        EXPECT_EQ(Node<IPropertyColor>(*map, "printer/filament_color_1").GetValue(), Color(1, 1, 0.5f, 1));
        EXPECT_EQ(Node<IPropertyInteger>(*map, "printer/temperature_bed").GetValue(), 60);
        EXPECT_EQ(Node<IPropertyInteger>(*map, "printer/temperature_1").GetValue(), 200);
        EXPECT_FALSE(Node<IPropertyBool>(*map, "network/proxy_enabled").GetValue());
        EXPECT_EQ(Node<IPropertyString>(*map, "oem/file_extension").GetValue(), "builder");
        EXPECT_TRUE(Node<IPropertyBool>(*map, "operations/autoplacement/m_center").GetValue());
        EXPECT_EQ(Node<IPropertyReal>(*map, "operations/autoplacement/m_platform_margin").GetValue(), 15.0);
        EXPECT_TRUE(Node<IPropertyBool>(*map, "operations/fixing/autofix_on_import").GetValue());
        EXPECT_FALSE(root->GetOperationPreferences().GetFixingPreferences() == nullptr);
        EXPECT_FALSE(Exists(path)) << "nothing is written before a change or the end";
    }
    ASSERT_TRUE(Exists(path)) << "destroying the root writes the file";
    EXPECT_FALSE(Exists(path + ".bad"));
    // The bytes ff fe are the UTF-16 little-endian byte order mark. After the checks on the raw
    // text, walk prints one line per element, indented two spaces per level, with =text only where
    // there is text; an empty preference therefore shows as its bare tag.
    std::string const check = R"(
import sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"\xff\xfe", data[:4]
text = data[2:].decode("utf-16-le")
assert text.startswith('<?xml version="1.0" encoding="UTF-16" ?><root><general>'), text[:80]
assert "\n" not in text
import xml.etree.ElementTree as ET
root = ET.fromstring(text.split("?>", 1)[1])
def walk(e, depth):
    print("  " * depth + e.tag + ("=" + e.text if e.text else ""))
    for c in e:
        walk(c, depth + 1)
walk(root, 0)
)";
    int status = -1;
    std::string const tree = Python(check, path, &status);
    ASSERT_EQ(status, 0) << tree;
    // Sections and keys are expected in alphabetical order at each level, and real numbers with
    // six decimals. A new preference has to be added here at its sorted place.
    EXPECT_EQ(tree, R"(root
  general
    folders
      commlog_export
      gcode_export
      project_open
      project_save
      stl_import
    logging
      directory
    network
      proxy_enabled=false
      proxy_host
      proxy_password
      proxy_port=0
      proxy_username
    oem
      file_extension=builder
    operations
      autoplacement
        autoplace_on_import=true
        m_center=true
        m_part_distance=5.000000
        m_parts_all=true
        m_platform_margin=15.000000
        m_single_click=true
      fixing
        autofix_on_import=true
    printer
      filament_color_0=0.500000 0.500000 1.000000 1.000000
      filament_color_1=1.000000 1.000000 0.500000 1.000000
      selected_connection
      selected_printer
      temperature_0=200
      temperature_1=200
      temperature_bed=60
    profiles
      material0
      material1
      slicing
      strategy
      support
)");
    // A second parser checks that the file is well formed, but only on machines that have the
    // tool.
    if (TrevTest::HaveTool("xmllint"))
    {
        EXPECT_EQ(TrevTest::RunCommand("xmllint --noout '" + path + "' 2>&1"), 0);
    }
}

TEST_F(PreferencesFixture, ValuesSetInCodeOrQmlAreSavedSoonAndReloaded)
{
    {
        auto root = Create(std::chrono::milliseconds(50));
        // Angle brackets, an ampersand and quotes have to be escaped in XML, so this value tests
        // writing and reading together.
        root->GetFolderPreferences().project_open.Set("/home/ann/<projects> & \"more\"");
        Node<IPropertyInteger>(*map, "printer/temperature_bed").SetValue(75); // as QML edits it
        // Kinds are case-sensitive: Material selects the key material0, while the lower-case
        // material on the next line selects nothing and must not overwrite PLA.
        root->GetProfilesPreferences().SetSelectedProfile("Material", "PLA");
        root->GetProfilesPreferences().SetSelectedProfile("material", "ignored");
        root->GetPrinterPreferences().SetTemperature(1, 215);
        // There is no third nozzle, so 999 must not end up in temperature_0, which the check for
        // nozzle 7 reads below.
        root->GetPrinterPreferences().SetTemperature(2, 999);
        ASSERT_TRUE(CoreQtTest::ProcessEventsUntil([&] { return Exists(path); }))
            << "saved without waiting for the end";
        std::string const saved = ReadFile(path);
        // These are the characters 7 and 5 in UTF-16 little-endian. The zeros are written as three
        // octal digits so that the 5 is not read as part of the escape, and the length is given
        // because a plain C string would end at the first zero.
        EXPECT_NE(saved.find(std::string("7\0005\000", 4)), std::string::npos) << "the new bed temperature";
        // A crash now would keep these values: read them back with a second tree.
        std::unique_ptr<IPropertyMap> otherMap = CreatePropertyMap();
        // The first root is still alive here, so what the second tree reads can only come from the
        // delayed save.
        auto other = CreatePreferences(path, *otherMap, logger);
        EXPECT_EQ(other->GetFolderPreferences().project_open.Get(), "/home/ann/<projects> & \"more\"");
        EXPECT_EQ(Node<IPropertyInteger>(*otherMap, "printer/temperature_bed").GetValue(), 75);
        EXPECT_EQ(other->GetProfilesPreferences().GetSelectedProfile("Material0"), "PLA");
        EXPECT_EQ(other->GetProfilesPreferences().GetSelectedProfile("material"), "");
        EXPECT_EQ(other->GetPrinterPreferences().GetTemperature(1), 215);
        EXPECT_EQ(other->GetPrinterPreferences().GetTemperature(7), 200) << "any other nozzle reads temperature_0";
    }
    EXPECT_EQ(logger.Count("warning"), 0u);
}

TEST_F(PreferencesFixture, Utf8FileFromPythonLoads)
{
    Python(R"(
import sys
open(sys.argv[1], "wb").write("""<?xml version="1.0" encoding="UTF-8"?>
<anything><general>
  <printer><selected_printer>Nordax Tarvik 2.0 \u00e9</selected_printer><temperature_0>210</temperature_0>
    <filament_color_0>255 0 127.5 1</filament_color_0></printer>
  <unknown><folders><stl_import>/not/here</stl_import></folders></unknown>
  <logging><directory>/var/log/trev</directory></logging>
  <operations><autoplacement><m_part_distance>7.5</m_part_distance></autoplacement></operations>
</general></anything>""".encode("utf-8"))
)",
           path);
    auto root = Create();
    EXPECT_EQ(Node<IPropertyString>(*map, "printer/selected_printer").GetValue(), "Nordax Tarvik 2.0 \xc3\xa9");
    EXPECT_EQ(root->GetPrinterPreferences().GetTemperature(0), 210);
    // Values are scaled one by one: 255 becomes 1 and 127.5 becomes 0.5, while the alpha of 1 is
    // not above 1 and stays as it is.
    EXPECT_EQ(root->GetPrinterPreferences().filament_color_0.Get(), Color(1, 0, 0.5f, 1)) << "values above 1 are 0-255";
    EXPECT_EQ(root->GetLoggingPreferences().GetDirectory(), "/var/log/trev");
    EXPECT_TRUE(root->GetLoggingPreferences().HasDirectory());
    EXPECT_EQ(root->GetFolderPreferences().stl_import.Get(), "/not/here")
        << "an unknown tag is skipped, its children matched in the enclosing section";
    EXPECT_EQ(Node<IPropertyReal>(*map, "operations/autoplacement/m_part_distance").GetValue(), 7.5)
        << "a nested section's values are published too";
    EXPECT_FALSE(Exists(path + ".bad"));
}

// Each kind of build-parameter profile selects its own key; other kinds (the keys' own names among them)
// select nothing.
TEST_F(PreferencesFixture, EachProfileKindSelectsItsOwnKey)
{
    auto root = Create();
    ProfilesPreferences& profiles = root->GetProfilesPreferences();
    struct Row
    {
        char const* kind;
        char const* key;
    };
    // Material and Material0 share the key material0, so each row is checked right after it is
    // set, before a later row can replace the name.
    for (Row const& row :
         {Row{"Material", "material0"}, Row{"Material1", "material1"}, Row{"Slicing", "slicing"},
          Row{"Strategy", "strategy"}, Row{"Support", "support"}, Row{"Material0", "material0"}})
    {
        std::string const name = std::string("chosen for ") + row.kind;
        profiles.SetSelectedProfile(row.kind, name);
        EXPECT_EQ(Node<IPropertyString>(*map, std::string("profiles/") + row.key).GetValue(), name)
            << row.kind;
        EXPECT_EQ(profiles.GetSelectedProfile(row.kind), name) << row.kind;
    }
    // Setting an unknown kind changes nothing, and asking for one gives an empty string. The two
    // checks after the loop make sure that the key names strategy and support did not overwrite
    // the selections made through Strategy and Support.
    for (char const* other : {"strategy", "support", "Slicing0", ""})
    {
        profiles.SetSelectedProfile(other, "ignored");
        EXPECT_EQ(profiles.GetSelectedProfile(other), "") << other;
    }
    EXPECT_EQ(profiles.GetSelectedProfile("Strategy"), "chosen for Strategy");
    EXPECT_EQ(profiles.GetSelectedProfile("Support"), "chosen for Support");
}

struct DamagedRow
{
    char const* what;
    char const* body; // inside <root><general>
    bool keptAside;
};

TEST_F(PreferencesFixture, DamagedFilesGiveTheDocumentedValues)
{
    // Both rows hold the same bad values; the second also breaks off inside a tag. Values that
    // merely have the wrong type do not count as damage to the file, so only the second is kept
    // aside, yet what stood before the break is still read.
    DamagedRow const rows[] = {
        {"wrong types",
         "<printer><temperature_0>hot</temperature_0><filament_color_1>0.1 0.2 0.3</filament_color_1></printer>"
         "<network><proxy_enabled>maybe</proxy_enabled><proxy_port>80x</proxy_port></network>"
         "<operations><fixing><autofix_on_import>0</autofix_on_import></fixing></operations></general></root>",
         false},
        {"cut short",
         "<printer><temperature_0>hot</temperature_0><filament_color_1>0.1 0.2 0.3</filament_color_1></printer>"
         "<network><proxy_enabled>maybe</proxy_enabled><proxy_port>80x</proxy_port></network>"
         "<operations><fixing><autofix_on_import>0</autofix_on_import></fixing></operations><printer><temp",
         true},
    };
    for (DamagedRow const& row : rows)
    {
        std::remove((path + ".bad").c_str());
        std::string const body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><general>") + row.body;
        int status = -1;
        // The body goes through the shell as an argument, and the comparison below confirms that
        // it reached the file unchanged.
        Python("import sys\nopen(sys.argv[1], 'w').write(sys.argv[2])\n", path, &status, body);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(ReadFile(path), body) << row.what;
        {
            auto root = Create();
            // The fallback depends on the type: hot reads as 0, 80x as its leading 80, and a
            // colour with three numbers instead of four as 0 0 0 -1. None of these returns to the
            // default, which for this temperature would be 200.
            EXPECT_EQ(root->GetPrinterPreferences().GetTemperature(0), 0) << row.what;
            EXPECT_EQ(root->GetPrinterPreferences().filament_color_1.Get(), Color(0, 0, 0, -1)) << row.what;
            EXPECT_FALSE(root->GetNetworkPreferences().proxy_enabled.Get())
                << row.what << ": an unparsable bool keeps its value";
            EXPECT_EQ(root->GetNetworkPreferences().proxy_port.Get(), 80) << row.what;
            EXPECT_FALSE(root->GetOperationPreferences().GetFixingPreferences()->autofix_on_import.Get()) << row.what;
        }
        EXPECT_EQ(Exists(path + ".bad"), row.keptAside) << row.what;
        if (row.keptAside)
        {
            EXPECT_EQ(ReadFile(path + ".bad"), body) << "the user's file is kept as it was";
            // The twelve bytes are the six characters of <root> in UTF-16; the last zero is the
            // literal's own terminator. The damaged input was UTF-8, so finding them proves that
            // the file was written anew when the root was destroyed.
            EXPECT_NE(ReadFile(path).find(std::string("<\0r\0o\0o\0t\0>", 12)), std::string::npos)
                << "and a complete file is written in its place";
        }
    }
}

// A damaged file that cannot be kept aside (its ".bad" name is taken by a folder) stays as the user left it.
TEST_F(PreferencesFixture, ADamagedFileThatCannotBeKeptAsideIsNeverOverwritten)
{
    std::filesystem::remove_all(path + ".bad");
    // The folder has content, so it can be neither replaced by renaming a file onto it nor deleted
    // by a plain remove.
    std::filesystem::create_directories(path + ".bad/inside");
    std::string const body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><general><printer><temp";
    std::ofstream(path, std::ios::binary) << body;
    {
        auto root = Create();
        root->GetFolderPreferences().project_save.Set("/elsewhere");
        // Setting a value makes a save worthwhile, but it has to be refused: writing would destroy
        // the only copy of the user's file. The same holds for the save at destruction, which the
        // comparison after the scope covers.
        EXPECT_FALSE(root->Save());
    }
    EXPECT_EQ(ReadFile(path), body);
    // Counted after both the explicit save and the destruction: the warning is given once, not for
    // each refused save.
    EXPECT_EQ(logger.Count("warning: The preferences file did not load and could not be kept aside"), 1u);
    // Removes the folder with its content, so the .bad name is free again for the other tests.
    std::filesystem::remove_all(path + ".bad");
}

// A new proxy password alone is saved soon, as every other value is.
TEST_F(PreferencesFixture, ANewProxyPasswordAloneIsSavedSoon)
{
    auto root = Create(std::chrono::milliseconds(50));
    // The password is the only change made, so nothing else can have scheduled the save that is
    // awaited next.
    Node<IPropertyString>(*map, "network/proxy_password").SetValue("changed");
    ASSERT_TRUE(CoreQtTest::ProcessEventsUntil([&] { return Exists(path); }))
        << "saved without waiting for the end";
    std::unique_ptr<IPropertyMap> otherMap = CreatePropertyMap();
    auto other = CreatePreferences(path, *otherMap, logger);
    EXPECT_EQ(other->GetNetworkPreferences().GetProxyPassword(), "changed");
}

TEST_F(PreferencesFixture, ProxyPasswordIsStoredEncryptedWithAFreshIVEachSave)
{
    {
        // Creating and destroying the root writes a complete file whose password was never set.
        auto root = Create();
        EXPECT_EQ(root->GetNetworkPreferences().GetProxyPassword(), "");
    }
    // The 34 bytes are the 17 characters of the opening tag plus the < that follows it, in UTF-16.
    // A < directly after the tag means there is no text between them, not even an encrypted empty
    // string.
    EXPECT_NE(ReadFile(path).find(std::string("<\0p\0r\0o\0x\0y\0_\0p\0a\0s\0s\0w\0o\0r\0d\0>\0<\0/", 34)),
              std::string::npos)
        << "never set: stored as empty text";
    {
        auto root = Create();
        EXPECT_EQ(root->GetNetworkPreferences().GetProxyPassword(), "");
        // The accented letter takes two bytes in UTF-8, so the round trip also covers text beyond
        // ASCII.
        Node<IPropertyString>(*map, "network/proxy_password").SetValue("s3cr\xc3\xa9t");
        ASSERT_TRUE(root->Save());
    }
    std::string const first = ReadFile(path);
    // Searches for the first four characters as UTF-16, the way they would stand in the file if
    // stored unencrypted.
    EXPECT_EQ(first.find(std::string("s\0003\0c\0r", 7)), std::string::npos) << "no plain text in the file";
    {
        // Besides reading the password back, this root writes the file again when it is destroyed.
        // That gives the second encryption of the same password, which is compared with the first
        // further down.
        auto root = Create();
        EXPECT_EQ(root->GetNetworkPreferences().GetProxyPassword(), "s3cr\xc3\xa9t");
    }
    std::string const key = Encryption::GetSettings().key;
    std::string hexKey;
    // Going through unsigned char keeps bytes above 7f from being sign-extended to more than two
    // digits. The buffer holds two digits and the terminator.
    for (unsigned char c : key)
    {
        char buffer[3];
        std::snprintf(buffer, sizeof buffer, "%02x", c);
        hexKey += buffer;
    }
    // Decrypts the stored text with another implementation, which fixes the format: base64 over a
    // 16-byte IV followed by the AES-GCM ciphertext with its tag. The library raises an error if
    // the key or a single byte is wrong. The two IVs must differ although the password is the
    // same.
    std::string const script = R"(
import sys, base64
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
import xml.etree.ElementTree as ET
def secret(path):
    text = open(path, "rb").read().decode("utf-16")
    root = ET.fromstring(text.split("?>", 1)[1])
    sealed = base64.b64decode(root.find("general/network/proxy_password").text)
    return sealed[:16], AESGCM(bytes.fromhex(")" + hexKey + R"(")).decrypt(sealed[:16], sealed[16:], None)
iv1, plain1 = secret(sys.argv[1])
iv2, plain2 = secret(sys.argv[1] + ".second")
assert iv1 != iv2
print(plain1.decode("utf-8"), plain2.decode("utf-8"))
)";
    // Stands after the checks that need no Python module, so those have run even where the test is
    // then skipped.
    if (TrevTest::RunCommand(std::string(TrevTestPython3()) + " -c 'import cryptography' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with the cryptography module is not available";
    // The current file has to be copied aside before the next line puts the first save back in its
    // place.
    std::ofstream(path + ".second", std::ios::binary) << ReadFile(path);
    std::ofstream(path, std::ios::binary) << first;
    int status = -1;
    EXPECT_EQ(Python(script, path, &status), "s3cr\xc3\xa9t s3cr\xc3\xa9t\n");
    EXPECT_EQ(status, 0);
}

TEST_F(PreferencesFixture, FailedSavesAreWarningsAndKeepTheOldFile)
{
    {
        auto root = Create();
        root->GetFolderPreferences().project_save.Set("/kept");
    }
    std::string const good = ReadFile(path);
    {
        auto root = Create();
        // XML 1.0 does not allow the character 01, not even in escaped form, so the writer cannot
        // store this value.
        root->GetFolderPreferences().project_save.Set(std::string("bad\x01value"));
        EXPECT_FALSE(root->Save()) << "the writer refuses a control character";
    } // the save at destruction fails too, without throwing
    EXPECT_EQ(ReadFile(path), good);
    // One warning comes from Save and one from the destruction of the root. The missing folder
    // below adds two more in the same way, which makes four.
    EXPECT_EQ(logger.Count("warning: The preferences could not be saved"), 2u);

    std::string const missing = TrevTest::ScratchPath("no-such-folder") + "/preferences.xml";
    {
        // This map is declared before its root and so outlives it, including the save attempted at
        // destruction.
        std::unique_ptr<IPropertyMap> other = CreatePropertyMap();
        auto root = CreatePreferences(missing, *other, logger);
        EXPECT_FALSE(root->Save());
    }
    EXPECT_EQ(logger.Count("warning: The preferences could not be saved"), 4u);
}

TEST_F(PreferencesFixture, SettingTheCurrentValueSignalsNothing)
{
    auto root = Create(std::chrono::milliseconds(10));
    // The property in the map and the preference fetched below are two ways to the same value, and
    // setting either one to its current value must stay silent.
    auto& property = Node<IPropertyBool>(*map, "operations/autoplacement/m_parts_all");
    auto* const node = dynamic_cast<QObject*>(&property);
    ASSERT_NE(node, nullptr);
    QSignalSpy shown(node, SIGNAL(valueChanged()));
    PreferenceBool& preference = root->GetOperationPreferences().GetAutoplacementPreferences()->m_parts_all;
    preference.Set(true);
    property.SetValue(true);
    // Runs the event loop for 200 ms, twenty times the save delay of 10 ms, so a save scheduled by
    // mistake would have written the file by then.
    QElapsedTimer spin;
    spin.start();
    while (spin.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(Exists(path)) << "no change, so no save was scheduled";

    preference.Set(false);
    // Checked without running the event loop, so the signal has to be sent within Set. Only the
    // save that follows is delayed.
    EXPECT_EQ(shown.count(), 1) << "a real change reaches the user interface once";
    EXPECT_FALSE(property.GetValue());
    EXPECT_TRUE(CoreQtTest::ProcessEventsUntil([&] { return Exists(path); }));
}

} // namespace
