// Damaged and hostile profile files made by python3.
#include "ProfileTestSupport.h"

#include "quillmark/profiles/ProfileFile.h"
#include "testsupport/Sanitizers.h"

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

using namespace ProfileParameters;
using ProfileTest::ShippedMeta;

namespace
{

// Returns the number after a field name in the kernel's status text of this process, or -1 when no
// line begins with it. std::stol skips the blanks and stops at the unit, so "VmRSS: 2048 kB" gives
// 2048.
long StatusKiB(char const* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Reads `path` in a child and reports how far its resident set grew, in KiB
// (-1 when the child failed).
long ReadInChild(std::string const& path, std::size_t& groups, bool& keptAside)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    // The child's memory goes away with it, and a crash in the parser shows up here as a failed
    // child instead of ending the whole test run.
    pid_t const child = ::fork();
    if (child == 0)
    {
        ::close(pipeFds[0]);
        // Growth is the child's peak less its resident set just before the parse, so memory that
        // the parser takes and gives back still counts: 20000 KiB at the start and a peak of 26000
        // give 6000.
        long const start = StatusKiB("VmRSS:");
        std::string warning;
        auto const database = ParseDatabase(ShippedMeta(), path, &warning);
        long const result[3] = {StatusKiB("VmHWM:") - start, static_cast<long>(database->m_groups.size()),
                                warning.empty() ? 0L : 1L};
        // These three numbers are all that comes back, since the database lives in the child's
        // memory. _exit then leaves without running the exit handlers inherited from the parent.
        ssize_t const written = ::write(pipeFds[1], result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 1);
    }
    ::close(pipeFds[1]);
    long result[3] = {-1, 0, 0};
    // This process has closed its own write end by now, so a child that dies before writing makes
    // the read return 0 instead of waiting for ever.
    ssize_t const got = ::read(pipeFds[0], result, sizeof result);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A short read, a signal or a non-zero exit all count as failure, and groups and keptAside
    // then keep the caller's values.
    if (got != sizeof result || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    groups = static_cast<std::size_t>(result[1]);
    keptAside = result[2] != 0;
    return result[0];
}

// Gives each test an emptied scratch folder with a good base file in it, from which Python scripts
// make the damaged ones.
class DamagedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TrevTest::ScratchPath("damaged");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto database = CreateDefaultDatabase(ShippedMeta(), "");
        // Three material profiles on top of the defaults let a test tell the base's content from
        // the fallback defaults, which have none.
        for (int i = 0; i < 3; ++i)
            database->FindGroup("Material")->AddDefaultProfile();
        base = folder + "/base.bpprof";
        ASSERT_TRUE(ExportDatabase(*database, base));
    }

    // Runs a script that finds the bytes of the base file in `base` and the output folder in
    // `folder`; the fixed lines put before it take both from the two arguments.
    void Make(std::string const& script)
    {
        auto const result = ProfileTest::Python(
            "import sys, os, random\nbase = open(sys.argv[1], 'rb').read()\nfolder = sys.argv[2]\n" + script,
            "'" + base + "' '" + folder + "'");
        ASSERT_EQ(result.status, 0) << result.output;
    }

    // Lists the made files by prefix, without the .bad and .out files that reading and writing
    // them adds, sorted because a directory is walked in no fixed order.
    std::vector<std::string> Files(std::string const& prefix)
    {
        std::vector<std::string> files;
        for (auto const& entry : std::filesystem::directory_iterator(folder))
        {
            std::string const name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.find(".bad") == std::string::npos &&
                name.find(".out") == std::string::npos)
                files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string folder;
    std::string base;
};

TEST_F(DamagedFiles, CutFilesGiveTheDefaultsAndAreKeptAside)
{
    // Cuts at 0, 101, 202 and so on below the full length: the first file is empty, each one lacks
    // at least the last byte, and the odd step gives both even and odd lengths.
    Make("for cut in range(0, len(base), 101):\n"
         "    open(os.path.join(folder, 'cut%07d.bpprof' % cut), 'wb').write(base[:cut])\n");
    auto const files = Files("cut");
    ASSERT_GT(files.size(), 50u);
    for (auto const& file : files)
    {
        // Read before the parse, so that the .bad file is compared with the bytes as they were
        // made.
        std::string const original = TrevTest::ReadBytes(file);
        std::string warning;
        auto const database = ParseDatabase(ShippedMeta(), file, &warning);
        ASSERT_EQ(database->m_groups.size(), 5u) << file;
        EXPECT_TRUE(database->FindGroup("Material")->m_profiles.empty()) << file;
        EXPECT_FALSE(warning.empty()) << file;
        EXPECT_EQ(TrevTest::ReadBytes(file + ".bad"), original) << file;
    }
}

TEST_F(DamagedFiles, BitFlipsNeverCrashAndEitherLoadOrAreKeptAside)
{
    // The fixed seed repeats the same damage on each run. File n gets 1 + n % 4 flips of a single
    // bit, so 1 to 4, and the first two bytes are left alone.
    Make("random.seed(108)\n"
         "for n in range(200):\n"
         "    data = bytearray(base)\n"
         "    for _ in range(1 + n % 4):\n"
         "        i = random.randrange(2, len(data))\n"
         "        data[i] ^= 1 << random.randrange(8)\n"
         "    open(os.path.join(folder, 'flip%03d.bpprof' % n), 'wb').write(data)\n");
    int loaded = 0;
    int aside = 0;
    for (auto const& file : Files("flip"))
    {
        std::string warning;
        auto const database = ParseDatabase(ShippedMeta(), file, &warning);
        ASSERT_NE(database, nullptr);
        if (warning.empty())
        {
            ++loaded;
            // whatever loaded can be written again, or is refused cleanly
            std::string const out = file + ".out";
            if (ExportDatabase(*database, out))
            {
                // and what was written reads back into the same bytes
                auto const again = ParseDatabase(ShippedMeta(), out);
                ASSERT_TRUE(ExportDatabase(*again, out + "2")) << file;
                EXPECT_EQ(TrevTest::ReadBytes(out + "2"), TrevTest::ReadBytes(out)) << file;
            }
        }
        else
        {
            ++aside;
            EXPECT_TRUE(std::filesystem::exists(file + ".bad")) << file;
            EXPECT_EQ(database->m_groups.size(), 5u);
        }
    }
    // Each file is counted just once, so this also shows that Files() found all 200.
    EXPECT_EQ(loaded + aside, 200);
    EXPECT_GT(aside, 0);
}

TEST_F(DamagedFiles, HostileButWellFormedAndMalformedInputs)
{
    // surrogatepass lets Python write the lone surrogate, which encode would otherwise refuse. The
    // major version number is 2 to the power of 32, one more than 32 unsigned bits can hold.
    Make("def w(name, text, enc='utf-16-le'):\n"
         "    open(os.path.join(folder, name), 'wb').write((b'\\xff\\xfe' if enc == 'utf-16-le' else b'') + "
         "text.encode(enc, 'surrogatepass'))\n"
         "w('surrogate.bpprof', '<FabrivoBuildParameterFile><Slicing><Profile "
         "Name=\"a\\ud800b\"/></Slicing></FabrivoBuildParameterFile>')\n"
         "w('nested.bpprof', '<FabrivoBuildParameterFile><Slicing><Default>' + '<U>' * 100000 + '</U>' * "
         "100000 + '</Default></Slicing></FabrivoBuildParameterFile>', 'utf-8')\n"
         "w('version.bpprof', '<FabrivoBuildParameterFile "
         "Version=\"4294967296.1\"><Slicing/></FabrivoBuildParameterFile>')\n");
    struct Row
    {
        char const* file;
        bool keptAside;
    };
    for (Row row : {Row{"surrogate.bpprof", true}, Row{"nested.bpprof", true}, Row{"version.bpprof", false}})
    {
        std::string const path = folder + "/" + row.file;
        std::string warning;
        auto const database = ParseDatabase(ShippedMeta(), path, &warning);
        EXPECT_EQ(!warning.empty(), row.keptAside) << row.file;
        EXPECT_EQ(std::filesystem::exists(path + ".bad"), row.keptAside) << row.file;
        if (!row.keptAside)
        {
            // The number that does not fit reads as version 0.0 and is no reason to set the file
            // aside. The loaded file has just the group it names, Slicing, while the fallback
            // defaults have five.
            EXPECT_EQ(database->m_version, VersionInfo(0, 0));
            EXPECT_EQ(database->m_groups.size(), 1u);
        }
    }
}

TEST_F(DamagedFiles, MillionListItemsLoadWithinFourTimesTheFile)
{
    Make("lines = ''.join('<Line>G1 X%d Y%d</Line>' % (i % 1000, i % 977) for i in range(1000000))\n"
         "text = '<FabrivoBuildParameterFile Version=\"1.0\"><MachineSettings><CustomCodes><StartCode>' + "
         "lines + "
         "'</StartCode></CustomCodes></MachineSettings></FabrivoBuildParameterFile>'\n"
         "open(os.path.join(folder, 'million.bpprof'), 'wb').write(b'\\xff\\xfe' + "
         "text.encode('utf-16-le'))\n");
    std::string const path = folder + "/million.bpprof";
    std::size_t groups = 0;
    bool aside = true;
    long const grownKiB = ReadInChild(path, groups, aside);
    ASSERT_GE(grownKiB, 0);
    EXPECT_EQ(groups, 1u);
    EXPECT_FALSE(aside);
    auto const fileKiB = static_cast<long>(std::filesystem::file_size(path) / 1024);
    if (TrevTest::kAddressSanitizer || TrevTest::kThreadSanitizer)
        return; // the sanitizers' own memory is no measure of ours
    // An item with the text G1 X999 Y976 is 25 characters with its tags, so 50 bytes in UTF-16,
    // and the limit leaves about 200 bytes of memory for it.
    EXPECT_LE(grownKiB, 4 * fileKiB) << "resident set grew " << grownKiB << " KiB for a file of " << fileKiB
                                     << " KiB";
    RecordProperty("GrownKiB", std::to_string(grownKiB));
    RecordProperty("FileKiB", std::to_string(fileKiB));
    std::cout << "million items: file " << fileKiB << " KiB, resident set grew " << grownKiB << " KiB\n";
}

TEST_F(DamagedFiles, DeepNestingStaysSmall)
{
    Make("text = '<FabrivoBuildParameterFile><Slicing><Default>' + '<U>' * 100000 + '</U>' * 100000 + "
         "'</Default></Slicing></FabrivoBuildParameterFile>'\n"
         "open(os.path.join(folder, 'deep.bpprof'), 'wb').write(text.encode('utf-8'))\n");
    std::string const path = folder + "/deep.bpprof";
    std::size_t groups = 0;
    bool aside = false;
    // The file's 700093 bytes are 683 whole KiB, so the limit below is 4 * 683 + 4096 = 6828 KiB,
    // about 70 bytes for each of the 100000 nested elements.
    long const grownKiB = ReadInChild(path, groups, aside);
    ASSERT_GE(grownKiB, 0);
    EXPECT_TRUE(aside);
    EXPECT_EQ(groups, 5u);
    if (TrevTest::kAddressSanitizer || TrevTest::kThreadSanitizer)
        return; // the sanitizers' own memory is no measure of ours
    // Beside 4x the file, the pages of code and tables the first read touches (a few MiB, whatever the file).
    EXPECT_LE(grownKiB, 4 * static_cast<long>(std::filesystem::file_size(path) / 1024) + 4096);
}

} // namespace
