/*
 * Checks a ticket that keeps the build volume as six named doubles in a property set called
 * BuildVolume and can be saved to XML and loaded back. The tests work from two sides:
 * GetBuildVolume and SetBuildVolume give the typed view, while VolumeSet reaches the stored
 * entries directly to plant wrong types, removals and extra entries. The last two tests go through
 * scratch files, and the first of these also lets xmllint and Python read the result.
 */
#include "am/common/properties/PersistentProperty.h"
#include "am/qrxfileio/BuildTicket.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TrevAM;

namespace
{

// Dereferences the result unchecked, so the set must already exist, as it does in a new ticket.
// The tests that pass true for {PART} get a set made for them instead.
PersistentProperties& VolumeSet(BuildTicket& ticket)
{
    return *ticket.GetStore().GetProperties("BuildVolume", false);
}

} // namespace

TEST(BuildTicket, ANewTicketHasTheDefaultVolume)
{
    BuildTicket ticket;
    EXPECT_TRUE(ticket.GetStore().HasProperties("BuildVolume"));
    BuildTicket::BuildVolume const volume = ticket.GetBuildVolume();
    EXPECT_EQ(volume.posx, 0);
    EXPECT_EQ(volume.posy, 0);
    EXPECT_EQ(volume.posz, 0);
    EXPECT_EQ(volume.dimx, 2500000);
    EXPECT_EQ(volume.dimy, 2500000);
    EXPECT_EQ(volume.dimz, 2500000);
}

TEST(BuildTicket, OnlyAPresentDoubleReplacesADefault)
{
    struct Case
    {
        char const* what;
        std::function<void(PersistentProperties&)> store;
        double dimx;
    };
    // A stored 1234 counts just while it is a live double. As text, as a long or after removal,
    // dimx reads 2500000 again.
    Case const cases[] = {
        {"double", [](PersistentProperties& set) { set.SetProperty<double>("dimx", 1234.0); }, 1234.0},
        {"deleted double",
         [](PersistentProperties& set) {
             set.SetProperty<double>("dimx", 1234.0);
             set.RemoveProperty("dimx", true);
         },
         2500000},
        {"text", [](PersistentProperties& set) { set.SetProperty<std::string>("dimx", "1234"); }, 2500000},
        {"integer", [](PersistentProperties& set) { set.SetProperty<long>("dimx", 1234); }, 2500000},
    };
    for (Case const& c : cases)
    {
        BuildTicket ticket;
        c.store(VolumeSet(ticket));
        EXPECT_EQ(ticket.GetBuildVolume().dimx, c.dimx) << c.what;
        // The neighbouring value keeps its default whatever dimx holds, so one unusable entry does
        // not affect the others.
        EXPECT_EQ(ticket.GetBuildVolume().dimy, 2500000) << c.what;
    }
}

TEST(BuildTicket, SettingTheVolumeRevivesAndOverwrites)
{
    BuildTicket ticket;
    // Leaves posz behind as a removed entry, which SetBuildVolume then has to bring back with the
    // new value 30.
    VolumeSet(ticket).SetProperty<double>("posz", 7.0);
    VolumeSet(ticket).RemoveProperty("posz", true);
    BuildTicket::BuildVolume volume;
    volume.posx = -10;
    volume.posy = 20;
    volume.posz = 30;
    volume.dimx = 100;
    volume.dimy = 200;
    volume.dimz = 300;
    ticket.SetBuildVolume(volume);
    BuildTicket::BuildVolume const read = ticket.GetBuildVolume();
    EXPECT_EQ(read.posx, -10);
    EXPECT_EQ(read.posz, 30);
    EXPECT_EQ(read.dimz, 300);
    // Three positions and three dimensions make six; a revived posz counted twice would give
    // seven.
    EXPECT_EQ(VolumeSet(ticket).GetNumProperties(), 6u);
}

TEST(BuildTicket, CleanUpRemovesOnlyObjectTypes)
{
    BuildTicket ticket;
    ticket.SetBuildVolume({});
    VolumeSet(ticket).SetProperty<std::string>("ObjectType", "TypePlatform");
    PersistentProperties& part = *ticket.GetStore().GetProperties("{PART}", true);
    part.SetProperty<std::string>("ObjectType", "TypePartInstance");
    part.SetProperty<std::string>("Name", "bracket");
    // The reference part is used again below, so the clean-up has to strip entries while leaving
    // the sets themselves in place.
    ticket.CleanUp();
    EXPECT_FALSE(VolumeSet(ticket).HasProperty("ObjectType"));
    EXPECT_FALSE(part.HasProperty("ObjectType"));
    EXPECT_EQ(VolumeSet(ticket).GetNumProperties(), 6u);
    EXPECT_EQ(*part.GetProperty<std::string>("Name"), "bracket");
}

TEST(BuildTicket, SavedTicketsLoadBackAndOutsideToolsReadThem)
{
    BuildTicket ticket;
    BuildTicket::BuildVolume volume;
    volume.posx = 1.5;
    volume.dimz = 1800000;
    ticket.SetBuildVolume(volume);
    ticket.GetStore().GetProperties("{PART}", true)->SetProperty<std::string>("Name", "bracket");
    std::string const path = TrevTest::ScratchPath("ticket.xml");
    ASSERT_TRUE(SaveBuildTicket(path, ticket));

    BuildTicket read;
    ASSERT_TRUE(LoadBuildTicket(path, read));
    EXPECT_EQ(read.GetBuildVolume().posx, 1.5);
    EXPECT_EQ(read.GetBuildVolume().dimz, 1800000);
    // dimx was never set by hand, so the default travels through the file as well.
    EXPECT_EQ(read.GetBuildVolume().dimx, 2500000);
    ASSERT_NE(read.GetStore().GetProperties("{PART}"), nullptr);
    EXPECT_EQ(*read.GetStore().GetProperties("{PART}")->GetProperty<std::string>("Name"), "bracket");

    TrevTest::CommandResult const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    // ElementTree matches the bare names Properties and Property only outside a namespace, so the
    // root element alone may carry urn:Trevalis. Putting the inner elements into it would leave v
    // empty and make the lookup of posx fail.
    TrevTest::CommandResult const values = TrevTest::RunTool(
        std::string(TrevTestPython3()) +
        " -c \"import sys, xml.etree.ElementTree as ET\n"
        "r = ET.parse(sys.argv[1]).getroot()\n"
        "v = {p.get('Name'): float(p.text) for s in r.iter('Properties') if s.get('ID') == 'BuildVolume'"
        " for p in s.iter('Property')}\n"
        "print(r.tag, v['posx'], v['dimx'], v['dimz'])\" '" +
        path + "'");
    EXPECT_EQ(values.status, 0) << values.output;
    EXPECT_EQ(values.output, "{urn:Trevalis}TrevalisBuildTicket 1.5 2500000.0 1800000.0\n");
}

TEST(BuildTicket, LoadingAMissingOrBrokenFileFails)
{
    BuildTicket ticket;
    EXPECT_FALSE(LoadBuildTicket(TrevTest::ScratchPath("absent.xml"), ticket));
    std::string const broken = TrevTest::ScratchPath("broken.xml");
    // Neither element is closed, so the parser meets the end of the text too early.
    TrevTest::WriteBytes(broken, "<TrevalisBuildTicket><Properties ID=\"x\">");
    EXPECT_FALSE(LoadBuildTicket(broken, ticket));
    // The ticket has been through two failed loads and still answers with its default volume.
    EXPECT_EQ(ticket.GetBuildVolume().dimx, 2500000);
}
