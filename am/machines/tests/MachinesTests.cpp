/*
 * Tests how machine parameter objects are made through a replaceable process-wide factory and how
 * they are stored in XML. A counting factory shows when the installed one is asked, and a small
 * document root writes and reads one Machine element through the handlers of the object. A logging
 * wrapper around the reading handler records its answer for each child tag. The factory outlives a
 * single test, so the tests that install one clear it again at their end.
 */
#include "am/common/objects/SaxUtilities.h"
#include "am/machines/MachineParameters.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace TrevAM;

namespace
{

class CountingFactory : public Machines::IFactoryMachineParameters
{
public:
    explicit CountingFactory(bool returnsNothing) : m_returnsNothing(returnsNothing) {}
    std::shared_ptr<IMachineParameters> CreateMachineParameters() override
    {
        // Counted before the result is chosen, so a factory that returns nothing still shows that
        // it was asked.
        ++calls;
        return m_returnsNothing ? nullptr : std::make_shared<BaseMachineParameters>();
    }
    // Atomic because the replacement test lets several threads call the same factory.
    std::atomic<int> calls{0};

private:
    bool m_returnsNothing;
};

// Passes every call on to the machine object's reader and keeps the answers it gave for tags.
class AnswerLog : public ISAXPersistHelper
{
public:
    // Takes ownership of the inner helper but just refers to the answers, which must outlive this
    // object.
    AnswerLog(ISAXPersistHelper* inner, std::vector<std::string>& answers)
        : m_inner(inner), m_answers(answers)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        bool const taken = m_inner->HandleTag(tag, reader);
        m_answers.push_back(tag + (taken ? " taken" : " not taken"));
        return taken;
    }

private:
    std::unique_ptr<ISAXPersistHelper> m_inner;
    std::vector<std::string>& m_answers;
};

// A platform-like root: one "Machine" element written and read through the object's handlers.
class MachineRoot : public ISAXPersist
{
public:
    // May be empty before reading, since HandleTag then creates the object. Write needs it to be
    // set.
    std::shared_ptr<IMachineParameters> machine;
    std::vector<std::string> answers; // what the machine object's reader said of each child
    bool Write(MSAXWriter& writer) const override
    {
        // The cast picks the const form of CreateSaxHandler. The handler is new for this write and
        // is deleted at the end of it.
        std::unique_ptr<ISAXPersistHelper> handler(
            const_cast<IMachineParameters const&>(*machine).CreateSaxHandler());
        // Stops at the first failure, so no end tag follows content that could not be written.
        return writer.WriteStartTag("Machine") && handler->Write(writer) && writer.WriteEndTag("Machine");
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // No parent means that this is the root element, which is accepted under whatever name it
        // has.
        if (reader.GetParentTag(1).empty())
            return true;
        // Other children of the root, such as After in the test below, are refused.
        if (tag != "Machine")
            return false;
        if (!machine)
            machine = Machines::CreateInstance();
        reader.PushTagHandlerHelper(new AnswerLog(machine->CreateSaxHandler(), answers));
        return true;
    }
};

} // namespace

TEST(Machines, WithoutAFactoryEveryRequestGetsItsOwnBaseObject)
{
    // Starts from a known state, whatever factory was installed before.
    Machines::SetFactory(nullptr);
    auto a = Machines::CreateInstance();
    auto b = Machines::CreateInstance();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(dynamic_cast<BaseMachineParameters*>(a.get()), nullptr);
    std::unique_ptr<IMachineParameters> clone(a->Clone());
    EXPECT_NE(clone.get(), a.get());
    std::unique_ptr<ISAXPersistHelper> h1(a->CreateSaxHandler()), h2(a->CreateSaxHandler());
    EXPECT_NE(h1.get(), h2.get());
}

TEST(Machines, InstalledFactoryIsUsedAndUninstallingRestoresTheBase)
{
    auto factory = std::make_shared<CountingFactory>(false);
    Machines::SetFactory(factory);
    Machines::CreateInstance();
    EXPECT_EQ(factory->calls, 1);
    Machines::SetFactory(nullptr);
    Machines::CreateInstance();
    EXPECT_EQ(factory->calls, 1);
}

TEST(Machines, AFactoryThatReturnsNothingStillYieldsABaseObject)
{
    auto factory = std::make_shared<CountingFactory>(true);
    Machines::SetFactory(factory);
    auto made = Machines::CreateInstance();
    EXPECT_EQ(factory->calls, 1);
    // The null result is replaced by a base object, so the caller still gets something usable.
    EXPECT_NE(dynamic_cast<BaseMachineParameters*>(made.get()), nullptr);
    Machines::SetFactory(nullptr);
}

TEST(Machines, FactoryCanBeReplacedWhileOtherThreadsCreate)
{
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 3; ++t)
        users.emplace_back([&] {
            while (!stop)
                if (Machines::CreateInstance())
                    ++made;
        });
    // Walks through a cycle of four: a factory that returns nothing, none, a working factory,
    // none. The last round, 499, leaves none installed.
    for (int i = 0; i < 500; ++i)
        Machines::SetFactory(i % 2 == 0 ? std::make_shared<CountingFactory>(i % 4 == 0) : nullptr);
    // The swaps may be over before the threads have started, so the test waits until 100 objects
    // were really made before it stops them.
    while (made < 100)
        std::this_thread::yield();
    stop = true;
    for (auto& user : users)
        user.join();
    Machines::SetFactory(nullptr);
}

TEST(Machines, EmptyMachineElementIsWrittenAndChildrenAreSkippedOnReading)
{
    MachineRoot root;
    root.machine = Machines::CreateInstance();
    std::string const path = TrevTest::ScratchPath("machine.xml");
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    ASSERT_TRUE(SaxUtilities::WriteFile(path, root, options));
    if (TrevTest::HaveTool("xmllint"))
    {
        // node() counts text as well as elements, so even white space inside Machine would make
        // this fail.
        auto const count = TrevTest::RunTool("xmllint --xpath 'count(/*/Machine/node())' '" + path + "'");
        EXPECT_EQ(count.output, "0\n");
        EXPECT_EQ(TrevTest::RunTool("xmllint --noout '" + path + "'").status, 0);
    }

    std::string const withChildren = TrevTest::ScratchPath("children.xml");
    TrevTest::WriteBytes(withChildren,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Machine><Laser><Power>200"
                         "</Power></Laser><Name>x</Name></Machine><After/></Root>\n");
    MachineRoot back;
    ASSERT_TRUE(SaxUtilities::ReadFile(withChildren, back));
    EXPECT_NE(dynamic_cast<BaseMachineParameters*>(back.machine.get()), nullptr);
    // Power is not in the list because the refused Laser element is skipped with its content.
    // After is missing too, as it is a child of the root and goes to the root's handler instead of
    // the machine's.
    EXPECT_EQ(back.answers, (std::vector<std::string>{"Laser not taken", "Name not taken"}));
}
