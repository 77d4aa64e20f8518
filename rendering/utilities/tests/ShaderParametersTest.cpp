/*
 * Checks the two parsers of shader parameter names in two ways. Tables of hand-written names go
 * row by row through one parser call and are compared field by field. Generated names go both
 * through the parsers and through a Python script of regular expressions, and the two results must
 * read the same as text. That test depends on order: names and script are written to scratch
 * paths, python3 runs, and its output lines are matched to the names by position.
 */
#include "rendering/utilities/ShaderParameters.h"

#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using TrevSDK::Rendering::ParseConstantBufferParameter;
using TrevSDK::Rendering::ParseSamplerParameter;

namespace
{

// A buffer of -1 means that no buffer suffix was taken, while a missing register reads as 0 and so
// looks the same as register 0. The stage is 0 for none, 1 for _vs and 2 for _ps.
struct ConstantRow
{
    char const* what;
    char const* input;
    char const* name;
    int buffer;
    int reg;
    int stage;
};

class ConstantBufferParameterTest : public testing::TestWithParam<ConstantRow>
{
};

// Suffixes come off the end in a fixed order: register, buffer, stage, each tried once on what the
// step before left. WorldMatrix_vs_cb0_r4 loses _r4, then _cb0, then _vs, which leaves WorldMatrix
// with 0, 4 and 1.
TEST_P(ConstantBufferParameterTest, PeelsRegisterBufferAndStageFromTheEnd)
{
    auto const& row = GetParam();
    auto const info = ParseConstantBufferParameter(row.input);
    EXPECT_EQ(info.name, row.name);
    EXPECT_EQ(info.bufferIndex, row.buffer);
    EXPECT_EQ(info.registerIndex, row.reg);
    EXPECT_EQ(info.shaderType, row.stage);
}

// A number above 2147483647 still loses its suffix but reads as 0, so x_r99999999999 becomes x
// with register 0. A point, a bracket or a leading digit keeps the suffixes in place, because a
// step applies just when the text before the suffix is a letter followed by letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, ConstantBufferParameterTest,
    testing::Values(ConstantRow{"all suffixes", "WorldMatrix_vs_cb0_r4", "WorldMatrix", 0, 4, 1},
                    ConstantRow{"no register", "LightColor_ps_cb1", "LightColor", 1, 0, 2},
                    // The buffer suffix stands before the stage suffix, so it is not taken.
                    ConstantRow{"buffer before stage", "Foo_cb2_vs", "Foo_cb2", -1, 0, 1},
                    ConstantRow{"plain", "Opacity", "Opacity", -1, 0, 0},
                    ConstantRow{"register overflows", "x_r99999999999", "x", -1, 0, 0},
                    ConstantRow{"leading digit", "1abc_vs", "1abc_vs", -1, 0, 0},
                    ConstantRow{"last register wins", "a_r1_r2", "a_r1", -1, 2, 0},
                    ConstantRow{"leading zeros", "b_cb007_r010", "b", 7, 10, 0},
                    ConstantRow{"largest int", "c_r2147483647", "c", -1, 2147483647, 0},
                    ConstantRow{"one past largest int", "c_r2147483648", "c", -1, 0, 0},
                    ConstantRow{"point stops every step", "a.b_vs_cb1_r2", "a.b_vs_cb1_r2", -1, 0, 0},
                    ConstantRow{"bracket stops every step", "m[0]_r1", "m[0]_r1", -1, 0, 0},
                    ConstantRow{"suffix alone", "_vs", "_vs", -1, 0, 0},
                    ConstantRow{"empty", "", "", -1, 0, 0},
                    ConstantRow{"underscores kept", "my__name_ps", "my__name", -1, 0, 2}),
    TrevTest::RowName());

// As with constants, -1 stands for no slot and the stage codes are 0, 1 and 2.
struct SamplerRow
{
    char const* what;
    char const* input;
    char const* name;
    int sampler;
    int stage;
};

class SamplerParameterTest : public testing::TestWithParam<SamplerRow>
{
};

// The slot is tried before the stage, and not again afterwards. Diffuse_ps_s3 loses both suffixes,
// but in T_s1_vs the text still ends in _vs when the slot step runs, so _s1 stays in the name.
TEST_P(SamplerParameterTest, PeelsSamplerAndStageFromTheEnd)
{
    auto const& row = GetParam();
    auto const info = ParseSamplerParameter(row.input);
    EXPECT_EQ(info.name, row.name);
    EXPECT_EQ(info.samplerIndex, row.sampler);
    EXPECT_EQ(info.shaderType, row.stage);
}

INSTANTIATE_TEST_SUITE_P(Names, SamplerParameterTest,
                         testing::Values(SamplerRow{"stage and slot", "Diffuse_ps_s3", "Diffuse", 3, 2},
                                         SamplerRow{"slot only", "Normals_s0", "Normals", 0, 0},
                                         SamplerRow{"stage after slot", "T_s1_vs", "T_s1", -1, 1},
                                         SamplerRow{"no suffix", "Texture", "Texture", -1, 0},
                                         SamplerRow{"hyphen", "a-b_s1", "a-b_s1", -1, 0}),
                         TrevTest::RowName());

// A null pointer must give the same result as an empty name, without being read.
TEST(ShaderParametersTest, NullNameIsTheEmptyText)
{
    EXPECT_EQ(ParseConstantBufferParameter(nullptr).name, "");
    EXPECT_EQ(ParseSamplerParameter(nullptr).samplerIndex, -1);
}

// A seeded table of generated names, parsed by python3's re.fullmatch with the same patterns, must agree
// with both parsers in every field.
std::vector<std::string> GeneratedNames()
{
    // The fixed seed makes the numbers of mt19937 repeat on every run, so a failing name can be
    // found again. How the distributions map them is left to the standard library, so another
    // library may produce other names.
    std::mt19937 generator(8106);
    // Whole suffixes stand beside halves that can join up, such as _r and 007 to _r007, beside
    // numbers too large for an int and characters that stop the parsing. No piece holds a newline
    // or a character outside ASCII, because the names are written one per line and read back as
    // ASCII.
    std::vector<std::string> const pieces = {"a", "Z", "x1", "_", "0", "9", "_vs", "_ps", "_cb", "_r", "_s", "_cb0",
                                             "_r4", "_s3", "007", "99999999999", "2147483648", ".", " ", "-",
                                             "[", "]", "Name", "q_", "1"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // A count of zero gives the empty name, which becomes a blank line in the input and must still
    // yield one line of output.
    std::uniform_int_distribution<int> count(0, 6);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
    {
        std::string name;
        for (int k = count(generator); k > 0; --k)
            name += pieces[pick(generator)];
        names.push_back(name);
    }
    return names;
}

// The reference for both parsers. An oversized number gives 0 but its suffix is still removed, so
// q_cb2147483648 becomes q with buffer 0, not -1. The name group is lazy, yet fullmatch wants
// digits up to the end, so a_r1_r2 splits into a_r1 and 2. The sampler part starts again from the
// whole text, not from what the constant buffer steps left.
constexpr char const* kPythonParser = R"(
import re, sys
def num(s):
    v = int(s)
    return v if v <= 2**31 - 1 else 0
def peel(text, pat):
    m = re.fullmatch(pat, text)
    return (m.group(1), num(m.group(2))) if m else None
def stage(text):
    for t, pat in ((1, r'([a-zA-Z][a-zA-Z0-9_]*?)_vs'), (2, r'([a-zA-Z][a-zA-Z0-9_]*?)_ps')):
        m = re.fullmatch(pat, text)
        if m:
            return m.group(1), t
    return text, 0
for line in open(sys.argv[1], encoding='ascii'):
    text = line.rstrip('\n')
    reg, buf = 0, -1
    t = text
    r = peel(t, r'([a-zA-Z][a-zA-Z0-9_]*?)_r([0-9]+)')
    if r: t, reg = r
    r = peel(t, r'([a-zA-Z][a-zA-Z0-9_]*?)_cb([0-9]+)')
    if r: t, buf = r
    t, st = stage(t)
    s = text
    smp = -1
    r = peel(s, r'([a-zA-Z][a-zA-Z0-9_]*?)_s([0-9]+)')
    if r: s, smp = r
    s, sst = stage(s)
    print('%s|%d|%d|%d|%s|%d|%d' % (t, buf, reg, st, s, smp, sst))
)";

TEST(ShaderParametersTest, AgreesWithPythonRegularExpressionsOnGeneratedNames)
{
    if (!TrevTest::HaveTool(TREV_PYTHON3))
        GTEST_SKIP() << "python3 is not installed";
    auto const names = GeneratedNames();
    std::string const input = TrevTest::ScratchPath("names.txt");
    std::string const script = TrevTest::ScratchPath("parse.py");
    {
        // The inner block closes the stream, so the names are flushed to the disk before Python
        // opens the file.
        std::ofstream out(input);
        for (auto const& name : names)
            out << name << '\n';
    }
    TrevTest::WriteBytes(script, kPythonParser);
    std::string output;
    ASSERT_EQ(TrevTest::RunCommand(std::string(TREV_PYTHON3) + " " + script + " " + input, &output), 0);
    std::istringstream lines(output);
    std::string line;
    std::size_t i = 0;
    // The index test keeps a surplus output line from reading past the names. Output that is too
    // short ends the loop early and is caught by the count check below.
    for (; std::getline(lines, line) && i < names.size(); ++i)
    {
        auto const c = ParseConstantBufferParameter(names[i].c_str());
        auto const s = ParseSamplerParameter(names[i].c_str());
        std::ostringstream ours;
        // Field order and separators must match the print call at the end of the script, since
        // whole lines are compared.
        ours << c.name << '|' << c.bufferIndex << '|' << c.registerIndex << '|' << c.shaderType << '|' << s.name
             << '|' << s.samplerIndex << '|' << s.shaderType;
        EXPECT_EQ(ours.str(), line) << "name \"" << names[i] << "\"";
    }
    EXPECT_EQ(i, names.size());
}

} // namespace
