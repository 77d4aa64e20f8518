// Damaged AdditiveIndustries and Michelin descriptions and binaries: each read answers false with a
// reason and the job files stay as they were.

#include "RuvoTestSupport.h"

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/michelin/Job.h"

#include <cstdio>

using namespace RuvoTest;

namespace
{
// One textual edit of a good job.xml and the fragment its error must contain. The text in from has
// to occur in the written description, and only its first occurrence is replaced.
struct Case
{
    char const* name;
    std::string from, to, reason;
    // False means ReadBuildJob alone must refuse the file; true sends the case through JobFromFile
    // and the conversion to slices instead.
    bool slices; // the damage shows only when the layers are read
};

// Writes one good job, then applies each case to a fresh copy of its text, so damage never
// accumulates between cases. J is the concrete job type because every read needs a new,
// default-constructed job to fill.
template <class J>
void CheckDamage(std::string const& name, std::unique_ptr<J> job, std::vector<Case> const& cases)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    // A single hatch vector on part 0 gives the job a binary to write, which the cases about
    // binary names depend on.
    AddVectors(s, {{0, 0, 100, 0}}, 0)->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    std::string const folder = JobFolder(name);
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, folder + "/job.xml", true, &error)) << error;
    std::string const good = ReadText(folder + "/job.xml");
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = good;
        // Stops at a search text that no longer matches what the writer produces. Without this,
        // replace would get npos as its position and throw std::out_of_range.
        ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
        text.replace(text.find(c.from), c.from.size(), c.to);
        // The edited copy sits beside job.xml, leaving the original untouched for the comparison
        // at the end.
        std::string const path = folder + "/edited.xml";
        WriteText(path, text);
        if (!c.slices)
        {
            J back;
            EXPECT_FALSE(ReadBuildJob(back, path, &error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            continue;
        }
        TrevAM::BuildJob::JobFromFile source(path, std::make_unique<J>());
        M2DSliceStack read;
        // A failure in either step makes ok false, and the && keeps the conversion from running on
        // a source that did not initialize. The reason checked below tells which failure it was.
        bool const ok = source._Initialize() && source.ConvertToSliceStack(read);
        EXPECT_FALSE(ok);
        EXPECT_NE(source.GetError().find(c.reason), std::string::npos) << source.GetError();
    }
    EXPECT_EQ(ReadText(folder + "/job.xml"), good);
}
} // namespace

TEST(FamilyDamage, AdditiveIndustriesDescriptions)
{
    auto job = std::make_unique<TrevAM::AdditiveIndustries::Job>();
    // The name p is what makes the binary p.bin, the text two of the cases below search for.
    job->GetPart(std::size_t(job->AddDefaultPart()))->Name = "p";
    job->AddDefaultParameterSet();
    // A set value gives the speed case a known text to find, 700.0. The cast to a reference throws
    // if the default set is of another type.
    dynamic_cast<TrevAM::AdditiveIndustries::ParameterSet&>(*job->GetParameterSets()[0]).LaserSpeed = 700;
    job->SetDependencySeed(1);
    CheckDamage("ai-damage", std::move(job),
                {{"NaN oxygen level", "<OxygenLevel>0.0001", "<OxygenLevel>nan", "OxygenLevel", false},
                 {"infinite speed", "<LaserSpeed>700.0", "<LaserSpeed>inf", "LaserSpeed", false},
                 {"unparsable mass", "<Mass>0.000", "<Mass>heavy", "Mass", false},
                 {"unparsable laser index", "<LaserIndex>0", "<LaserIndex>first", "LaserIndex", false},
                 {"binary name leaving the folder", "<Name>p.bin</Name>", "<Name>../x</Name>",
                  "plain file name", false},
                 {"missing binary", "<Name>p.bin</Name>", "<Name>gone.bin</Name>", "Unable to open binary file", true}});
}

TEST(FamilyDamage, MichelinDescriptions)
{
    auto job = std::make_unique<TrevAM::Michelin::Job>();
    job->GetPart(std::size_t(job->AddDefaultPart()))->SkipBinary = false;
    job->GetPart(0)->Name = "p";
    // The part's ID of 3 keeps the two ID cases apart: a search for 3 finds the part's element,
    // while a search for 0 passes over it and reaches the parameter set's.
    job->GetPart(0)->MichelinID = 3;
    job->AddDefaultParameterSet();
    CheckDamage("michelin-damage", std::move(job),
                {{"unparsable part ID", "<MichelinID>3", "<MichelinID>three", "MichelinID", false},
                 {"negative set ID", "<MichelinID>0", "<MichelinID>-2", "MichelinID", false},
                 {"binary name leaving the folder", "<Name>p.bin</Name>", "<Name>../x</Name>",
                  "plain file name", false},
                 {"missing binary", "<Name>p.bin</Name>", "<Name>gone.bin</Name>", "Unable to open binary file", true}});
}
