// The command line: headless export of the default profiles and refused pipes,
// in process and through the built program.
#include "UiTestSupport.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "quillmark/ui/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace
{

std::string const kProgram = QUILLMARK_PROGRAM;

// Builds an argv for calls in process. The pointers refer to the buffers of texts, so the strings
// must not be changed or moved once the constructor has run.
struct Arguments
{
    explicit Arguments(std::vector<std::string> texts) : texts(std::move(texts))
    {
        // The parameter of the same name hides the member and has been moved from, so the member
        // is named through this.
        for (std::string& text : this->texts)
            pointers.push_back(text.data());
        // A real argv ends with a null pointer; Count leaves it out, as argc does.
        pointers.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(texts.size()); }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

TEST(CommandLineTest, OutArgumentsChooseTheExport)
{
    std::string const a = TrevTest::ScratchPath("a.bpprof");
    std::string const b = TrevTest::ScratchPath("b.bpprof");
    struct Case
    {
        std::vector<std::string> argv;
        bool handled;
        std::string written;
    };
    // The first two cases put the marker into the program path, once alone and once with another
    // argument, so that both the early return and the check on the index are reached. The others
    // cover an empty path, a plain path, a marker in the middle of an argument, and two outputs,
    // of which the last wins.
    std::vector<Case> const cases{
        {{"/opt/out:" + a + "/Quillmark"}, false, ""},
        {{"/opt/out:" + a + "/Quillmark", "7"}, false, ""},
        {{"Quillmark", "out:"}, false, ""},
        {{"Quillmark", "out:" + a}, true, a},
        {{"Quillmark", "xyout:" + b}, true, b},
        {{"Quillmark", "out:" + a, "out:" + b}, true, b},
    };
    for (Case const& c : cases)
    {
        // Both files are removed before each case, so a file left by an earlier case cannot make
        // the checks pass.
        std::remove(a.c_str());
        std::remove(b.c_str());
        Arguments arguments(c.argv);
        // A value the function does not set itself, so the later comparison with 0 shows that it
        // was written.
        int exitCode = -7;
        EXPECT_EQ(HandleArguments(arguments.Count(), arguments.pointers.data(), exitCode), c.handled) << c.argv.back();
        if (!c.handled)
            continue;
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(TrevTest::ReadBytes(c.written).empty()) << c.argv.back();
        // Reading the file that was not chosen must give nothing, which shows that an output
        // overridden by a later one is not written as well.
        EXPECT_EQ(TrevTest::ReadBytes(c.written == a ? b : a), "") << "only one file is written";
    }
}

TEST(CommandLineTest, TheArgumentsAreListedOnStandardOutput)
{
    struct Case
    {
        std::vector<std::string> argv;
        char const* output;
    };
    // With a single argument only the count is printed, because the function returns before its
    // loop; with three, each is listed, the program name included.
    for (Case const& c :
         {Case{{"Quillmark"}, "Number of arguments found equals 1.\n"},
          Case{{"Quillmark", "7", "8"},
               "Number of arguments found equals 3.\nargv[0] = Quillmark\nargv[1] = 7\nargv[2] = 8\n"}})
    {
        Arguments arguments(c.argv);
        int exitCode = -7;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(HandleArguments(arguments.Count(), arguments.pointers.data(), exitCode));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output);
        // A start that is not handled leaves the caller's exit code alone.
        EXPECT_EQ(exitCode, -7);
    }
}

TEST(CommandLineTest, UnwritableExportEndsWithStatusOne)
{
    // The blocker is an ordinary file used as if it were a directory, so the export path cannot be
    // opened, whatever rights the user running the test has.
    std::string const blocker = TrevTest::ScratchPath("blocker");
    TrevTest::WriteBytes(blocker, "x");
    Arguments arguments({"Quillmark", "out:" + blocker + "/fdm.bpprof"});
    // Starts at 0, so the 1 expected below must come from the failed export.
    int exitCode = 0;
    EXPECT_TRUE(HandleArguments(arguments.Count(), arguments.pointers.data(), exitCode));
    EXPECT_EQ(exitCode, 1);
}

TEST(ProgramTest, HeadlessExportNeedsNoDisplayAndIsReadEverywhere)
{
    std::string const path = TrevTest::ScratchPath("fdm.bpprof");
    // With the X11 platform forced and no display, any window system use would end the program.
    auto const run = TrevTest::RunTool("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" + kProgram +
                                       "' 'out:" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;

    // Groups with a Default element are the ones that can hold several profiles. Each must contain
    // exactly one profile, named "Default", which is what ExportDefaultDatabase adds; at least
    // four such groups must exist, so the loop cannot pass on an empty list.
    auto const check = ProfileTest::Python(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
multi = [g for g in root if g.find('Default') is not None]
assert len(multi) >= 4, [g.tag for g in root]
for group in multi:
    names = [p.get('Name') for p in group.findall('Profile')]
    assert names == ['Default'], (group.tag, names)
print('groups', len(list(root)))
)",
                                           "'" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;

    // A second, separate reader must accept the same file, so the format is not checked by XML
    // rules alone.
    FabrivoBuildParameters::ParameterDatabase theirs;
    EXPECT_TRUE(theirs.Load(path));
}

TEST(ProgramTest, BadStartsEndWithAStatus)
{
    std::string const blocker = TrevTest::ScratchPath("blocker");
    TrevTest::WriteBytes(blocker, "x");
    auto const unwritable = TrevTest::RunTool("env -u DISPLAY '" + kProgram + "' 'out:" + blocker + "/fdm.bpprof'");
    EXPECT_EQ(unwritable.status, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("could not be written"), std::string::npos) << unwritable.output;

    // The pairs are not quoted in the command, so the shell passes two arguments each time. They
    // cover words, large numbers and a negative number; all must end with status 2, distinct from
    // the 1 of a failed export.
    for (std::string const pipes : {"abc def", "900 901", "-1 1"})
    {
        auto const refused = TrevTest::RunTool("env -u DISPLAY QT_QPA_PLATFORM=xcb '" + kProgram + "' " + pipes);
        EXPECT_EQ(refused.status, 2) << pipes << ": " << refused.output;
        EXPECT_NE(refused.output.find("cannot be used"), std::string::npos) << refused.output;
    }
}

} // namespace
