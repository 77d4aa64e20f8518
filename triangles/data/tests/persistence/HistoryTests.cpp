#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MHistorySax.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

struct KeyGen : MHistoryEvent::IKeyGen
{
    char const* GetKey() const override { return "Repair"; }
    std::string GetHeader() const override { return "Repair mesh"; }
};

TEST(HistoryEvents, NestedEventsMakeOneMilestone)
{
    MHistory history;
    {
        MHistoryEvent outer(history, KeyGen(), false);
        outer.SetComment("outer comment");
        {
            MHistoryEvent inner(history, false);
            inner.SetHeader("ignored");
            inner.OverruleUser("ignored user");
            MHistoryEvent step(history, true);
            step.SetHeader("step");
            step.SetComment("step comment");
            EXPECT_EQ(history.GetDepth(), 2);
        }
        EXPECT_EQ(history.GetDepth(), 1);
        outer.OverruleApplication("App");
    }
    EXPECT_EQ(history.GetDepth(), 0);
    ASSERT_EQ(history.GetMilestones().size(), 1u);
    MHistory::Milestone const& m = *history.GetMilestones()[0];
    EXPECT_EQ(m.m_key, "Repair");
    EXPECT_EQ(m.m_header, "Repair mesh");
    EXPECT_EQ(m.m_comment, "outer comment");
    EXPECT_EQ(m.m_application, "App");
    EXPECT_NE(m.m_user, "ignored user");
    ASSERT_EQ(m.m_subEvents.size(), 1u);
    EXPECT_EQ(m.m_subEvents[0].m_header, "step");
    EXPECT_EQ(m.m_subEvents[0].m_comment, "step comment");
    EXPECT_EQ(m.m_guid.GetUuid().data[6] >> 4, 4);

    {
        MHistoryEvent next(history, false);
    }
    EXPECT_EQ(history.GetMilestones().size(), 2u);
}

TEST(HistoryEvents, SubEventWithoutOpenEventIsSilent)
{
    MHistory history;
    {
        MHistoryEvent step(history, KeyGen(), true);
        step.SetHeader("nothing");
    }
    EXPECT_TRUE(history.GetMilestones().empty());
    EXPECT_EQ(history.GetDepth(), 0);
}

TEST(HistoryDefaults, QuestionMarksUntilSet)
{
    MHistory history;
    MHistory::Milestone const* first = history._AddMilestone();
    if (MHistory::GetUser() == "?")
    {
        EXPECT_EQ(first->m_user, "?");
        EXPECT_EQ(first->m_computer, "?");
        EXPECT_EQ(first->m_application, "?");
    }
    MHistory::SetUser("ada");
    MHistory::SetComputerNameTrevalis("bench");
    MHistory::SetApplication("builder");
    MHistory::Milestone const* second = history._AddMilestone();
    EXPECT_EQ(second->m_user, "ada");
    EXPECT_EQ(second->m_computer, "bench");
    EXPECT_EQ(second->m_application, "builder");
    MHistory::SetUser("?");
    MHistory::SetComputerNameTrevalis("?");
    MHistory::SetApplication("?");
}

TEST(HistoryOrder, NewestFirstThenKeyThenComment)
{
    MHistory history;
    MStlRevisionSystem::MGuid nil;
    auto* old = history._AddMilestoneEx("a", "", "", 10, "", "", "", nil);
    auto* later = history._AddMilestoneEx("a", "", "", 20, "", "", "", nil);
    auto* keyB = history._AddMilestoneEx("b", "", "", 10, "", "", "", nil);
    auto* prefix = history._AddMilestoneEx("a", "", "x", 10, "", "", "", nil);
    auto* high = history._AddMilestoneEx("a", "", "\xE9", 10, "", "", "", nil);
    EXPECT_TRUE(*later < *old);
    EXPECT_TRUE(*keyB < *old);
    EXPECT_TRUE(*prefix < *old) << "a proper prefix is smaller";
    EXPECT_TRUE(*high < *prefix) << "bytes compare unsigned";
    EXPECT_FALSE(*old < *old);
}

TEST(HistoryMerge, EquivalentMilestonesCollapseIntoTheFirst)
{
    MHistory history;
    MStlRevisionSystem::MGuid g1, g2;
    g1.MakeUnique();
    g2.MakeUnique();
    history._AddMilestoneEx("k", "first", "c", 5, "", "", "", g1);
    history._AddMilestoneEx("k", "other", "c", 6, "", "", "", g2);
    history._AddMilestoneEx("k", "second", "c", 5, "", "", "", g2);
    {
        MHistorySax release(&history);
    }
    ASSERT_EQ(history.GetMilestones().size(), 2u);
    EXPECT_EQ(history.GetMilestones()[0]->m_header, "first");
    EXPECT_EQ(history.GetMilestones()[0]->m_guid, g1);
    EXPECT_EQ(history.GetMilestones()[1]->m_header, "other");
}

TEST(HistoryCopy, CopiesAreDeep)
{
    MHistory history;
    history._AddMilestone()->m_subEvents.push_back({"h", "c"});
    MHistory copy(history);
    ASSERT_EQ(copy.GetMilestones().size(), 1u);
    EXPECT_NE(copy.GetMilestones()[0], history.GetMilestones()[0]);
    EXPECT_EQ(copy.GetMilestones()[0]->m_guid, history.GetMilestones()[0]->m_guid);
    MHistory assigned;
    assigned._AddMilestone();
    assigned._AddMilestone();
    assigned = history;
    EXPECT_EQ(assigned.GetMilestones().size(), 1u);
    EXPECT_EQ(assigned.GetMilestones()[0]->m_subEvents.size(), 1u);
    EXPECT_FALSE(history.GetMilestones()[0]->GetTimeString().empty());
    EXPECT_EQ(history.GetMilestones()[0]->GetTimeString().back(), '\n');
}

TEST(HistoryTime, TheTimeTextIsTheCLibrarysFormOfTheLocalTime)
{
    // Days below 10 (a padded day), two-digit days, and years of four digits.
    MHistory history;
    MStlRevisionSystem::MGuid nil;
    for (std::int64_t seconds : {0LL, 1000000000LL, 1700000000LL, 1709251200LL})
    {
        auto const* milestone = history._AddMilestoneEx("", "", "", seconds, "", "", "", nil);
        std::time_t const time = static_cast<std::time_t>(seconds);
        EXPECT_EQ(std::string(std::asctime(std::localtime(&time))), milestone->GetTimeString()) << seconds;
    }
}

// Root of a test file: one "History" element whose content the persister reads.
struct HistoryFile : ISAXPersistHelper
{
    MHistory* history;
    explicit HistoryFile(MHistory* h) : history(h) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "History")
            reader.PushTagHandlerHelper(new MHistorySax(history));
        return true;
    }
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag("History");
        ok = MHistorySax(history).Write(writer) && ok;
        return writer.WriteEndTag("History") && ok;
    }
};

std::string TempFile(std::string const& name)
{
    return ::testing::TempDir() + std::to_string(::getpid()) + "_persist_history_" + name;
}

void WriteXml(std::string const& path, MHistory& history)
{
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
    EXPECT_TRUE(HistoryFile(&history).Write(writer));
    ASSERT_TRUE(writer.Close());
}

void ReadXml(std::string const& path, MHistory& history)
{
    TrevSAX::SAXReader reader(nullptr);
    HistoryFile root(&history);
    reader.Parse(path.c_str(), &root);
}

TEST(HistorySax, RoundTripThroughPlainXml)
{
    MHistory history;
    {
        MHistoryEvent edit(history, KeyGen(), false);
        edit.SetComment("with <markup> & \"quotes\"");
        MHistoryEvent s1(history, true);
        s1.SetHeader("one");
        MHistoryEvent s2(history, true);
        s2.SetComment("two");
    }
    history._AddMilestoneEx("Import", "Imported", "", -5, "u", "c", "a", MStlRevisionSystem::MGuid());
    std::string const path = TempFile("roundtrip.xml");
    WriteXml(path, history);
    std::string const command = "xmllint --noout " + path + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);

    MHistory read;
    ReadXml(path, read);
    ASSERT_EQ(read.GetMilestones().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        MHistory::Milestone const& a = *history.GetMilestones()[i];
        MHistory::Milestone const& b = *read.GetMilestones()[i];
        EXPECT_EQ(a.m_key, b.m_key);
        EXPECT_EQ(a.m_header, b.m_header);
        EXPECT_EQ(a.m_comment, b.m_comment);
        EXPECT_EQ(a.m_timestamp, b.m_timestamp);
        EXPECT_EQ(a.m_user, b.m_user);
        EXPECT_EQ(a.m_computer, b.m_computer);
        EXPECT_EQ(a.m_application, b.m_application);
        EXPECT_EQ(a.m_guid, b.m_guid);
        ASSERT_EQ(a.m_subEvents.size(), b.m_subEvents.size());
        for (std::size_t j = 0; j < a.m_subEvents.size(); ++j)
        {
            EXPECT_EQ(a.m_subEvents[j].m_header, b.m_subEvents[j].m_header);
            EXPECT_EQ(a.m_subEvents[j].m_comment, b.m_subEvents[j].m_comment);
        }
    }
    // Reading the same file again into the same history leaves each milestone once.
    ReadXml(path, read);
    EXPECT_EQ(read.GetMilestones().size(), 2u);
}

struct BadFileCase
{
    char const* name;
    char const* body;
    bool throws;
    std::size_t milestones;
};

class HistorySaxBadInput : public ::testing::TestWithParam<BadFileCase>
{
};

TEST_P(HistorySaxBadInput, RefusedWithoutHarm)
{
    std::string const path = TempFile(std::string(GetParam().name) + ".xml");
    {
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile xmlns:trev=\"urn:trevalis\">"
            << "<History>" << GetParam().body << "</History></trev:ProjectFile>\n";
    }
    MHistory history;
    if (GetParam().throws)
        EXPECT_THROW(ReadXml(path, history), TrevSDK::FileIO::MSAXError::MGeneric);
    else
        EXPECT_NO_THROW(ReadXml(path, history));
    EXPECT_EQ(history.GetMilestones().size(), GetParam().milestones);
}

INSTANTIATE_TEST_SUITE_P(
    HistoryFiles, HistorySaxBadInput,
    ::testing::Values(
        BadFileCase{"stray_values",
                    "<Milestones><Key>k</Key><SubEvent><Header>h</Header></SubEvent></Milestones>", false, 0},
        BadFileCase{"subevent_header_without_subevent",
                    "<Milestones><Milestone><Key>k</Key></Milestone><SubEvent/></Milestones>", false, 1},
        BadFileCase{"bad_guid", "<Milestones><Milestone><Guid>{1234-zz}</Guid></Milestone></Milestones>",
                    true, 1},
        BadFileCase{"unknown_tag", "<Milestones><Milestone><Colour>red</Colour></Milestone></Milestones>",
                    false, 1}));

} // namespace
