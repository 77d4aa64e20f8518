// The job form: the operator's record and input stack written in internal units and read back into the
// caller's objects; a job without record or without a stack input writes and reads only what it has.

#include "FailingTagWriter.h"
#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/processing/M2DSliceStackPostProcessOperatorSax.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "am/common/objects/SaxUtilities.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

using namespace M2DSliceStackPostProcess;

namespace
{
// Writes an operator's parameter record and input stack as an XML job and reads them back through
// the same operator. This wrapper supplies the surrounding element and leaves its content to
// OperatorSax in both directions. The operator refers to the objects given to SetParameters and
// SetInput, so a load fills the caller's own objects, which must outlive it. The failure tests
// bypass the wrapper and hand OperatorSax a writer that refuses one chosen element.
class JobDocument : public ISAXPersist
{
public:
    explicit JobDocument(Operator& op) : m_operator(op) {}
    bool Write(MSAXWriter& writer) const override
    {
        // A named local, so that it is still alive while the operator's content is written inside
        // the element.
        MSAXTagWriter tag(writer, "Job");
        return OperatorSax(&m_operator).Write(writer);
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // A tag without parents is accepted under any name and starts no operator reader; only a
        // Job tag below it does.
        if (reader.GetNumParentTags() == 0)
            return true;
        if (tag != "Job")
            return false;
        // The new reader works on the same operator, so what it reads ends up in the objects bound
        // to that operator.
        reader.PushTagHandlerHelper(new OperatorSax(&m_operator));
        return true;
    }

private:
    Operator& m_operator;
};

bool Save(std::string const& path, Operator& op)
{
    JobDocument doc(op);
    TrevAM::SaxUtilities::WriteOptions options;
    // The tests search the written file for element names, which needs readable text.
    options.plainXML = true;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    return TrevAM::SaxUtilities::WriteFile(path, doc, options);
}

bool Load(std::string const& path, Operator& op)
{
    JobDocument doc(op);
    return TrevAM::SaxUtilities::ReadFile(path, doc);
}

void FillStack(M2DSliceStack& stack)
{
    // Gives heights 1000, 3000 and 5000 and widths 1000, 1100 and 1200, so a swapped or repeated
    // slice shows in the comparison.
    for (int i = 0; i < 3; ++i)
        slicetest::AddContour(*stack.AddSlicePosition(1000 + 2000 * i)->GetBorderUpdate(),
                              slicetest::RectCW(0, 0, 1000 + 100 * i, 500));
}
TEST(PostProcessJobSax, AWriterThatCannotTakeTheRecordsFrameIsReported)
{
    Parameters const parameters;
    Operator op;
    op.SetParameters(parameters);
    using saxtest::FailingTagWriter;
    // A control run: no element has this name, so the writer refuses nothing, and the failures
    // below can be put down to the chosen element.
    FailingTagWriter fine("NoSuchElement", FailingTagWriter::At::Start);
    ASSERT_TRUE(OperatorSax(&op).Write(fine));
    for (auto at : {FailingTagWriter::At::Start, FailingTagWriter::At::End})
    {
        FailingTagWriter writer("Parameters", at);
        EXPECT_FALSE(OperatorSax(&op).Write(writer)) << int(at);
    }
}

TEST(PostProcessJobSax, AWriterThatCannotTakeTheInputStackIsReported)
{
    Parameters const parameters;
    M2DSliceStack input; // without slices: the null writer takes no slice data
    Operator op;
    op.SetParameters(parameters);
    op.SetInput(&input);
    using saxtest::FailingTagWriter;
    FailingTagWriter fine("NoSuchElement", FailingTagWriter::At::Start);
    ASSERT_TRUE(OperatorSax(&op).Write(fine));
    // Covers the opening and closing of the stack's frame and a single value inside it, since each
    // failure must reach the result of Write.
    for (auto const& [tag, at] : {std::pair{"Input", FailingTagWriter::At::Start},
                                  std::pair{"Input", FailingTagWriter::At::End},
                                  std::pair{"NumSlices", FailingTagWriter::At::Element}})
    {
        FailingTagWriter writer(tag, at);
        EXPECT_FALSE(OperatorSax(&op).Write(writer)) << tag << " " << int(at);
    }
}
} // namespace

TEST(PostProcessJobSax, RecordAndStackComeBackIntoTheCallersObjects)
{
    Parameters written;
    written.Borders.NumberOfBorders = 3;
    written.Borders.BorderOffset = 4321;
    written.Hatching.Angle = 33.0;
    M2DSliceStack input;
    FillStack(input);
    Operator op;
    op.SetParameters(written);
    op.SetInput(&input);
    std::string const path = TrevTest::ScratchPath("job.xml");
    ASSERT_TRUE(Save(path, op));
    std::string const text = TrevTest::ReadBytes(path);
    EXPECT_NE(text.find("<BorderOffset>4321"), std::string::npos) << "lengths are internal units";

    // Fresh objects, known to the load only through the operator, so equality below shows that it
    // filled them in place.
    Parameters read;
    M2DSliceStack stack;
    Operator target;
    target.SetParameters(read);
    target.SetInput(&stack);
    ASSERT_TRUE(Load(path, target));
    EXPECT_TRUE(read == written);
    // Stops on a different count, so that the index below is valid in both stacks.
    ASSERT_EQ(stack.GetNumSlices(), input.GetNumSlices());
    for (std::size_t i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* a = static_cast<M2DSliceStack const&>(input).GetSlice(i);
        M2DSlice const* b = static_cast<M2DSliceStack const&>(stack).GetSlice(i);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->GetZArea().z, b->GetZArea().z);
        ASSERT_NE(b->GetBorder().GetFirstContour(), nullptr);
        EXPECT_EQ(slicetest::Points(*b->GetBorder().GetFirstContour()),
                  slicetest::Points(*a->GetBorder().GetFirstContour()));
    }
}

TEST(PostProcessJobSax, OnlyWhatTheOperatorHoldsIsWrittenAndRead)
{
    // No record, no input: an empty job element.
    Operator empty;
    std::string const path = TrevTest::ScratchPath("empty-job.xml");
    ASSERT_TRUE(Save(path, empty));
    std::string const text = TrevTest::ReadBytes(path);
    // Searched without the closing bracket, so that an empty element or one with attributes would
    // be found too.
    EXPECT_EQ(text.find("<Parameters"), std::string::npos);
    EXPECT_EQ(text.find("<Input"), std::string::npos);

    // A full job read by an operator without record or input: both elements are skipped, nothing breaks.
    Parameters written;
    M2DSliceStack input;
    FillStack(input);
    Operator full;
    full.SetParameters(written);
    full.SetInput(&input);
    std::string const fullPath = TrevTest::ScratchPath("full-job.xml");
    ASSERT_TRUE(Save(fullPath, full));
    Operator reader;
    // Elements with nowhere to go must not make the load fail.
    EXPECT_TRUE(Load(fullPath, reader));
    // Reading must not give the operator a record or stack that the caller never supplied.
    EXPECT_EQ(reader.GetParameters(), nullptr);
    EXPECT_EQ(reader.GetInput(), nullptr);
}
