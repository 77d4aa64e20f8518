/*
 * Checks how text with %%TAG%% marks is split and resolved from a property set or today's date,
 * and how CreateStl passes the resolved text on. CreateStl works through an operator installed
 * with SetTextCreator, which outlives a single call and so is state shared between tests. A
 * recording operator stands in for real text geometry and shows which text and depth bounds
 * arrive.
 */
#include "AssembliesTestSupport.h"

#include "am/assemblies/LabelUtilities.h"
#include "am/assemblies/Labels.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"

using namespace TrevAM;
using namespace TrevAM::LabelUtilities;
using namespace AssembliesTest;

namespace
{

// The return value and the text are judged separately: an unknown tag gives false, yet the result
// is still filled in, with the tag dropped or, under keepUnknown, left as written.
struct TagCase
{
    char const* what;
    char const* text;
    bool keepUnknown;
    char const* result;
    bool resolved;
};

class ReplaceTagsTable : public ::testing::TestWithParam<TagCase>
{
};

// COUNT is present but not a string, and DELETED is set and then removed. Tag lookup must treat
// both as unknown.
PersistentProperties NameSet()
{
    PersistentProperties set;
    set.SetProperty<std::string>("NAME", "A-12");
    set.SetProperty<long>("COUNT", 3);
    set.SetProperty<std::string>("DELETED", "x");
    set.RemoveProperty("DELETED", true);
    return set;
}

// Records what the operator was given.
class RecordingOperator : public ITextToStlOperator
{
public:
    std::string text;
    std::int64_t z1 = 0;
    std::int64_t z2 = 0;
    // Copies the values out, because the test looks at them after CreateStl has returned.
    bool Operate(std::string const& resolved, Label const& label, MStlBase&) override
    {
        text = resolved;
        z1 = label.GetParameters().m_z1;
        z2 = label.GetParameters().m_z2;
        return true;
    }
};

} // namespace

TEST_P(ReplaceTagsTable, Replaces)
{
    TagCase const& row = GetParam();
    // Starts with old content so that a row expecting an empty text proves the result is
    // overwritten.
    std::string result = "old";
    EXPECT_EQ(ReplaceTags(row.text, NameSet(), result, row.keepUnknown), row.resolved);
    EXPECT_EQ(result, row.result);
}

// Each %% switches between text and tag, so the unclosed "a%%NAME" still resolves NAME and gives
// "aA-12". In "%%%x%%" the first two signs open the tag and the third belongs to its name, "%x",
// which is unknown and is put back whole.
INSTANTIATE_TEST_SUITE_P(
    Tags, ReplaceTagsTable,
    ::testing::Values(TagCase{"empty", "", false, "", true},
                      TagCase{"string property", "Part %%NAME%%", false, "Part A-12", true},
                      TagCase{"number property is unknown", "Part %%COUNT%%", false, "Part ", false},
                      TagCase{"deleted property is unknown", "Part %%DELETED%%", true, "Part %%DELETED%%",
                              false},
                      TagCase{"lone percent signs", "50% off, 100%", false, "50% off, 100%", true},
                      TagCase{"unclosed tag", "a%%NAME", false, "aA-12", true},
                      TagCase{"empty tag name", "%%%%", false, "", false},
                      TagCase{"three percent signs", "%%%x%%", true, "%%%x%%", false}),
    CaseName());

TEST(LabelUtilities, TokenizeAlternatesTextAndTags)
{
    std::vector<std::string> tokens;
    TokenizeTags(tokens, "a%%b%%c%d");
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c%d"}));
    tokens.clear();
    TokenizeTags(tokens, "%%%x");
    // The empty first token keeps the alternation intact: tags sit at odd indexes even when the
    // text begins with one.
    EXPECT_EQ(tokens, (std::vector<std::string>{"", "%x"}));
}

TEST(LabelUtilities, DateTagsAgreeWithPython)
{
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    PersistentProperties none;
    std::string before, result, after;
    // Read the date on both sides of our replacement so that a midnight in between is noticed.
    auto const date = [] {
        return RunPython("import datetime\n"
                         "d = datetime.date.today()\n"
                         "print('%02d %02d %s %04d' % (d.day, d.month, ('%04d' % d.year)[-2:], d.year))\n",
                         "")
            .output;
    };
    before = date();
    EXPECT_TRUE(ReplaceTags("%%DD%% %%MM%% %%YY%% %%YYYY%%", none, result, false));
    after = date();
    if (before != after)
        GTEST_SKIP() << "the date changed during the test";
    // Python's print ends its line with a newline, which the replaced text lacks.
    EXPECT_EQ(result + "\n", before);

    PersistentProperties overriding;
    // A property named like a date tag takes precedence over the date.
    overriding.SetProperty<std::string>("YYYY", "year");
    EXPECT_TRUE(ReplaceTags("%%YYYY%%", overriding, result, false));
    EXPECT_EQ(result, "year");
}

TEST(LabelUtilities, CreateStlNeedsAnOperatorAndPushesZeroBoundsOffTheSurface)
{
    EXPECT_EQ(m_safety_margin, 1000);
    Label label(nullptr, nullptr);
    label.GetParametersUpdate().m_template = "ID %%NAME%% %%NOPE%%";
    label.GetParametersUpdate().m_mode3D = LabelParameters::Raised;
    label.GetParametersUpdate().m_z1 = 0;
    MStlBase mesh;
    std::string resolved = "untouched";
    PersistentProperties const set = NameSet();
    // With no operator installed the call fails before it touches the resolved text. This holds
    // only if no earlier test left an operator behind, hence the reset at the end.
    EXPECT_FALSE(CreateStl(label, &set, mesh, false, &resolved));
    EXPECT_EQ(resolved, "untouched");

    auto recorder = std::make_shared<RecordingOperator>();
    SetTextCreator(recorder);
    EXPECT_TRUE(CreateStl(label, &set, mesh, true, &resolved));
    EXPECT_EQ(resolved, "ID A-12 %%NOPE%%");
    EXPECT_EQ(recorder->text, resolved);
    // For a raised label a z1 of 0 moves to -1000, the margin checked above; for an engraved one
    // it is z2 that moves from 0 to 1000. The shift is made on what the operator receives, not on
    // the caller's label.
    EXPECT_EQ(recorder->z1, -1000);
    EXPECT_EQ(label.GetParameters().m_z1, 0) << "the caller's label is unchanged";

    label.GetParametersUpdate().m_mode3D = LabelParameters::Engraved;
    label.GetParametersUpdate().m_z2 = 0;
    EXPECT_TRUE(CreateStl(label, nullptr, mesh, false, nullptr));
    // A null property set makes both tags unknown, and they are dropped. The space before NAME and
    // the one after it remain. Unresolved tags do not make CreateStl fail, and the output pointer
    // may be null.
    EXPECT_EQ(recorder->text, "ID  ");
    EXPECT_EQ(recorder->z2, 1000);
    SetTextCreator(nullptr);
}
