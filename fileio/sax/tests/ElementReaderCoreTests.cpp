/*
 * Parses short XML strings with handlers that write each logged call into one string list, then
 * compares that list with the exact expected sequence. A callback scripts the handler for each
 * test: it can push another handler or a helper, decline an element, query the reader or throw.
 * Handlers live on the test's stack and are passed by address, while helpers are allocated and
 * handed over to the reader. The last tests also use the core reader directly, for the parser
 * handle and for blob descriptions.
 */
#include "MSAXReaderImpBase.h"
#include "fileio/sax/MSAXError.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

/// Logs what it is offered and answers from a small script.
struct Probe : ISAXPersist
{
    // Shared by address, so calls to different objects land in one list and their relative order
    // can be checked. The list must outlive everything that writes to it.
    std::vector<std::string>* log;
    std::string name;
    std::function<bool(std::string const&, MSAXReader&)> on_tag;
    unsigned id = 0;

    Probe(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}

    void SetDefaults() override { log->push_back(name + " defaults"); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        log->push_back(name + " tag " + tag);
        return on_tag ? on_tag(tag, reader) : true;
    }
    void HandleEndTag(std::string const& tag) override { log->push_back(name + " end " + tag); }
    void SetObjectId(unsigned value) override { id = value; }
};

struct Helper : ISAXPersistHelper
{
    std::vector<std::string>* log;
    std::string name;
    Helper(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    ~Helper() override { log->push_back(name + " destroyed"); }
    void InitAfterLoading() override { log->push_back(name + " init"); }
};

using Log = std::vector<std::string>;

} // namespace

// The id sits inside c, so 7 goes to the child that the root pushed for c, not to the root.
// Pushing gives the child its defaults before its first tag. The end of c goes back to the root,
// which was the one offered c.
TEST(ElementReaderCore, IdRegistersTheContainingObjectAndIsHidden)
{
    Log log;
    Probe root(&log, "root");
    Probe child(&log, "child");
    root.on_tag = [&](std::string const& tag, MSAXReader& reader) {
        if (tag == "c")
            reader.PushTagHandler(&child);
        return true;
    };
    SAXTest::TestSAXReader reader;
    reader.ParseText("<r><c><id>7</id><v>1</v></c></r>", &root);
    EXPECT_EQ(child.id, 7u);
    EXPECT_EQ(root.id, 0u);
    EXPECT_EQ(log, (Log{"root tag r", "root tag c", "child defaults", "child tag v", "child end v",
                        "root end c", "root end r"}));
    EXPECT_EQ(reader.m_references.GetReferences().at(7), static_cast<ISAXReference*>(&child));
}

// With the switch off, id is an ordinary element: it is offered and ended like the others, and
// SetObjectId is not called.
TEST(ElementReaderCore, IdsReachHandlersWhenTheReaderDoesNotHandleThem)
{
    Log log;
    Probe root(&log, "root");
    SAXTest::TestSAXReader reader;
    reader.Core().SetHandleIDsOurselves(false);
    reader.ParseText("<r><id>7</id></r>", &root);
    EXPECT_EQ(root.id, 0u);
    EXPECT_EQ(log, (Log{"root tag r", "root tag id", "root end id", "root end r"}));
}

TEST(ElementReaderCore, EmptyOrInvalidIdRegistersNothing)
{
    for (char const* doc :
         {"<r><c><id></id></c></r>", "<r><c><id>x1</id></c></r>", "<r><c><id>-1</id></c></r>"})
    {
        Log log;
        Probe root(&log, "root");
        SAXTest::TestSAXReader reader;
        reader.ParseText(doc, &root);
        // One entry is the expected size for each of these documents, so the check compares with
        // 1, not 0.
        EXPECT_EQ(reader.m_references.GetReferences().size(), 1u) << doc;
    }
}

// Returning false hides a and b entirely, yet the end of skip still arrives and parsing resumes
// with the next sibling.
TEST(ElementReaderCore, SkippedElementShowsOnlyItsOwnEnd)
{
    Log log;
    Probe root(&log, "root");
    root.on_tag = [](std::string const& tag, MSAXReader&) { return tag != "skip"; };
    SAXTest::TestSAXReader reader;
    reader.ParseText("<r><skip><a><b/></a></skip><next/></r>", &root);
    EXPECT_EQ(log, (Log{"root tag r", "root tag skip", "root end skip", "root tag next", "root end next",
                        "root end r"}));
}

TEST(ElementReaderCore, TagNumbersAndParents)
{
    Log log;
    Probe root(&log, "root");
    SAXTest::TestSAXReader reader;
    std::vector<std::string> seen;
    root.on_tag = [&](std::string const& tag, MSAXReader& r) {
        if (tag == "c")
        {
            // At c three elements are open and the argument is subtracted from that depth: 3 - 0 =
            // 3, 3 - 2 = 1, 3 - 3 = 0. Parent level 0 is the current element itself, a level past
            // the root gives an empty string, and the parent count leaves c out, hence 2.
            seen.push_back(std::to_string(reader.Core().GetNumberOfTags(0)));
            seen.push_back(std::to_string(reader.Core().GetNumberOfTags(2)));
            seen.push_back(std::to_string(reader.Core().GetNumberOfTags(3)));
            seen.push_back(r.GetParentTag(0) + "/" + r.GetParentTag(1) + "/" + r.GetParentTag(2));
            seen.push_back("[" + r.GetParentTag(5) + "]");
            seen.push_back(std::to_string(r.GetNumParentTags()));
            seen.push_back(reader.Core().GetCurrentTag());
        }
        return true;
    };
    reader.ParseText("<a><b><c/></b></a>", &root);
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "1", "0", "c/b/a", "[]", "2", "c"}));
}

TEST(ElementReaderCore, StopParsingNamesTheInnermostElementAndResolves)
{
    struct Resolving : Probe
    {
        bool resolved = false;
        using Probe::Probe;
        void ResolveReferences(MSAXReader&) override { resolved = true; }
    };
    Log log;
    Resolving root(&log, "root");
    root.on_tag = [&](std::string const& tag, MSAXReader& reader) {
        // Runs for each element offered, so the same object has been added three times when stop
        // throws.
        reader.AddToReferenceResolver(&root);
        if (tag == "stop")
            throw TrevSDK::FileIO::MSAXError::MStopParsing();
        return true;
    };
    SAXTest::TestSAXReader reader;
    try
    {
        reader.ParseText("<r><a><stop>1</stop></a><b/></r>", &root);
        FAIL() << "no exception";
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing const& stop)
    {
        EXPECT_EQ(stop.m_tag, "stop");
        EXPECT_EQ(stop.GetCode(), 524u);
        EXPECT_TRUE(stop.GetText().empty());
    }
    // References are resolved even though the parse ended in an exception. The log ends at stop:
    // no end calls follow and b is not offered.
    EXPECT_TRUE(root.resolved);
    EXPECT_EQ(log.back(), "root tag stop");
}

TEST(ElementReaderCore, HelpersAreOwnedInitialisedInOrderAndDestroyedOnNextParse)
{
    Log log;
    Probe root(&log, "root");
    root.on_tag = [&](std::string const& tag, MSAXReader& reader) {
        if (tag == "h1" || tag == "h2")
            reader.PushTagHandlerHelper(new Helper(&log, tag));
        return true;
    };
    SAXTest::TestSAXReader reader;
    reader.ParseText("<r><h1><x/></h1><h2/></r>", &root);
    log.clear();
    reader.InitHelpersAfterLoading();
    EXPECT_EQ(log, (Log{"h1 init", "h2 init"}));
    log.clear();
    // A new parse first destroys the previous helpers, in the order they were pushed, before its
    // own first tag is handled.
    reader.ParseText("<r/>", &root);
    EXPECT_EQ(log, (Log{"h1 destroyed", "h2 destroyed", "root tag r", "root end r"}));
}

TEST(ElementReaderCore, MalformedXmlAndMissingEndTagAction)
{
    Log log;
    Probe root(&log, "root");
    SAXTest::TestSAXReader reader;
    EXPECT_THROW(reader.ParseText("<r><a></r>", &root), TrevSDK::FileIO::MSAXError::MParse);
    EXPECT_THROW(reader.Core().ParseXMLThrow("<r>"), TrevSDK::FileIO::MSAXError::MParse); // no parser

    TrevSAX::MReadReferences refs;
    TrevSAX::MSAXReaderImpBase core(reader, refs, nullptr);
    core.InitializeParser(&root);
    // The null third argument leaves an empty callable, and invoking it during the parse throws
    // std::bad_function_call.
    EXPECT_THROW(core.ParseXMLThrow("<r/>"), std::bad_function_call);
    // The handle survives the failed parse, so the first call frees it and returns true; the
    // second finds nothing left to free.
    EXPECT_TRUE(core.FreeParserHandle());
    EXPECT_FALSE(core.FreeParserHandle());
}

TEST(ElementReaderCore, BlobInfoText)
{
    // The text must hold offset, size and name split by blanks, with blanks allowed at either end.
    // Empty text, a missing name or a non-numeric offset is refused.
    struct Case
    {
        char const* text;
        bool ok;
    } const cases[] = {{"<b>12 34 blob_0001</b>", true},
                       {"<b> 1 2 x </b>", true},
                       {"<b></b>", false},
                       {"<b>1 2</b>", false},
                       {"<b>a 2 x</b>", false}};
    for (auto const& c : cases)
    {
        Log log;
        Probe root(&log, "root");
        SAXTest::TestSAXReader reader;
        int offset = -1, size = -1;
        std::string name;
        bool ok = false;
        root.on_tag = [&](std::string const&, MSAXReader&) {
            ok = reader.Core().ReadBlobInfo(offset, size, name);
            return true;
        };
        reader.ParseText(c.text, &root);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok && std::string(c.text) == "<b>12 34 blob_0001</b>")
        {
            EXPECT_EQ(offset, 12);
            EXPECT_EQ(size, 34);
            EXPECT_EQ(name, "blob_0001");
        }
    }
}
