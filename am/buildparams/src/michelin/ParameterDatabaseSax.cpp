/*
 * Maps the Michelin parameter database to and from its element form. ParameterDatabaseSax is the
 * entry point: on a section tag it pushes a handler for the part of the database concerned, and on
 * saving it runs the same handlers' Write in turn. The record handlers fill their target one
 * element at a time, and repeated records are appended by their opening tag and then filled
 * through the last entry of the list. Tag strings and word tables are shared knowledge between
 * each HandleTag and its Write. A separate checker only notes which sections a file contains.
 */
#include "am/buildparams/michelin/ParameterDatabaseSax.h"

#include "../NumberText.h"
#include "../generic/SaxValues.h"

#include "fileio/sax/MSAXTagWriter.h"

namespace MichelinBuildParameters
{

using namespace GenericBuildParameters;
using Strategy = ParametersHatchingStrategy;

namespace
{

// Indexed by the stored direction on writing and searched on reading, so the position of a word is
// its value. Reordering the list changes the meaning of saved and loaded data.
char const* const kDirections[] = {"OneWay", "RoundTrip", "Segmented", "LineByLine"};
// Positions match the numeric values of the mode, which Write uses as an index and HandleTag casts
// back.
char const* const kModes[] = {"Random", "Specific", "Closest", "None"};

template <class T> bool Element(MSAXWriter& writer, char const* tag, T const& value)
{
    return SaxValues::WriteElement(writer, tag, value);
}

// The entry "Default" of `set`, made from the default record when the set holds none.
template <class T> void EnsureDefaultEntry(NamedProfiles<T>& set)
{
    // A set with any entry at all is left alone, even when none of its entries is called
    // "Default".
    if (set.GetProfiles().empty())
        set.GetProfile("Default", true);
}

} // namespace

// The nested sections are flattened: container tags are accepted without action, and most value
// tags are matched by name alone wherever they stand. A new value tag must therefore not reuse a
// name from another section unless its parent is checked too. False means the tag is not part of a
// strategy.
bool ParametersHatchingStrategySax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Strategy& s = *m_target;
    if (tag == "General" || tag == "Hatchings" || tag == "Variation" || tag == "Compensation" ||
        tag == "Interleaving" || tag == "Contour" || tag == "StartPointDislocation")
        return true;
    std::string const parent = SaxValues::Parent(reader);
    // These tags count only directly inside their own section; elsewhere they are reported as
    // unknown.
    if (tag == "DislocationMode" || tag == "DislocationDistance" || tag == "DislocationAngle")
    {
        if (parent != "StartPointDislocation")
            return false;
        if (tag == "DislocationMode")
        {
            std::string const text = SaxValues::Text(reader);
            // The loop covers the three real modes, so both the word "None" and an unrecognised
            // one end up with this preset. The previous mode never survives the tag.
            s.contour.Dislocation.Mode = Strategy::StartPointDislocation::None;
            for (int i = 0; i < 3; ++i)
                if (text == kModes[i])
                    s.contour.Dislocation.Mode = static_cast<Strategy::StartPointDislocation::eMode>(i);
        }
        else if (tag == "DislocationDistance")
            ReadDistanceValue(reader, s.contour.Dislocation.DislocationDistance);
        else
            SaxValues::Read(reader, s.contour.Dislocation.DislocationAngle);
        return true;
    }
    if (tag == "Enabled")
    {
        // "Enabled" is too general a name to accept without looking at the section around it.
        if (parent != "Interleaving")
            return false;
        SaxValues::Read(reader, s.hatching.InterLeaving.Enabled);
        return true;
    }
    if (tag == "Direction")
    {
        std::string const text = SaxValues::Text(reader);
        // Unlike the attribute form, where an unknown word keeps the direction, this form falls
        // back to OneWay.
        s.hatching.Direction = Strategy::Hatching::OneWay;
        for (int i = 0; i < 4; ++i)
            if (text == kDirections[i])
                s.hatching.Direction = i;
        return true;
    }
    if (tag == "ContourSorting")
    {
        // Only the exact text "InToOut" gives true; "OutToIn" and everything else give false.
        s.contour.ContourSorting = SaxValues::Text(reader) == "InToOut";
        return true;
    }
    if (tag == "ContourDirection")
    {
        // Only the first word counts, so text after it is ignored. Empty text keeps the current
        // direction, and any word other than "CounterClockwise" selects Clockwise.
        std::string const word = NumberText::FirstWord(SaxValues::Text(reader));
        if (!word.empty())
            s.contour.ContourDirection = word == "CounterClockwise" ? Strategy::Contour::CounterClockwise
                                                                    : Strategy::Contour::Clockwise;
        return true;
    }
    struct Flag
    {
        char const* tag;
        bool* field;
    } const flags[] = {{"DrawBorder", &s.general.DrawBorder},
                       {"DrawHatching", &s.general.DrawHatching},
                       {"BorderFirst", &s.general.BorderFirst},
                       {"Invert", &s.hatching.Variation.Invert},
                       {"ContourTotalFill", &s.contour.ContourTotalFill}};
    for (Flag const& flag : flags)
        if (tag == flag.tag)
        {
            SaxValues::Read(reader, *flag.field);
            return true;
        }
    // Lengths have a table apart from the flags because they need ReadDistanceValue, which handles
    // the unit of the file, while plain numbers go through SaxValues::Read.
    struct Length
    {
        char const* tag;
        std::int64_t* field;
    } const lengths[] = {
        {"Offset", &s.general.Offset},          {"Distance", &s.hatching.Distance},
        {"Shift", &s.hatching.Variation.Shift}, {"Begin", &s.hatching.Compensation.Begin},
        {"End", &s.hatching.Compensation.End},  {"ContourSpacing", &s.contour.ContourSpacing}};
    for (Length const& length : lengths)
        if (tag == length.tag)
        {
            ReadDistanceValue(reader, *length.field);
            return true;
        }
    if (tag == "Angle")
        SaxValues::Read(reader, s.hatching.Angle);
    else if (tag == "NumPasses")
        SaxValues::Read(reader, s.hatching.InterLeaving.NumPasses);
    else if (tag == "ContourCount")
        SaxValues::Read(reader, s.contour.ContourCount);
    else
        return false;
    return true;
}

bool ParametersHatchingStrategySax::Write(MSAXWriter& writer) const
{
    Strategy const& s = *m_target;
    // Collects the outcome of all writes. Each write stands left of "&& ok" so that it runs even
    // after an earlier one has failed.
    bool ok = true;
    {
        // The tag writers live exactly as long as their element: the block around each one decides
        // which values are nested in it. Moving a line across a brace moves the value to another
        // section.
        MSAXTagWriter general(writer, "General");
        ok = Element(writer, "DrawBorder", s.general.DrawBorder) && ok;
        ok = Element(writer, "DrawHatching", s.general.DrawHatching) && ok;
        ok = Element(writer, "BorderFirst", s.general.BorderFirst) && ok;
        ok = WriteDistanceValue(writer, "Offset", s.general.Offset) && ok;
    }
    {
        MSAXTagWriter hatchings(writer, "Hatchings");
        ok = WriteDistanceValue(writer, "Distance", s.hatching.Distance) && ok;
        ok = writer.WriteValue("Angle", s.hatching.Angle, 8, false) && ok;
        // Guards the array access, since Direction is a plain integer. A value outside 0 to 3
        // writes no element, and a later load then keeps the direction of its target.
        if (s.hatching.Direction >= 0 && s.hatching.Direction < 4)
            ok = SaxValues::WriteText(writer, "Direction", kDirections[s.hatching.Direction]) && ok;
        {
            MSAXTagWriter variation(writer, "Variation");
            ok = WriteDistanceValue(writer, "Shift", s.hatching.Variation.Shift) && ok;
            ok = Element(writer, "Invert", s.hatching.Variation.Invert) && ok;
        }
        {
            MSAXTagWriter compensation(writer, "Compensation");
            ok = WriteDistanceValue(writer, "Begin", s.hatching.Compensation.Begin) && ok;
            ok = WriteDistanceValue(writer, "End", s.hatching.Compensation.End) && ok;
        }
        // Needs no block of its own: locals are destroyed in reverse order, so this element ends
        // before "Hatchings" does.
        MSAXTagWriter interleaving(writer, "Interleaving");
        ok = Element(writer, "Enabled", s.hatching.InterLeaving.Enabled) && ok;
        ok = Element(writer, "NumPasses", s.hatching.InterLeaving.NumPasses) && ok;
    }
    // Stays open until the function returns, which puts all that follows inside "Contour".
    MSAXTagWriter contour(writer, "Contour");
    ok = SaxValues::WriteText(writer, "ContourDirection",
                              s.contour.ContourDirection == Strategy::Contour::CounterClockwise
                                  ? "CounterClockwise"
                                  : "Clockwise") &&
         ok;
    ok = SaxValues::WriteText(writer, "ContourSorting", s.contour.ContourSorting ? "InToOut" : "OutToIn") &&
         ok;
    ok = WriteDistanceValue(writer, "ContourSpacing", s.contour.ContourSpacing) && ok;
    ok = Element(writer, "ContourTotalFill", s.contour.ContourTotalFill) && ok;
    ok = Element(writer, "ContourCount", s.contour.ContourCount) && ok;
    // Declared after the contour writer and so nested in it; values that belong directly to
    // "Contour" must be written above this line. HandleTag accepts the three dislocation values
    // only under this parent.
    MSAXTagWriter dislocation(writer, "StartPointDislocation");
    ok = WriteDistanceValue(writer, "DislocationDistance", s.contour.Dislocation.DislocationDistance) && ok;
    ok = writer.WriteValue("DislocationAngle", s.contour.Dislocation.DislocationAngle, 17, false) && ok;
    // Taken as an integer so that a value outside the table can be caught before it is used as an
    // index.
    std::int32_t const mode = s.contour.Dislocation.Mode;
    if (mode >= 0 && mode < 4)
        ok = SaxValues::WriteText(writer, "DislocationMode", kModes[mode]) && ok;
    return ok;
}

// Works as a small state machine whose state is the lists themselves: the opening tag of an
// instance appends an empty record, and the value tags that follow fill the last one. Names such
// as "InstanceNumber" occur in both kinds of instance, so the parent tag decides which list is
// meant.
bool ParametersBuildSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersBuild& b = *m_target;
    if (tag == "MichelinID")
        SaxValues::Read(reader, b.MichelinID);
    else if (tag == "BrowsingAngle")
        SaxValues::Read(reader, b.BrowsingAngle);
    else if (tag == "SkinInstances")
        b.SkinInstances.clear();
    else if (tag == "SkinInstance")
        b.SkinInstances.emplace_back();
    else if (tag == "ScanningStrategyInstances")
        b.ScanningStrategyInstances.clear();
    else if (tag == "ScanningStrategyInstance")
        b.ScanningStrategyInstances.emplace_back();
    else
    {
        std::string const parent = SaxValues::Parent(reader);
        // The test for an empty list protects back(), which is undefined on an empty vector.
        if (parent == "SkinInstance" && !b.SkinInstances.empty())
        {
            ParametersBuild::ShellInstance& skin = b.SkinInstances.back();
            // The comma operator discards the outcome of the read and returns true, because the
            // result of HandleTag only says that the tag was recognised. The same form is used for
            // all the values below.
            if (tag == "InstanceNumber")
                return SaxValues::Read(reader, skin.InstanceNumber), true;
            if (tag == "Distance")
                return ReadDistanceValue(reader, skin.Distance), true;
            if (tag == "Thickness")
                return ReadDistanceValue(reader, skin.Thickness), true;
        }
        if (parent == "ScanningStrategyInstance" && !b.ScanningStrategyInstances.empty())
        {
            ParametersBuild::ScanningStrategyInstance& instance = b.ScanningStrategyInstances.back();
            // The assignment binds tighter than the comma, so the text is stored first and true is
            // returned. The text is the name under which composing later looks up the strategy.
            if (tag == "Strategy")
                return instance.Strategy = SaxValues::Text(reader), true;
            if (tag == "InstanceNumber")
                return SaxValues::Read(reader, instance.InstanceNumber), true;
            if (tag == "ReferenceArea")
                return SaxValues::Read(reader, instance.ReferenceArea), true;
            if (tag == "HeightBegin")
                return ReadDistanceValue(reader, instance.HeightBegin), true;
            if (tag == "HeightEnd")
                return ReadDistanceValue(reader, instance.HeightEnd), true;
            if (tag == "Occurence")
                return SaxValues::Read(reader, instance.Occurence), true;
            if (tag == "MichelinIDProcessParameterSet")
                return SaxValues::Read(reader, instance.MichelinIDProcessParameterSet), true;
        }
        // Reached for unknown names and also for known ones under the wrong parent, such as
        // "Thickness" inside a "ScanningStrategyInstance".
        return false;
    }
    return true;
}

bool ParametersBuildSax::Write(MSAXWriter& writer) const
{
    ParametersBuild const& b = *m_target;
    bool ok = Element(writer, "MichelinID", b.MichelinID);
    ok = writer.WriteValue("BrowsingAngle", b.BrowsingAngle, 17, false) && ok;
    {
        // Opened even when there are no skins. The empty element matters on loading, where its tag
        // clears the list of the target.
        MSAXTagWriter skins(writer, "SkinInstances");
        for (ParametersBuild::ShellInstance const& skin : b.SkinInstances)
        {
            MSAXTagWriter element(writer, "SkinInstance");
            ok = Element(writer, "InstanceNumber", skin.InstanceNumber) && ok;
            ok = WriteDistanceValue(writer, "Distance", skin.Distance) && ok;
            ok = WriteDistanceValue(writer, "Thickness", skin.Thickness) && ok;
        }
    }
    // No block is needed because nothing is written after this list; a value added below the loop
    // would land inside the element.
    MSAXTagWriter instances(writer, "ScanningStrategyInstances");
    for (ParametersBuild::ScanningStrategyInstance const& instance : b.ScanningStrategyInstances)
    {
        // Created anew in each pass, so every instance gets an element of its own. The attached
        // StrategyParameters are not written, only the strategy name.
        MSAXTagWriter element(writer, "ScanningStrategyInstance");
        ok = SaxValues::WriteText(writer, "Strategy", instance.Strategy) && ok;
        ok = Element(writer, "InstanceNumber", instance.InstanceNumber) && ok;
        ok = Element(writer, "ReferenceArea", instance.ReferenceArea) && ok;
        ok = WriteDistanceValue(writer, "HeightBegin", instance.HeightBegin) && ok;
        ok = WriteDistanceValue(writer, "HeightEnd", instance.HeightEnd) && ok;
        ok = Element(writer, "Occurence", instance.Occurence) && ok;
        ok = Element(writer, "MichelinIDProcessParameterSet", instance.MichelinIDProcessParameterSet) && ok;
    }
    return ok;
}

// Follows the same append-then-fill pattern as the build instances. The list is not cleared here;
// ParameterDatabaseSax does that before it pushes this handler.
bool ParametersGroupsSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::vector<ParametersGroups::ScanningGroup>& groups = m_target->Groups;
    if (tag == "StrategyGroupAssignment")
        return true;
    if (tag == "StrategyGroup")
    {
        groups.emplace_back();
        return true;
    }
    // Sorts out foreign tags first, so the test for an empty list below concerns only real group
    // values.
    if (tag != "StrategyGroupString" && tag != "StrategyGroupDefault" &&
        tag != "UseProfileFromDefaultProfiles")
        return false;
    if (groups.empty())
        return false; // no group to receive the value yet
    ParametersGroups::ScanningGroup& group = groups.back();
    if (tag == "StrategyGroupString")
        group.StrategyGroupString = SaxValues::Text(reader);
    else if (tag == "StrategyGroupDefault")
        group.StrategyGroupDefault = SaxValues::Text(reader);
    else
        SaxValues::Read(reader, group.UseProfileFromDefaultProfiles);
    return true;
}

bool ParametersGroupsSax::Write(MSAXWriter& writer) const
{
    bool ok = true;
    // Encloses the whole list, and HandleTag accepts it as a container without storing anything.
    MSAXTagWriter assignment(writer, "StrategyGroupAssignment");
    for (ParametersGroups::ScanningGroup const& group : m_target->Groups)
    {
        MSAXTagWriter element(writer, "StrategyGroup");
        ok = SaxValues::WriteText(writer, "StrategyGroupString", group.StrategyGroupString) && ok;
        ok = SaxValues::WriteText(writer, "StrategyGroupDefault", group.StrategyGroupDefault) && ok;
        ok = Element(writer, "UseProfileFromDefaultProfiles", group.UseProfileFromDefaultProfiles) && ok;
    }
    return ok;
}

// Adds the one reference that this database has beyond the generic profile and leaves the other
// tags to the base class.
bool TotalBuildProfileNamedSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "BuildProfile")
    {
        m_named->BuildProfile = SaxValues::Text(reader);
        return true;
    }
    return GenericBuildParameters::TotalBuildProfileNamedSax::HandleTag(tag, reader);
}

bool TotalBuildProfileNamedSax::Write(MSAXWriter& writer) const
{
    // The base part is written first and its result kept, so "BuildProfile" is written even if
    // that part failed.
    bool const ok = GenericBuildParameters::TotalBuildProfileNamedSax::Write(writer);
    return SaxValues::WriteText(writer, "BuildProfile", m_named->BuildProfile) && ok;
}

// Gives pre-slicing, hatching and build a "Default" entry each if they are empty. Calling it again
// changes nothing, since a set that has an entry is skipped.
void ParameterDatabaseSax::SetDefaults()
{
    EnsureDefaultEntry(m_michelin->GetPreSlicing());
    EnsureDefaultEntry(m_michelin->HatchingStrategies);
    EnsureDefaultEntry(m_michelin->Build);
}

// Tries the sections of this database first, then the generic ones of the base class, and last the
// attribute form. A tag handled by an earlier step never reaches a later one, so the order sets
// the precedence.
bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParameterDatabase& db = *m_michelin;
    if (tag == "DefaultProfiles")
        return _Push(reader, new TotalBuildProfileNamedSax(&db.DefaultProfiles, m_units));
    if (tag == "ProfilesGroups")
    {
        // Cleared here, when the section begins, because the groups handler only appends.
        db.ProfilesGroups.Groups.clear();
        return _Push(reader, new ParametersGroupsSax(&db.ProfilesGroups, m_units));
    }
    if (tag == "HatchingStrategies")
        return _Group<Strategy, ParametersHatchingStrategySax>(reader, db.HatchingStrategies, nullptr);
    // Both the section tag and the tag of a single build profile lead to the same group.
    if (tag == "Build" || tag == "BuildProfile")
        return _Group<ParametersBuild, ParametersBuildSax>(reader, db.Build, nullptr);
    if (DatabaseSaxBase::HandleTag(tag, reader))
        return true;
    // Switches to the attribute form of the same data; the pushed handler writes into this
    // database, so both forms end in the same records.
    if (tag == "BuildProfilesRef" || tag == "BuildPorfilesRef")
        return _Push(reader, new ParameterDatabaseSaxMichelinFormat(&db, m_units));
    return false;
}

bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    // The handlers take pointers to non-const records because the same classes also read, hence
    // the non-const reference inside a const method. Writing itself goes through their const
    // Write.
    ParameterDatabase& db = *m_michelin;
    bool ok = true;
    {
        MSAXTagWriter element(writer, "DefaultProfiles");
        // The handler is a temporary used just for this call, in contrast to the ones created with
        // new and pushed while reading.
        ok = TotalBuildProfileNamedSax(&db.DefaultProfiles, m_units).Write(writer) && ok;
    }
    {
        MSAXTagWriter element(writer, "ProfilesGroups");
        ok = ParametersGroupsSax(&db.ProfilesGroups, m_units).Write(writer) && ok;
    }
    // The generic sections go between the named defaults and groups above and the strategies and
    // builds below.
    ok = DatabaseSaxBase::Write(writer) && ok;
    ok = _WriteGroup<Strategy, ParametersHatchingStrategySax>(writer, "HatchingStrategies",
                                                              db.HatchingStrategies) &&
         ok;
    // Written as a left operand like the others, so the build profiles are still saved when an
    // earlier section has failed.
    return _WriteGroup<ParametersBuild, ParametersBuildSax>(writer, "Build", db.Build) && ok;
}

// Pairs the generic list handler with the Michelin profile handler declared above, so that
// "BuildProfile" is read and written for each total profile.
ISAXPersistHelper* ParameterDatabaseSax::_CreateSaxHelperForTotalProfiles() const
{
    return new NamedProfilesSax<TotalBuildProfileNamed, TotalBuildProfileNamedSax>(&m_michelin->GetProfiles(),
                                                                                   m_units);
}

ISAXPersistHelper* ParameterDatabaseSax::_CreateSaxHelperForGeneralParameters() const
{
    return new ParametersGeneralSax(&m_michelin->GetParametersGeneral(), m_units);
}

// Records which sections occur and stores no values. It answers false for every tag, known or not,
// so the result says nothing about validity; IsValid is to be asked after the parse, as
// ParameterDatabase::IsValidFile does.
bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    // Either of the two names counts as the slicing section.
    if (tag == "SlicingProfiles" || tag == "Slicing")
        m_slicing = true;
    else if (tag == "PreSlicing")
        m_preSlicing = true;
    else if (tag == "HatchingStrategies")
        m_strategies = true;
    else if (tag == "Build")
        m_build = true;
    return false;
}

} // namespace MichelinBuildParameters
