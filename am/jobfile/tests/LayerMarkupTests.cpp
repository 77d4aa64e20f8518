// The description's layers are laid out as markup on worker threads: every call the layout takes gives
// the bytes the XML writer gives, what it cannot lay out the same is refused and written by the writer,
// and whole descriptions come out byte for byte as written on one thread.

#include "JobFileTestSupport.h"
#include "RuvoTestSupport.h"

#include "buildjob/ElementsInPieces.h"
#include "buildjob/MarkupLayout.h"

#include "am/jobfile/ruvo/Job.h"
#include "common/threads/Manager.h"
#include "fileio/sax/SAXWriter.h"

#include <functional>

using namespace JobFileTest;
using namespace RuvoTest;
using TrevSDK::Common::Threads::Manager;
using TrevTest::ScratchPath;

namespace
{
using Calls = std::function<void(MSAXWriter&)>;

// The document of a root element holding what `calls` writes: through the writer itself, or laid out by
// MarkupLayout and handed over as markup (`refused` tells whether the layout refused a call).
std::string Document(Calls const& calls, bool laidOut, bool* refused = nullptr)
{
    // Both ways write to the same scratch name, so the text is read back and returned before
    // another call replaces the file.
    std::string const path = ScratchPath("markup.xml");
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectTag("");
    EXPECT_TRUE(writer.OpenXMLBase64(path.c_str()));
    writer.WriteStartTag("Root");
    if (laidOut)
    {
        // The layout fills this string while `calls` runs, so the string is declared first and
        // outlives it.
        std::string markup;
        MarkupLayout layout(markup);
        calls(layout);
        // Whether anything was refused is known only once all calls have run. Refused markup is
        // not handed over, which leaves Root without content, so the text returned then says
        // nothing about the calls.
        if (refused != nullptr)
            *refused = layout.Refused();
        if (!layout.Refused())
            EXPECT_TRUE(writer.WriteMarkup(markup));
    }
    else
        calls(writer);
    writer.WriteEndTag("Root");
    EXPECT_TRUE(writer.Close());
    return ReadText(path);
}

// `refused` is the expected answer of the layout. Where it is true, the test checks that answer
// alone and compares no bytes.
struct LayoutCase
{
    char const* name;
    Calls calls;
    bool refused;
};

class MarkupLayoutCalls : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MarkupLayoutCalls, GiveTheWritersBytesOrAreRefused)
{
    LayoutCase const& c = GetParam();
    bool refused = false;
    std::string const laidOut = Document(c.calls, true, &refused);
    EXPECT_EQ(refused, c.refused);
    if (!c.refused)
        EXPECT_EQ(laidOut, Document(c.calls, false));
}

// Passes the same writer on to the body, so start and end tags stay paired however deeply calls
// are nested.
void Element(MSAXWriter& w, char const* tag, Calls const& body)
{
    w.WriteStartTag(tag);
    body(w);
    w.WriteEndTag(tag);
}

// Numbers must come out like the writer's even for negative zero and NaN. Text that needs
// escaping, holds a blank or a non-ASCII character, or is empty must be refused, and so must a tag
// name starting with a digit, a reference and a blob. The case names become test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, MarkupLayoutCalls,
    ::testing::Values(
        LayoutCase{"EmptyElement", [](MSAXWriter& w) { Element(w, "A", [](MSAXWriter&) {}); }, false},
        LayoutCase{"Nested",
                   [](MSAXWriter& w) {
                       // D follows the closed element B inside A, so the layout must return to the
                       // outer level correctly after a nested element.
                       Element(w, "A", [](MSAXWriter& a) {
                           Element(a, "B", [](MSAXWriter& b) { b.WriteTextElement("C", "42"); });
                           a.WriteTextElement("D", "-7");
                       });
                   },
                   false},
        LayoutCase{"FixedDouble", [](MSAXWriter& w) { w.WriteValue("Mark", 9.0, 3, true); }, false},
        LayoutCase{"FloatLength", [](MSAXWriter& w) { w.WriteValue("Z", 0.05f, 4, true); }, false},
        LayoutCase{"Exponent", [](MSAXWriter& w) { w.WriteValue("E", 1500.0, 3, false); }, false},
        LayoutCase{"NegativeZero", [](MSAXWriter& w) { w.WriteValue("N", -0.0001, 3, true); }, false},
        LayoutCase{"NotFinite", [](MSAXWriter& w) { w.WriteValue("N", std::nan(""), 3, true); }, false},
        LayoutCase{"Attribute",
                   [](MSAXWriter& w) {
                       w.WriteStartTag("Bin");
                       w.WriteAttribute("type", std::string("Vectors"));
                       w.WriteTextElement("Pos", "110");
                       w.WriteEndTag("Bin");
                   },
                   false},
        LayoutCase{"EmptyAttribute",
                   [](MSAXWriter& w) {
                       // An empty attribute is laid out, unlike the empty element text of the
                       // EmptyText case, which is refused.
                       w.WriteStartTag("Bin");
                       w.WriteAttribute("type", std::string());
                       w.WriteEndTag("Bin");
                   },
                   false},
        LayoutCase{"ValueOfOpenElement",
                   [](MSAXWriter& w) {
                       // This overload takes no tag: the number becomes the content of the element
                       // that is already open.
                       w.WriteStartTag("V");
                       w.WriteValue(2.5, 4, true);
                       w.WriteEndTag("V");
                   },
                   false},
        LayoutCase{"TextValue", [](MSAXWriter& w) { w.WriteValue("StartMode", std::string("wait")); }, false},
        LayoutCase{"Escaped", [](MSAXWriter& w) { w.WriteValue("Name", std::string("a&b")); }, true},
        LayoutCase{"Blank", [](MSAXWriter& w) { w.WriteTextElement("Name", "a b"); }, true},
        LayoutCase{"NonAscii", [](MSAXWriter& w) { w.WriteTextElement("Name", "\xC3\xA9"); }, true},
        LayoutCase{"EmptyText", [](MSAXWriter& w) { w.WriteTextElement("Name", ""); }, true},
        LayoutCase{"QuoteInAttribute",
                   [](MSAXWriter& w) {
                       w.WriteStartTag("A");
                       w.WriteAttribute("x", std::string("\""));
                       w.WriteEndTag("A");
                   },
                   true},
        LayoutCase{"BadName", [](MSAXWriter& w) { w.WriteTextElement("1x", "1"); }, true},
        LayoutCase{"Reference", [](MSAXWriter& w) { w.WriteReference("R", nullptr); }, true},
        LayoutCase{"Blob", [](MSAXWriter& w) { w.GetBlob(); }, true}),
    [](::testing::TestParamInfo<LayoutCase> const& info) { return std::string(info.param.name); });

// Elements through WriteElementsInPieces with threads allowed or not.
std::string InPieces(std::size_t count, std::size_t perPiece, bool threads, WriteOneElement const& write,
                     bool& ok)
{
    // The thread settings are static in Manager and would carry over into later tests. The maximum
    // is read before the mode changes and put back after the mode is switched on again; the mode
    // always ends up as true, whatever it was before.
    unsigned long const maximum = Manager::GetMaximumNumberOfThreads();
    Manager::SetThreadMode(threads);
    // The elements go to the real writer here, not to a layout, so WriteElementsInPieces itself
    // decides how to split them. The lambda sets `ok` before Document returns.
    std::string const text = Document(
        [&](MSAXWriter& w) { ok = TrevAM::BuildJob::WriteElementsInPieces(w, count, perPiece, write); },
        false);
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(maximum);
    return text;
}

struct PiecesCase
{
    std::size_t count;
    std::size_t perPiece;
    std::size_t escapedEvery; ///< every n-th element has text the layout refuses (0: none)
    std::size_t failing;      ///< the element whose write answers false (count: none)
};

class ElementsInPieces : public ::testing::TestWithParam<PiecesCase>
{
};

TEST_P(ElementsInPieces, AreWrittenAsOnOneThread)
{
    PiecesCase const c = GetParam();
    // May be called from several threads at once, so it reads the case and changes nothing shared.
    // The element depends on its index alone, which is what makes the two outputs comparable.
    WriteOneElement const write = [&](MSAXWriter& w, std::size_t i) {
        w.WriteStartTag("Layer");
        w.WriteValue("Z", 0.05 * double(i), 4, true);
        // The test for 0 comes first because a remainder by zero is undefined. The angle brackets
        // need escaping: with escapedEvery = 7, elements 0, 7, 14 and so on cannot be laid out.
        if (c.escapedEvery != 0 && i % c.escapedEvery == 0)
            w.WriteValue("Note", std::string("<") + std::to_string(i) + ">");
        w.WriteTextElement("ID", std::to_string(i));
        w.WriteEndTag("Layer");
        // The failing element is written completely before it answers false, so it still appears
        // in the output.
        return i != c.failing;
    };
    bool threadedOk = false;
    bool singleOk = false;
    std::string const threaded = InPieces(c.count, c.perPiece, true, write, threadedOk);
    std::string const single = InPieces(c.count, c.perPiece, false, write, singleOk);
    EXPECT_EQ(threaded, single);
    // A failing index at or beyond the count is never reached, so success is expected; this also
    // covers the empty case, with 0 for both.
    EXPECT_EQ(threadedOk, c.failing >= c.count);
    EXPECT_EQ(singleOk, threadedOk);
    // A failure does not cut the document short: when element 57 of 100 answers false, all 100
    // layers must still be there. Comparing the two outputs alone would miss a loss common to
    // both.
    std::size_t layers = 0;
    for (std::size_t at = single.find("<Layer>"); at != std::string::npos;
         at = single.find("<Layer>", at + 1))
        ++layers;
    EXPECT_EQ(layers, c.count);
}

// Covers no elements, fewer than one piece holds, pieces of one, and counts that do not divide
// evenly (100 by 3, 97 by 8). An escapedEvery of 1 makes every element one the layout refuses. In
// the last case elements 0 and 3 put a refusal and a failure close together.
INSTANTIATE_TEST_SUITE_P(Counts, ElementsInPieces,
                         ::testing::Values(PiecesCase{0, 4, 0, 0}, PiecesCase{1, 4, 0, 1},
                                           PiecesCase{5, 1, 0, 5}, PiecesCase{100, 4, 0, 100},
                                           PiecesCase{100, 3, 7, 100}, PiecesCase{97, 8, 1, 97},
                                           PiecesCase{100, 4, 0, 57}, PiecesCase{100, 5, 9, 3}));

// A description with every kind of layer content, written with threads allowed or not.
std::string Description(Job& job, bool threads)
{
    // Separate names keep the two descriptions of one test apart. Both are written from the same
    // job, so they can be equal only if the first write leaves what is described unchanged.
    std::string const path = ScratchPath(threads ? "threaded.xml" : "single.xml");
    unsigned long const maximum = Manager::GetMaximumNumberOfThreads();
    Manager::SetThreadMode(threads);
    bool const ok = WriteBuildJob(job, path, true);
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(maximum);
    EXPECT_TRUE(ok);
    return ReadText(path);
}

void FillLayers(Job& job, std::size_t layers)
{
    for (std::size_t l = 0; l < layers; ++l)
    {
        auto layer = boost::shared_ptr<DataLayer>(new DataLayer());
        layer->Z = 500 * std::int64_t(l + 1);
        // Every third layer, starting with layer 0, gets a scan time of -1, so the description has
        // to deal with negative times as well as real ones.
        layer->LayerScanTime = l % 3 == 0 ? -1.0 : 0.25 * double(l);
        layer->LayerSummary.MarkDistance = 1234.5 * double(l);
        layer->LayerSummary.XMin = -1000 * std::int64_t(l);
        // Block counts cycle through 0 to 4, so layers without blocks lie between the others and
        // the layers differ in length.
        for (std::size_t b = 0; b < l % 5; ++b)
        {
            DataBlock& block = layer->DataBlocks.emplace_back();
            // With at most four blocks per layer, ten numbers per layer keep the IDs unique: layer
            // 3 has 30, 31 and 32.
            block.ID = std::int64_t(l * 10 + b);
            block.Refs.Part = std::int64_t(b % 2);
            block.Refs.Field = b == 3 ? -1 : std::int64_t(b);
            block.BinaryRef.FileID = 0;
            block.BinaryRef.Pos = std::int64_t(100 + b);
            block.BlockSummary.NumMarkSegments = b;
            block.BlockSummary.JumpDistance = 0.1 * double(b);
            // The third block depends on the two before it in its layer. Layer 3 is the first to
            // have one: block 32 waits for 31 and starts with 30, and the tests below search for
            // that 31.
            if (b == 2)
            {
                block.Timing.StartDelay = 1.5;
                block.Timing.Dependencies.emplace_back(block.ID - 1, DataBlockTiming::eWait);
                block.Timing.Dependencies.emplace_back(block.ID - 2, DataBlockTiming::eStart);
            }
        }
        job.GetLayers().Layers.push_back(layer);
    }
}

TEST(LayerMarkup, GenericDescriptionIsTheSameAsOnOneThread)
{
    Job job;
    // Text that needs escaping lies outside the layers; the layers still go in pieces.
    job.GetGeneralInfo<GeneralInfo>()->JobName = "Platform <1>";
    job.AddDefaultPart();
    job.GetLayers().LayerThickness = 500;
    FillLayers(job, 203);
    std::string const threaded = Description(job, true);
    EXPECT_EQ(threaded, Description(job, false));
    // Equal outputs could both lack the dependencies, so one known entry, from block 32 of layer
    // 3, is looked up as well.
    EXPECT_NE(threaded.find("<Dep><ID>31</ID><StartMode>wait</StartMode></Dep>"), std::string::npos);
}

TEST(LayerMarkup, RuvoDescriptionIsTheSameAsOnOneThread)
{
    auto job = MakeRuvoJob(2);
    job->SetRecoatingTime(2.5);
    FillLayers(*job, 203);
    // A part name that needs escaping lies outside the layers; the layers still go in pieces.
    job->GetPart(0)->Name = "a<b";
    std::string const threaded = Description(*job, true);
    EXPECT_EQ(threaded, Description(*job, false));
    // The same dependency on block 31 as in the generic test, but in this family's markup, so the
    // family's own layer writing is shown to have run.
    EXPECT_NE(threaded.find("<DependsOn><DataBlock><Reference>31</Reference><StartMode>wait</StartMode>"),
              std::string::npos);
}

} // namespace
