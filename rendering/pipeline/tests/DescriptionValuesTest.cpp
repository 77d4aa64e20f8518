/*
 * Checks how the values in a description turn into colours, sizes, formats, sample counts and
 * sampler states. Where a value has several sources, a pointer to another description beats a
 * text, and a text beats the literal value. A text is first tried as an explicit value or keyword
 * and then as a name, looked up among external resources and those the description declared.
 * Tables of cases pin the edges of the text rules, and the last test compares random texts with a
 * Python model of them.
 */
#include "PipelineFakes.h"

#include "rendering/pipeline/ResourceDictionary.h"
#include "rendering/pipeline/description/DescriptionValues.h"
#include "rendering/pipeline/description/PipelineDescription.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <fstream>
#include <limits>
#include <sstream>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

using Testing::FakeFactory;

class DescriptionValuesTest : public ::testing::Test
{
protected:
    FakeFactory _factory;
    ExternalResourceDictionary _externals;
    // Held by pointer so that a test can end it early and see what it releases. It is built from
    // the two members above and declared after them, so it is destroyed first.
    std::unique_ptr<ResourceDictionary> _dictionary = std::make_unique<ResourceDictionary>(_factory, _externals);
};

// An array can be compared and printed as a whole, unlike the four separate outputs of Get.
std::array<float, 4> Channels(Common::Color const& c)
{
    std::array<float, 4> v{};
    c.Get(v[0], v[1], v[2], v[3]);
    return v;
}

TEST_F(DescriptionValuesTest, ColourTextsGiveNumbersOrNames)
{
    // This name looks like numbers, to show that a text which does not parse as a colour is still
    // looked up.
    _externals.Add("1,0,0", Common::Color(0.25f, 0.25f, 0.25f, 1));
    struct Case { char const* text; bool resolved; std::array<float, 4> color; };
    // A text is cut into runs of digits, signs, commas, points and e or E, and runs that are not
    // numbers are dropped. Three numbers get alpha 1, four are taken as they are, and any other
    // count makes the whole text a name. So "1e 2 3" has two numbers, and as an unknown name it
    // gives 1 0 1 1. Values beyond the float range become infinite instead of failing.
    Case const cases[] = {
        {"1 0.5 0", true, {1, 0.5f, 0, 1}},
        {"1;0;0;0.5", true, {1, 0, 0, 0.5f}},
        {"-1 2 3", true, {-1, 2, 3, 1}},
        {"1e-1 2E0 3", true, {0.1f, 2, 3, 1}},
        {"1,0,0", true, {0.25f, 0.25f, 0.25f, 1}}, // one token, no number: the name
        {"1, 0, 0", false, {1, 0, 1, 1}},          // only the last 0 converts
        {"1e 2 3", false, {1, 0, 1, 1}},
        {"NAN nan INFINITY infinity", false, {1, 0, 1, 1}},
        {"1 2 3 4 5", false, {1, 0, 1, 1}},
        {"+.5 .5 5.", true, {0.5f, 0.5f, 5, 1}},
        {"-1e39 1e39 0",
         true,
         {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0, 1}},
    };
    for (Case const& c : cases)
    {
        ColorDescription description;
        // A value unlike any expected result: if it came out, the text would have lost to it.
        description.value = Common::Color(9, 9, 9, 9);
        description.text = c.text;
        Common::Color color;
        EXPECT_EQ(Parse(color, description, *_dictionary), c.resolved) << c.text;
        EXPECT_EQ(Channels(color), c.color) << c.text;
    }
    ColorDescription byValue; // the default colour, taken unchanged
    Common::Color color(1, 1, 1, 1);
    EXPECT_TRUE(Parse(color, byValue, *_dictionary));
    EXPECT_EQ(Channels(color), (std::array<float, 4>{-1, -1, -1, -1}));
}

TEST_F(DescriptionValuesTest, SizesAreExplicitOrTakenFromImages)
{
    _externals.Add("$color_target", _factory.MakeImage({800, 600}, PixelFormats::B8G8R8A8));
    // Targets and textures the description declared are found by name too.
    _dictionary->AddRenderTarget("declared", _factory.MakeImage({32, 8}, PixelFormats::B8G8R8));
    _dictionary->AddRenderTexture("rendered", _factory.MakeImage({2, 6}, PixelFormats::B8G8R8));
    struct Case { char const* text; Size size; };
    // An explicit size is two positive decimals without leading zeros, joined by a small x with
    // nothing around them, and each must fit 32 bits: 4294967295 passes, 4294967296 does not.
    // Anything else is a name, and an unknown name gives 16 by 16.
    Case const cases[] = {{"640x480", {640, 480}},       {"640X480", {16, 16}},
                          {" 640x480", {16, 16}},        {"0640x480", {16, 16}},
                          {"0x480", {16, 16}},           {"640x480px", {16, 16}},
                          {"4294967296x2", {16, 16}},    {"4294967295x1", {4294967295u, 1}},
                          {"$color_target", {800, 600}}, {"elsewhere", {16, 16}},
                          {"declared", {32, 8}},         {"rendered", {2, 6}}};
    for (Case const& c : cases)
    {
        SizeValueDescription description;
        description.text = c.text;
        EXPECT_EQ(Parse(description, *_dictionary, _factory), c.size) << c.text;
    }
    // A pointer wins over any text.
    RenderTarget other;
    // The size is read from the description pointed to, giving 3 by 4 although the text alone
    // would give 640 by 480.
    other.size.value = Size{3, 4};
    SizeValueDescription pointer;
    pointer.text = "640x480";
    pointer.description = &other;
    EXPECT_EQ(Parse(pointer, *_dictionary, _factory), (Size{3, 4}));
    SizeValueDescription value;
    value.value = Size{7, 8};
    EXPECT_EQ(Parse(value, *_dictionary, _factory), (Size{7, 8}));
}

TEST_F(DescriptionValuesTest, FormatTextsGiveCandidateLists)
{
    using F = PixelFormats;
    _externals.Add("texture", _factory.MakeImage({4, 4}, F::R8G8B8A8));
    struct Case { char const* text; std::vector<F> formats; };
    // Keywords give several candidates, and their order is part of the result. Case matters:
    // "Depth" is neither keyword nor known name, so its list is empty. An explicit format or the
    // name of an image gives exactly one.
    Case const cases[] = {{"depth", {F::D32, F::D24X8, F::D24S8, F::D16}},
                          {"Depth", {}},
                          {"color", {F::B8G8R8A8, F::B8G8R8X8, F::R8G8B8A8, F::B8G8R8}},
                          {"rgb", {F::B8G8R8X8, F::B8G8R8, F::B8G8R8A8, F::R8G8B8A8}},
                          {"rgba", {F::B8G8R8A8, F::R8G8B8A8}},
                          {"depth_stencil", {F::D24S8}},
                          {"r32g32f", {F::R32G32F}},
                          {"texture", {F::R8G8B8A8}},
                          {"declared", {F::B8G8R8X8}},
                          {"rendered", {F::R16G16B16A16F}}};
    _dictionary->AddRenderTarget("declared", _factory.MakeImage({4, 4}, F::B8G8R8X8));
    _dictionary->AddRenderTexture("rendered", _factory.MakeImage({4, 4}, F::R16G16B16A16F));
    for (Case const& c : cases)
    {
        PixelFormatValueDescription description;
        description.text = c.text;
        EXPECT_EQ(Parse(description, *_dictionary, _factory), c.formats) << c.text;
    }
    // A pointer wins over any text.
    RenderTarget other;
    other.format.value = F::D24S8;
    PixelFormatValueDescription pointer;
    pointer.text = "depth";
    pointer.description = &other;
    EXPECT_EQ(Parse(pointer, *_dictionary, _factory), std::vector<F>{F::D24S8});
    PixelFormatValueDescription value;
    value.value = F::D16;
    EXPECT_EQ(Parse(value, *_dictionary, _factory), std::vector<F>{F::D16});
    std::vector<F> appended{F::D32};
    // The parser appends, so what the list already holds must survive: D32 stays in front of the
    // new D16.
    EXPECT_TRUE(TryParseExplicitPixelFormat(appended, "d16"));
    EXPECT_EQ(appended, (std::vector<F>{F::D32, F::D16}));
}

TEST_F(DescriptionValuesTest, SampleCountsAreNumbersOneToSixteenOrTakenFromImages)
{
    _externals.Add("multi", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8, 4));
    // Named like a bare sign, for the last case in the table below.
    _externals.Add("-", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8, 8));
    _dictionary->AddRenderTexture("texture", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    struct Case { char const* text; unsigned samples; };
    // Numbers outside 1 to 16 and unknown names both end as 1. A minus sign wraps within 32 bits
    // before the range check: "-2" becomes 4294967294 and is refused, while "-4294967292" becomes
    // 4 and is accepted. A leading blank makes " 8" a name.
    Case const cases[] = {{"4", 4}, {"16", 16}, {"+8", 8}, {"17", 1}, {"0", 1}, {"-2", 1}, {" 8", 1},
                          {"multi", 4}, {"texture", 1}, {"4294967297", 1},
                          {"000000000008", 8},   // leading zeros add no bits
                          {"-4294967292", 4},    // negated modulo 2^32
                          {"-", 8}};             // a sign without digits is no number: a name
    for (Case const& c : cases)
    {
        MultiSamplingValueDescription description;
        description.text = c.text;
        EXPECT_EQ(Parse(description, *_dictionary, _factory), c.samples) << c.text;
    }
    unsigned samples = 0;
    // The inner parser reports the refusal that Parse hides behind its result of 1.
    EXPECT_FALSE(ParseMultiSampling(samples, "17", _factory, *_dictionary));
    EXPECT_TRUE(ParseMultiSampling(samples, "texture", _factory, *_dictionary));
    MultiSamplingValueDescription zero; // a literal is passed on unchecked
    EXPECT_EQ(Parse(zero, *_dictionary, _factory), 0u);
    // A pointer wins over any text.
    RenderTarget other;
    other.multiSampling.value = 8;
    MultiSamplingValueDescription pointer;
    pointer.text = "4";
    pointer.description = &other;
    EXPECT_EQ(Parse(pointer, *_dictionary, _factory), 8u);
}

TEST_F(DescriptionValuesTest, SamplerStatesAreCachedByValue)
{
    SamplerStateValueDescription keyword;
    keyword.text = "render_target_sampling";
    // A text wins over the value: the keyword's state starts from the defaults, not from these.
    keyword.value.filter = 1;
    keyword.value.borderColor = Common::Color(0.5f, 0.5f, 0.5f, 1.0f);
    SamplerStateId const first = ParseSamplerState(keyword, _factory, *_dictionary);
    ASSERT_FALSE(first.IsAbsent());
    ASSERT_EQ(_factory.samplerStates.size(), 1u);
    // The keyword changes the address mode to 2 and leaves the other fields at their defaults; a
    // filter of 1 here would mean that the description's own value had leaked in.
    EXPECT_EQ(_factory.samplerStates[0].addressMode, 2u);
    EXPECT_EQ(_factory.samplerStates[0].filter, 0u);
    EXPECT_EQ(Channels(_factory.samplerStates[0].borderColor), (std::array<float, 4>{-1, -1, -1, -1}));
    // The same state given by value shares the device object.
    SamplerStateValueDescription byValue;
    // With address mode 2 on top of the defaults, this equals the keyword's state, so the cache
    // must return the same handle without asking the device again.
    byValue.value.addressMode = 2;
    EXPECT_EQ(ParseSamplerState(byValue, _factory, *_dictionary), first);
    EXPECT_EQ(_factory.samplerStates.size(), 1u);
    SamplerStateValueDescription other;
    other.text = "linear";
    // An unknown text gives an absent handle without reaching the device, hence the unchanged
    // count.
    EXPECT_TRUE(ParseSamplerState(other, _factory, *_dictionary).IsAbsent());
    EXPECT_EQ(_factory.samplerStates.size(), 1u);
    // The dictionary owns the cached states, so ending it must release them.
    _dictionary.reset();
    EXPECT_EQ(_factory.liveSamplerStates, 0);
}

TEST_F(DescriptionValuesTest, AFailedSamplerStateIsAskedForAgain)
{
    SamplerStateValueDescription keyword;
    keyword.text = "render_target_sampling";
    // If the absent handle were cached, the state would stay missing even after the device works
    // again. The requests add up to 3: two failures and one success, while the last use is served
    // from the cache.
    _factory.failSamplerStates = true;
    EXPECT_TRUE(ParseSamplerState(keyword, _factory, *_dictionary).IsAbsent());
    EXPECT_TRUE(ParseSamplerState(keyword, _factory, *_dictionary).IsAbsent());
    EXPECT_EQ(_factory.samplerStates.size(), 2u) << "the failure is not cached: each use asks the device";
    _factory.failSamplerStates = false;
    SamplerStateId const made = ParseSamplerState(keyword, _factory, *_dictionary);
    EXPECT_FALSE(made.IsAbsent());
    EXPECT_EQ(ParseSamplerState(keyword, _factory, *_dictionary), made);
    EXPECT_EQ(_factory.samplerStates.size(), 3u) << "once made, it is cached";
}

// Seeded random texts over the token characters, blanks, ';' and letters, read by python3's re and
// float() (as float32 through numpy) and int() with the 32-bit limits, must give what the parsers give.
TEST_F(DescriptionValuesTest, AgreesWithPythonOnRandomTexts)
{
    // A missing interpreter or module gives a non-zero status, and the test is skipped instead of
    // failing.
    if (TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c 'import numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with numpy is not installed";
    std::string const script = TrevTest::ScratchPath("values.py"), output = TrevTest::ScratchPath("values.txt");
    // The script stays at the left margin because Python would read the indentation, and it must
    // not contain a closing parenthesis followed by a double quote, which would end the raw
    // string. The seed is fixed, so a failure can be repeated. It writes 3000 lines of text, tab
    // and expected result, taking colours, sizes and sample counts in turn.
    TrevTest::WriteBytes(script, R"(
import random, re, sys, warnings
import numpy
warnings.simplefilter('ignore')
random.seed(84)
token = re.compile(r'[+,\-.eE0-9]+')
def bits(x):
    return '%08x' % int(numpy.array([x], dtype=numpy.float32).view(numpy.uint32)[0])
def colour(text):
    numbers = []
    for m in token.finditer(text):
        t = m.group(0)
        if t[-1] in '+-eE':
            continue
        try:
            numbers.append(numpy.float32(float(t)))
        except ValueError:
            pass
    if len(numbers) == 3:
        numbers.append(numpy.float32(1))
    if len(numbers) == 4:
        return 'C ' + ' '.join(bits(n) for n in numbers)
    return 'NAME'
def size(text):
    m = re.fullmatch(r'([1-9][0-9]*)x([1-9][0-9]*)', text)
    if m and int(m.group(1)) < 2**32 and int(m.group(2)) < 2**32:
        return 'S %d %d' % (int(m.group(1)), int(m.group(2)))
    return 'S 16 16'
def samples(text):
    if re.fullmatch(r'[+-]?[0-9]+', text):
        n = int(text.lstrip('+-'))
        if n < 2**32:
            v = (-n if text[0] == '-' else n) % 2**32
            return 'M %d' % (v if 1 <= v <= 16 else 1)
    return 'M 1'
alphabet = '+,-.eE0123456789' * 3 + '  ;;abxyzNI'
with open(sys.argv[1], 'w') as out:
    for i in range(3000):
        kind = i % 3
        if kind == 0:
            if i % 2:
                text = ''.join(random.choice(alphabet) for _ in range(random.randint(1, 24)))
            else:
                numbers = [random.choice(['%g', '%.9g', '%e', '%.3E', '%d.', '.%d', '+%g', '%ge+', '1e%d']) %
                           random.choice([0, 1, 7, 0.5, -0.25, 1e-3, 3.4028235e38, 1e39]) for _ in range(random.randint(2, 5))]
                text = random.choice([' ', ';', '; ', 'a']).join(numbers)
            out.write('%s\t%s\n' % (text, colour(text)))
        elif kind == 1:
            parts = [str(random.choice([0, 1, 7, 640, 4294967295, 4294967296, 10**12])) for _ in range(2)]
            text = random.choice(['%sx%s', '%sX%s', ' %sx%s', '0%sx%s', '%sx%spx', '%sx%s', '%sx+%s']) % tuple(parts)
            out.write('%s\t%s\n' % (text, size(text)))
        else:
            text = random.choice(['', '+', '-']) + str(random.choice([0, 1, 4, 16, 17, 2**32 - 1, 2**32, 2**32 + 4, 99])) + random.choice(['', '', ' ', 'x'])
            out.write('%s\t%s\n' % (text, samples(text)))
)");
    ASSERT_EQ(TrevTest::RunCommand(std::string(TREV_PYTHON3) + " " + script + " " + output + " 2>&1"), 0);
    std::ifstream in(output);
    std::string line;
    int checked = 0, wrong = 0;
    // Colours are compared by their bits, which also tells apart neighbouring floats and the two
    // zeros. Copying the bytes avoids reading a float through a pointer to another type.
    auto bitsOf = [](float f) {
        std::uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        return u;
    };
    while (std::getline(in, line))
    {
        // The generated texts contain no tab, so the first one ends the text; blanks in the text
        // are kept.
        std::size_t const tab = line.find('\t');
        std::string const text = line.substr(0, tab), expected = line.substr(tab + 1);
        std::ostringstream ours;
        // The first letter of the expected result selects the parser. No names are registered in
        // this test, so a colour text that is not numeric must come back unresolved with the
        // fall-back colour.
        if (expected[0] == 'C' || expected == "NAME")
        {
            ColorDescription description;
            description.text = text;
            Common::Color color;
            bool const resolved = Parse(color, description, *_dictionary);
            auto const v = Channels(color);
            if (resolved)
            {
                ours << "C" << std::hex;
                // The width applies to one output only and is set again for each number. The form
                // matches the script's eight lower-case hex digits: 1 reads 3f800000.
                for (float f : v)
                    ours << ' ' << std::setw(8) << std::setfill('0') << bitsOf(f);
            }
            else
                ours << (v == std::array<float, 4>{1, 0, 1, 1} ? "NAME" : "wrong fall-back");
        }
        else if (expected[0] == 'S')
        {
            SizeValueDescription description;
            description.text = text;
            Size const size = Parse(description, *_dictionary, _factory);
            ours << "S " << size.width << ' ' << size.height;
        }
        else
        {
            MultiSamplingValueDescription description;
            description.text = text;
            ours << "M " << Parse(description, *_dictionary, _factory);
        }
        ++checked;
        if (ours.str() != expected)
        {
            // Reading stops at the eleventh mismatch, to keep the report short; the total below
            // then fails as well, unless that was the last line.
            ++wrong;
            ADD_FAILURE() << "'" << text << "': python " << expected << ", ours " << ours.str();
            if (wrong > 10)
                break;
        }
    }
    // Without this, an empty or shortened output file would pass with little or nothing compared.
    EXPECT_EQ(checked, 3000);
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
