// Named profiles: lookup, equality, the element layout of a collection and the seeding from a base.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/NamedProfiles.h"

#include <gtest/gtest.h>

using namespace GenericBuildParameters;
using namespace BuildParamsTest;

namespace
{

// The smallest value a profile can carry: one distance and one plain number. NamedProfile<Rec>
// converts to Rec const&, so the tests can compare just these two values and leave the name and
// flags out.
struct Rec
{
    long width = 0;
    double factor = 1.0;
    bool operator==(Rec const& o) const { return width == o.width && factor == o.factor; }
};

class RecSax : public GenericSaxHandler
{
public:
    // NamedProfilesSax builds one of these per element from a value pointer and a unit, so this
    // parameter list has to stay as it is. The handlers read straight into the fields of r, which
    // must therefore outlive them.
    RecSax(Rec* r, Units units)
    {
        // Width is converted between the internal unit and the file's unit, while Factor passes
        // through unchanged. In millimetres a width of 500 is written as 0.0500, but a factor of 2
        // stays 2.
        PushHandler(new SingleItemHandlerDistanceValue("Width", r->width, units));
        PushHandler(new SingleItemHandlerSimple<double>("Factor", r->factor));
    }
};

using Recs = NamedProfiles<Rec>;
using RecsSax = NamedProfilesSax<Rec, RecSax>;

// The root of the test documents: the collection in a group "Profiles".
class RootSax : public GenericSaxHandler
{
public:
    // With a null base, a newly read profile starts from the target's own default. With a base, it
    // starts from the base's profile of the same name, or from the base's default if there is
    // none.
    RootSax(Recs* recs, Units units, Recs const* base = nullptr)
    {
        PushHandler(new SingleItemHandlerFromSaxPersist("Profiles", new RecsSax(recs, units, RecsSax::DEFAULT_ELEMENT_ROOT_TAG, base), nullptr));
    }
};

// The names are created as "fine" then "Coarse", the reverse of their sorted order, so the round
// trip test can tell sorting from insertion order. Each profile has one flag changed from its
// initial value, so a lost or swapped flag shows up.
Recs Sample()
{
    Recs recs;
    // The default has to be set before the profiles are created, because creation copies it. That
    // is how both named profiles get the factor 2.0 without setting it.
    recs.GetDefaultProfile() = {500, 2.0};
    NamedProfile<Rec>* fine = recs.GetProfile("fine", true);
    fine->width = 1000;
    fine->readOnly = true;
    NamedProfile<Rec>* coarse = recs.GetProfile("Coarse", true);
    coarse->width = 4000;
    coarse->canBeDeleted = false;
    return recs;
}

// Only the root carries the namespace prefix. Profiles and its children stay unqualified, as
// RootSax names them. The argument is inserted without escaping, so callers pass well-formed XML.
std::string Document(std::string const& profiles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:Test xmlns:Trev=\"urn:Trevalis\"><Profiles>" + profiles +
           "</Profiles></Trev:Test>\n";
}

// Widths in the given XML are always read as millimetres, so 0.0010 arrives as 10 internal units.
// The result is kept until the scratch file is removed, so a failed load cleans up too.
bool Load(std::string const& xml, Recs& recs, Recs const* base = nullptr)
{
    std::string const path = TrevTest::ScratchPath("profiles.xml");
    TrevTest::WriteBytes(path, xml);
    bool const ok = LoadDocument(path, "Test", [&] { return new RootSax(&recs, Units::Millimeter, base); });
    std::remove(path.c_str());
    return ok;
}

} // namespace

TEST(NamedProfiles, GetProfileCreatesOnlyWhenAskedAndStartsFromTheDefault)
{
    Recs recs;
    recs.GetDefaultProfile() = {7, 3.0};
    // Asking without the create flag must not insert an entry as a side effect, hence the check
    // that the collection is still empty.
    EXPECT_EQ(recs.GetProfile("x", false), nullptr);
    EXPECT_TRUE(recs.GetProfiles().empty());
    NamedProfile<Rec>* created = recs.GetProfile("x", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(static_cast<Rec const&>(*created), recs.GetDefaultProfile());
    EXPECT_FALSE(created->readOnly);
    EXPECT_TRUE(created->canBeDeleted);
    // Asking to create a name that exists returns the same object, so values set earlier are not
    // reset to the default.
    EXPECT_EQ(recs.GetProfile("x", true), created);
    EXPECT_EQ(recs.GetProfile("X", false), nullptr); // names are compared byte for byte
}

TEST(NamedProfiles, EqualityComparesNamesAndValuesButNotFlagsOrDefaults)
{
    Recs a = Sample();
    Recs b = Sample();
    b.GetProfile("fine", false)->readOnly = false;
    // The default now differs from the one in a, and so does the flag changed just above. Both
    // differences must leave the collections equal until a named profile's own width changes.
    b.GetDefaultProfile().width = 1;
    EXPECT_TRUE(a == b);
    b.GetProfile("fine", false)->width = 1;
    EXPECT_FALSE(a == b);
    Recs c = Sample();
    // The extra profile has valid values copied from the default. Only the additional name makes
    // the collections differ.
    c.GetProfile("extra", true);
    EXPECT_FALSE(a == c);
    Recs copy(a);
    EXPECT_TRUE(copy == a);
    // Equality ignores flags, so the comparison above would pass even if copying dropped them. The
    // flag needs its own check.
    EXPECT_TRUE(copy.GetProfile("fine", false)->readOnly);
    // the same values under another name differ
    Recs one, other;
    one.GetProfile("a", true)->width = 3;
    other.GetProfile("b", true)->width = 3;
    EXPECT_FALSE(one == other);
}

TEST(NamedProfiles, ACollectionRoundTripsWithFlagsInNameOrder)
{
    Recs recs = Sample();
    // This name differs from "Coarse" only in case and becomes a third profile. It takes its
    // factor from the default, and its width of 3 is the smallest in the file: 3 / 10000 = 0.0003
    // mm.
    recs.GetProfile("coarse", true)->width = 3;
    std::string const path = TrevTest::ScratchPath("collection.xml");
    ASSERT_TRUE(SaveDocument(path, false, "Test", [&recs] { return new RootSax(&recs, Units::Millimeter); }));

    if (!Python().empty())
    {
        // The script prints one line per element in document order. repr makes a missing attribute
        // appear as None and keeps the trailing blank of a flag visible, which plain printing
        // would hide.
        auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
group = ET.parse(sys.argv[1]).getroot().find('Profiles')
for e in group:
    print(e.tag, repr(e.get('Name')), repr(e.get('ReadOnly')), repr(e.get('CanBeDeleted')), e.find('Width').text)
)",
                                     path);
        ASSERT_EQ(check.status, 0) << check.output;
        // "Coarse" sorts before "coarse" and "fine"; the flags keep their blank.
        EXPECT_EQ(check.output, "Default None None None 0.0500\n"
                                "Profile 'Coarse' 'false ' 'false ' 0.4000\n"
                                "Profile 'coarse' 'false ' 'true ' 0.0003\n"
                                "Profile 'fine' 'true ' 'true ' 0.1000\n");
    }
    Recs read;
    // This profile is not in the file. It is added before loading to show whether reading merges
    // into the collection or replaces its named profiles.
    read.GetProfile("stale", true);
    ASSERT_TRUE(LoadDocument(path, "Test", [&read] { return new RootSax(&read, Units::Millimeter); }));
    EXPECT_TRUE(read == recs);
    // The default and the flags are not part of the collection's equality, so they are compared
    // one by one here and below.
    EXPECT_EQ(read.GetDefaultProfile(), recs.GetDefaultProfile());
    EXPECT_EQ(read.GetProfile("stale", false), nullptr); // reading replaced the named profiles
    EXPECT_TRUE(read.GetProfile("fine", false)->readOnly);
    EXPECT_FALSE(read.GetProfile("Coarse", false)->canBeDeleted);
    std::remove(path.c_str());
}

TEST(NamedProfiles, AnEmptyCollectionIsASingleDefaultElement)
{
    Recs empty;
    std::string const path = TrevTest::ScratchPath("empty.xml");
    ASSERT_TRUE(SaveDocument(path, false, "Test", [&empty] { return new RootSax(&empty, Units::Internal); }));
    if (!Python().empty())
    {
        auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
print([e.tag for e in ET.parse(sys.argv[1]).getroot().find('Profiles')])
)",
                                     path);
        EXPECT_EQ(check.output, "['Default']\n");
    }
    // The target starts with two named profiles, so an empty result proves that the file's lack of
    // Profile elements cleared them.
    Recs read = Sample();
    ASSERT_TRUE(LoadDocument(path, "Test", [&read] { return new RootSax(&read, Units::Internal); }));
    EXPECT_TRUE(read.GetProfiles().empty());
    std::remove(path.c_str());
}

TEST(NamedProfiles, ProfileElementsWithoutFlagsNamesOrWithRepeatedNames)
{
    Recs recs;
    // The default width of 10 serves as a marker: a profile that shows it got no Width from its
    // element. The factor 1.0 differs from the 4 and 5 in the document for the same reason.
    recs.GetDefaultProfile() = {10, 1.0};
    // The elements cover a profile without flags, a missing name, an empty name, a name used twice
    // and an unknown element. None of them makes the load fail. The flag text "yes" counts as
    // true, as the check on "twice" shows.
    ASSERT_TRUE(Load(Document("<Profile Name=\"plain\"><Factor>4</Factor></Profile>"
                              "<Profile ReadOnly=\"true\"><Width>9.0000</Width></Profile>"
                              "<Profile Name=\"\"><Width>9.0000</Width></Profile>"
                              "<Profile Name=\"twice\"><Width>1.0000</Width><Factor>5</Factor></Profile>"
                              "<Profile Name=\"twice\" ReadOnly=\"yes\"><Width>2.0000</Width></Profile>"
                              "<Other/>"),
                     recs));
    ASSERT_EQ(recs.GetProfiles().size(), 2u); // the nameless ones were skipped
    NamedProfile<Rec> const* plain = recs.GetProfile("plain", false);
    EXPECT_FALSE(plain->readOnly);
    EXPECT_TRUE(plain->canBeDeleted);
    EXPECT_EQ(plain->width, 10); // from the default profile
    EXPECT_EQ(plain->factor, 4.0);
    NamedProfile<Rec> const* twice = recs.GetProfile("twice", false);
    // 2.0000 mm times 10000 gives 20000. The second element with this name continues on the
    // existing profile instead of starting again from the default, which is why the factor 5 from
    // the first element survives.
    EXPECT_EQ(twice->width, 20000); // the second element wins where present
    EXPECT_EQ(twice->factor, 5.0);  // and the first one's values stay elsewhere
    EXPECT_TRUE(twice->readOnly);
    EXPECT_EQ(recs.GetDefaultProfile().width, 10); // no "Default" element: unchanged
}

TEST(NamedProfiles, ABaseCollectionSeedsProfilesFromItsOwnProfileOrItsDefault)
{
    Recs base;
    // The base's default, its known profile and the target's default all hold different numbers,
    // so each value checked below can come from one source only.
    base.GetDefaultProfile() = {111, 1.5};
    NamedProfile<Rec>* known = base.GetProfile("known", true);
    known->width = 222;
    known->factor = 2.5;
    known->readOnly = true;

    Recs recs;
    // If seeding used the target's default, 999 or 9.0 would appear in the named profiles.
    recs.GetDefaultProfile() = {999, 9.0};
    ASSERT_TRUE(Load(Document("<Default><Factor>8</Factor></Default>"
                              "<Profile Name=\"known\" ReadOnly=\"true\"><Factor>3</Factor></Profile>"
                              "<Profile Name=\"unknown\"><Width>0.0010</Width></Profile>"),
                     recs, &base));
    NamedProfile<Rec> const* seeded = recs.GetProfile("known", false);
    // The element has no Width, so 222 can only come from the base's profile of the same name. Its
    // Factor element then replaces the seeded 2.5 with 3.
    EXPECT_EQ(seeded->width, 222);
    EXPECT_EQ(seeded->factor, 3.0);
    EXPECT_TRUE(seeded->readOnly); // the element's own flags are set after seeding
    NamedProfile<Rec> const* fromDefault = recs.GetProfile("unknown", false);
    // 0.0010 mm times 10000 gives 10, which replaces the base default's 111.
    EXPECT_EQ(fromDefault->width, 10);
    EXPECT_EQ(fromDefault->factor, 1.5); // from the base's default, not the target's
    EXPECT_EQ(recs.GetDefaultProfile().factor, 8.0);
    // The Default element is not seeded from the base. It changes the factor alone, and the width
    // keeps the target's 999 instead of taking 111.
    EXPECT_EQ(recs.GetDefaultProfile().width, 999);
}

TEST(TotalBuildProfileNamed, OnlyTheKindsOfTheOptionsAreWrittenAndRead)
{
    // The options stand for pre-slicing, slicing, hatching and scanning, in that order. All five
    // names are filled in below, so the two scanning names are missing from the file only because
    // their option is off.
    TotalBuildProfileNamed named(Options(true, true, true, false));
    named.preSlicingProfileName = "pre";
    named.slicingProfileName = "slice ";
    named.hatchingProfileName = "hatch";
    named.scanningProfileName = "scan";
    named.scanningProfileSupportName = "scanSupport";
    std::string const path = TrevTest::ScratchPath("named.xml");
    ASSERT_TRUE(WriteRecord(path, TotalBuildProfileNamedSax(&named, Units::Millimeter)));
    std::string const text = TrevTest::ReadBytes(path);
    // The closing Record tag is part of the searched text, so any scanning element written after
    // the hatching name would break the match. The blank after "slice" must be written as it is.
    EXPECT_NE(text.find("<PreSlicingProfile>pre</PreSlicingProfile><SlicingProfile>slice </SlicingProfile>"
                        "<HatchingProfile>hatch</HatchingProfile></Record>"),
              std::string::npos)
        << text;

    TotalBuildProfileNamed read(Options(true, true, true, false));
    // The input holds scanning elements that the options switch off, and they are skipped without
    // failing the read. The empty HatchingProfile element reads as an empty name.
    ASSERT_TRUE(ReadRecordXml(RecordXml("<SlicingProfile>s</SlicingProfile><ScanningProfile>x</ScanningProfile>"
                                        "<ScanningProfileSupport>y</ScanningProfileSupport><HatchingProfile/>"),
                              [&read] { return new TotalBuildProfileNamedSax(&read, Units::Millimeter); }));
    EXPECT_EQ(read.slicingProfileName, "s");
    EXPECT_EQ(read.scanningProfileName, "");
    EXPECT_EQ(read.scanningProfileSupportName, "");
    EXPECT_EQ(read.hatchingProfileName, "");

    // The options are the exact opposite of those of read, so equality here shows that they take
    // no part in the comparison.
    TotalBuildProfileNamed other(Options(false, false, false, true));
    other.slicingProfileName = "s";
    EXPECT_TRUE(read == other); // names only
    other.hatchingProfileName = "h";
    EXPECT_FALSE(read == other);
    // The hatching name is put back first, so the support name is the only difference left for the
    // last comparison.
    other.hatchingProfileName = "";
    other.scanningProfileSupportName = "y";
    EXPECT_FALSE(read == other);

    // The slicing name goes by the slicing option, the pre-slicing name by its own.
    TotalBuildProfileNamed slicingOnly(Options(false, true, false, false));
    slicingOnly.preSlicingProfileName = "pre";
    slicingOnly.slicingProfileName = "s";
    ASSERT_TRUE(WriteRecord(path, TotalBuildProfileNamedSax(&slicingOnly, Units::Millimeter)));
    // The opening Record tag directly before SlicingProfile shows that the pre-slicing name was
    // left out although it was set.
    EXPECT_NE(TrevTest::ReadBytes(path).find("<Record><SlicingProfile>s</SlicingProfile></Record>"),
              std::string::npos)
        << TrevTest::ReadBytes(path);
    std::remove(path.c_str());
}
