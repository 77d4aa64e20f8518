// A tag handler of the SAX reader that takes leaf values (ISAXLeafValueTaker) gets the leaves of a long
// list as values, and the reader goes on as after reading them as elements: the elements after the list
// have the same numbers, and the handler that asked for the list keeps its place on the stack.

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/XMLLeafValues.h"
#include "common/threads/AllowedThreads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct Xs : XMLLeafValues
{
    std::vector<std::string> xs;
};

// Makes a value of each "v" with an attribute "x".
struct Converter : IXMLLeafConverter
{
    std::unique_ptr<XMLLeafValues> NewValues() const override { return std::make_unique<Xs>(); }
    bool Append(XMLLeafValues& values, char const* name, char const* const* attributes) const override
    {
        if (std::strcmp(name, "v") != 0)
            return false;
        for (std::size_t i = 0; attributes[i] != nullptr; i += 2)
            if (std::strcmp(attributes[i], "x") == 0)
            {
                static_cast<Xs&>(values).xs.emplace_back(attributes[i + 1]);
                return true;
            }
        return false;
    }
    void RemoveLast(XMLLeafValues& values) const override { static_cast<Xs&>(values).xs.pop_back(); }
};

struct Log
{
    TrevSAX::SAXReader* reader = nullptr;
    std::vector<std::string> seen;
    std::size_t taken = 0;
};

// The handler of a list's children: logs each "v" by its "x", as element or as value.
struct ListHandler : ISAXPersistHelper, ISAXLeafValueTaker
{
    Log& log;
    explicit ListHandler(Log& to) : log(to) {}
    bool HandleTag(std::string const& tag, MSAXReader& from) override
    {
        log.seen.push_back(tag + " " + std::string(from._AttributeView("x")));
        return true;
    }
    std::size_t TakeLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count) override
    {
        auto const& xs = static_cast<Xs const&>(values).xs;
        for (std::size_t i = first; i < first + count; ++i)
            log.seen.push_back("v " + xs[i]);
        log.taken += count;
        return count;
    }
};

// Logs every element outside the lists with its number; each list gets a handler of its own.
struct Root : ISAXPersistHelper
{
    Log& log;
    explicit Root(Log& to) : log(to) {}
    bool HandleTag(std::string const& tag, MSAXReader& from) override
    {
        log.seen.push_back(tag + "#" + std::to_string(log.reader->GetBase().GetNumberOfTags(0)));
        if (tag == "list")
            from.PushTagHandlerHelper(new ListHandler(log));
        return true;
    }
};

Log Read(std::string const& text, bool values)
{
    TrevSAX::SAXReader reader(nullptr);
    if (values)
        reader.SetParallelElements({"list"}, std::make_shared<Converter>());
    Log log;
    log.reader = &reader;
    Root root(log);
    reader.BeginPieces(&root);
    for (std::size_t at = 0; at < text.size(); at += 65536)
        reader.ParsePiece(text.data() + at, std::min<std::size_t>(65536, text.size() - at));
    reader.EndPieces();
    return log;
}

} // namespace

TEST(SAXReaderLeafValues, ElementsAfterTheListKeepTheirNumbersAndHandlers)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc><head/><list>";
    for (std::size_t i = 0; text.size() < (3u << 20); ++i)
        text +=
            i % 1000 == 999 ? "<w x=\"" + std::to_string(i) + "\"/>" : "<v x=\"" + std::to_string(i) + "\"/>";
    text += "</list><after/><list><v x=\"short\"/></list><tail><id>1</id></tail></doc>";
    Log const serial = Read(text, false);
    Log const parallel = Read(text, true);
    EXPECT_EQ(serial.taken, 0u);
    // The reader splits only where the process may run more than one thread (an affinity mask may allow
    // one core of many).
    if (TrevSDK::Common::Threads::AllowedThreads(std::numeric_limits<std::size_t>::max(), 1) > 1)
    {
        EXPECT_GT(parallel.taken, 0u);
    }
    EXPECT_EQ(parallel.seen.size(), serial.seen.size());
    EXPECT_TRUE(parallel.seen == serial.seen);
    // The elements after the list, numbered as the reader numbers them.
    ASSERT_GE(serial.seen.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(parallel.seen.end() - 4, parallel.seen.end()),
              std::vector<std::string>(serial.seen.end() - 4, serial.seen.end()));
}
