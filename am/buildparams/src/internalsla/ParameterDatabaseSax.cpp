/*
 * Reads and writes the whole parameter database as XML, with one handler per level.
 * ParameterDatabaseSax takes the root tags and pushes helpers for machine configuration, general
 * settings and categories; CategorySax does the same for the profile lists, whose handlers go down
 * to single fields. Handlers write straight into the objects they point at, so these must stay in
 * place while their element is read. Loading also carries a reference copy of the earlier state,
 * because lists are cleared when their tag arrives. Category content standing at the root, outside
 * Categories, goes to a category named Default until Categories appears.
 */
#include "am/buildparams/internalsla/ParameterDatabaseSax.h"

#include "../generic/SaxValues.h"

#include "am/buildparams/generic/ParametersStlPlus.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "slices/processing/M2DSliceStackPostProcessSax.h"

#include <array>

namespace TrevInternalSLABuildParameters
{

using namespace GenericBuildParameters;

namespace
{
using NamesRow = std::pair<char const*, std::string TotalBuildProfileNamed::*>;
// One table drives both directions in TotalBuildProfileNamedSax: the member pointer selects the
// field to fill or to write, so a further profile name needs a single row here.
std::array<NamesRow, 4> const kNames = {{
    {"BuildStrategiesProfile", &TotalBuildProfileNamed::BuildStrategiesProfile},
    {"RecoatingProfile", &TotalBuildProfileNamed::RecoatingProfile},
    {"PyloraProfile", &TotalBuildProfileNamed::PyloraProfile},
    {"StlPlusProfile", &TotalBuildProfileNamed::StlPlusProfile},
}};

bool Flag(MSAXWriter& writer, char const* tag, bool value)
{
    return SaxValues::WriteElement(writer, tag, value);
}
} // namespace

bool ParametersPyloraSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersPylora& p = *m_target;
    // The result of Read is not passed on: an empty flag keeps its value and the tag still counts
    // as handled.
    if (tag == "UseMasterVersion")
        SaxValues::Read(reader, p.UseMasterVersion);
    else if (tag == "Version")
        p.Version = SaxValues::Text(reader);
    else if (tag == "ParameterFile")
    {
        p.ParameterFile = SaxValues::Text(reader);
        // The marker text is stored as an empty name, and _ComposeTotalBuildProfile later fills an
        // empty name from the default Pylora profile.
        if (p.ParameterFile == "no_pylora")
            p.ParameterFile.clear();
    }
    else if (tag == "ExportStl")
        SaxValues::Read(reader, p.ExportStl);
    else
        return false;
    return true;
}

bool ParametersPyloraSax::Write(MSAXWriter& writer) const
{
    ParametersPylora const& p = *m_target;
    // Here && stops at the first failure, so later elements are not written once one fails.
    return Flag(writer, "UseMasterVersion", p.UseMasterVersion) && SaxValues::WriteText(writer, "Version", p.Version) &&
           SaxValues::WriteText(writer, "ParameterFile", p.ParameterFile) && Flag(writer, "ExportStl", p.ExportStl);
}

bool RecoatingRangeSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    RecoatingRange& r = *m_target;
    // Fields whose tags are missing or empty keep the value the new range started with.
    if (tag == "EndHeight")
        SaxValues::Read(reader, r.EndHeight);
    else if (tag == "PreDipDelay")
        SaxValues::Read(reader, r.PreDipDelay);
    else if (tag == "DipDelay")
        SaxValues::Read(reader, r.DipDelay);
    else if (tag == "PostDipDelay")
        SaxValues::Read(reader, r.PostDipDelay);
    else if (tag == "NumberOfSweeps")
        SaxValues::Read(reader, r.NumberOfSweeps);
    else
        return false;
    return true;
}

bool RecoatingRangeSax::Write(MSAXWriter& writer) const
{
    RecoatingRange const& r = *m_target;
    if (!writer.WriteValue("EndHeight", r.EndHeight, 8, false))
        return false;
    return SaxValues::WriteElement(writer, "PreDipDelay", r.PreDipDelay) &&
           SaxValues::WriteElement(writer, "DipDelay", r.DipDelay) &&
           SaxValues::WriteElement(writer, "PostDipDelay", r.PostDipDelay) &&
           SaxValues::WriteElement(writer, "NumberOfSweeps", r.NumberOfSweeps);
}

bool ParametersRecoatingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Accepting the list tag without a helper keeps this handler in charge, so the Range tags
    // inside come here too.
    if (tag == "RecoatingRanges")
        return true;
    if (tag != "Range")
        return false;
    // The entry is appended first and then filled in place, so a Range without content still adds
    // one with its initial values, unless it equals the range before.
    reader.PushTagHandlerHelper(new RecoatingRangeSax(&m_target->AddRange(), m_units));
    return true;
}

void ParametersRecoatingSax::HandleEndTag(std::string const& tag)
{
    auto& ranges = m_target->Ranges;
    // The comparison has to wait for the end tag, when the range's fields are read. Of two equal
    // neighbours one stays; equal ranges with a different one between them both stay. With fewer
    // than two entries size() - 2 would wrap.
    if (tag == "Range" && ranges.size() >= 2 && ranges.back() == ranges[ranges.size() - 2])
        ranges.pop_back();
}

bool ParametersRecoatingSax::Write(MSAXWriter& writer) const
{
    MSAXTagWriter list(writer, "RecoatingRanges");
    bool ok = true;
    for (RecoatingRange& range : m_target->Ranges)
    {
        MSAXTagWriter element(writer, "Range");
        ok = RecoatingRangeSax(&range, m_units).Write(writer) && ok;
    }
    return ok;
}

namespace BuildStrategies
{

bool AreaSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Scanning::Area& a = *m_target;
    if (tag == Tags::Area::g_over_cure)
        SaxValues::Read(reader, a.OverCure);
    else if (tag == Tags::Area::g_width)
        SaxValues::Read(reader, a.Width);
    else if (tag == Tags::Area::g_laser_power)
        SaxValues::Read(reader, a.LaserPower);
    else if (tag == Tags::Area::g_laser_focus)
        SaxValues::Read(reader, a.LaserFocus);
    else
        return false;
    return true;
}

bool AreaSax::Write(MSAXWriter& writer) const
{
    Scanning::Area const& a = *m_target;
    return writer.WriteValue(Tags::Area::g_over_cure.c_str(), a.OverCure, 17, false) &&
           writer.WriteValue(Tags::Area::g_width.c_str(), a.Width, 17, false) &&
           writer.WriteValue(Tags::Area::g_laser_power.c_str(), a.LaserPower, 17, false) &&
           writer.WriteValue(Tags::Area::g_laser_focus.c_str(), a.LaserFocus, 17, false);
}

bool ScanningSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Scanning& s = *m_target;
    Scanning::Area* area = nullptr;
    // An area tag resolves to the object that AreaSax then fills; an unknown tag leaves before
    // anything is pushed, so AreaSax gets no null pointer.
    if (tag == Scanning::g_area_border)
        area = &s.GetBorder();
    else if (tag == Scanning::g_area_border_down)
        area = &s.GetBorderDown();
    else if (tag == Scanning::g_area_border_up)
        area = &s.GetBorderUp();
    else if (tag == Scanning::g_area_border_additional)
        area = &s.GetBorderAdditional();
    else if (tag == Scanning::g_area_hatching)
        area = &s.GetHatching();
    else if (tag == Scanning::g_area_hatching_down)
        area = &s.GetHatchingDown();
    else if (tag == Scanning::g_area_hatching_up)
        area = &s.GetHatchingUp();
    else if (tag == Scanning::g_area_support)
        area = &s.GetSupport();
    else
        return false;
    reader.PushTagHandlerHelper(new AreaSax(area));
    return true;
}

bool ScanningSax::Write(MSAXWriter& writer) const
{
    // The map key becomes the element name. An entry whose key is not among the tags tested in
    // HandleTag would be written but not recognised when read back.
    for (auto& [name, area] : m_target->Areas)
    {
        MSAXTagWriter element(writer, name.c_str());
        if (!AreaSax(&area).Write(writer))
            return false;
    }
    return true;
}

} // namespace BuildStrategies

bool ParametersBuildStrategiesSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == BuildStrategies::Tags::g_hatching)
        reader.PushTagHandlerHelper(new ParametersHatchingSax(&m_target->hatching, m_units));
    else if (tag == BuildStrategies::Tags::g_scanning)
        reader.PushTagHandlerHelper(new BuildStrategies::ScanningSax(&m_target->scanning));
    else
        return false;
    return true;
}

bool ParametersBuildStrategiesSax::Write(MSAXWriter& writer) const
{
    {
        // The inner scope closes the hatching element before scanning opens; without it scanning
        // would be nested inside.
        MSAXTagWriter element(writer, BuildStrategies::Tags::g_hatching.c_str());
        // An early return still closes the open element, through the destructor of the tag writer.
        if (!ParametersHatchingSax(&m_target->hatching, m_units).Write(writer))
            return false;
    }
    MSAXTagWriter element(writer, BuildStrategies::Tags::g_scanning.c_str());
    return BuildStrategies::ScanningSax(&m_target->scanning).Write(writer);
}

bool ParametersGeneralSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersGeneral& g = *m_target;
    // Enabled occurs under both Platform and Slices, so the tag alone does not identify a field
    // and the ancestors decide.
    std::string const parent = reader.GetParentTag(1);
    if (tag == "Options" || tag == "OptionsTrevQRX")
        return true;
    // An unknown tag directly under Options is refused here and does not reach the base handler.
    if (parent == "Options")
    {
        if (tag == "CreateBuildFile")
            SaxValues::Read(reader, g.options.CreateBuildFile);
        else if (tag == "CreateSluJobFile")
            SaxValues::Read(reader, g.options.CreateSluJobFile);
        else if (tag == "ResolutionSli")
            SaxValues::Read(reader, g.options.ResolutionSli);
        else if (tag == "LocalJobFolder")
            g.options.LocalJobFolder = SaxValues::Text(reader);
        else
            return false;
        return true;
    }
    if (parent == "OptionsTrevQRX" && (tag == "Slices" || tag == "Platform"))
        return true;
    // Level 2 is the grandparent: for OptionsTrevQRX / Slices / Merged, parent is Slices and level
    // 2 is OptionsTrevQRX, so flag points at slices.Merged. A pair such as Platform / Merged
    // leaves it null and is refused.
    if (reader.GetParentTag(2) == "OptionsTrevQRX")
    {
        bool* flag = nullptr;
        if (parent == "Platform" && tag == "Enabled")
            flag = &g.optionsTrevQRX.platform.Enabled;
        else if (parent == "Slices" && tag == "Enabled")
            flag = &g.optionsTrevQRX.slices.Enabled;
        else if (parent == "Slices" && tag == "Merged")
            flag = &g.optionsTrevQRX.slices.Merged;
        if (flag == nullptr)
            return false;
        SaxValues::Read(reader, *flag);
        return true;
    }
    // What is left, GuiUnits in particular, belongs to the generic handler.
    return GenericBuildParameters::ParametersGeneralSax::HandleTag(tag, reader);
}

bool ParametersGeneralSax::Write(MSAXWriter& writer) const
{
    ParametersGeneral const& g = *m_target;
    bool ok = GenericBuildParameters::ParametersGeneralSax::Write(writer);
    {
        MSAXTagWriter options(writer, "Options");
        ok = Flag(writer, "CreateBuildFile", g.options.CreateBuildFile) && ok;
        ok = Flag(writer, "CreateSluJobFile", g.options.CreateSluJobFile) && ok;
        ok = SaxValues::WriteElement(writer, "ResolutionSli", g.options.ResolutionSli) && ok;
        ok = SaxValues::WriteText(writer, "LocalJobFolder", g.options.LocalJobFolder) && ok;
    }
    // qrx stays open to the end of the function. Platform sits in its own scope so that it closes
    // before Slices opens, and Slices, declared last, is destroyed and closed before qrx.
    MSAXTagWriter qrx(writer, "OptionsTrevQRX");
    {
        MSAXTagWriter platform(writer, "Platform");
        ok = Flag(writer, "Enabled", g.optionsTrevQRX.platform.Enabled) && ok;
    }
    MSAXTagWriter slices(writer, "Slices");
    ok = Flag(writer, "Enabled", g.optionsTrevQRX.slices.Enabled) && ok;
    return Flag(writer, "Merged", g.optionsTrevQRX.slices.Merged) && ok;
}

bool TotalBuildProfileNamedSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    for (NamesRow const& row : kNames)
        if (tag == row.first)
        {
            m_named->*row.second = SaxValues::Text(reader);
            return true;
        }
    return GenericBuildParameters::TotalBuildProfileNamedSax::HandleTag(tag, reader);
}

bool TotalBuildProfileNamedSax::Write(MSAXWriter& writer) const
{
    if (!GenericBuildParameters::TotalBuildProfileNamedSax::Write(writer))
        return false;
    for (NamesRow const& row : kNames)
        if (!SaxValues::WriteText(writer, row.first, m_named->*row.second))
            return false;
    return true;
}

// The reference copy lives in a base class because bases are initialised before members:
// detail::ReferenceCategory has to be set up before CategorySaxBase receives its pointer, so it
// must also come first in the class's base list. With no reference, as when writing, that pointer
// is null.
CategorySax::CategorySax(Category* category, Units units, std::unique_ptr<Category> reference)
    : detail::ReferenceCategory{std::move(reference)}, CategorySaxBase(category, units, this->reference.get()),
      m_category(category)
{
}

bool CategorySax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Category& c = *m_category;
    Category const* ref = reference.get();
    if (tag == "BuildStrategies")
    {
        // Clearing makes the file's profiles replace the present ones. The earlier ones stay
        // available through ref, which is a separate copy and so survives the clear.
        c.BuildStrategies.GetProfiles().clear();
        reader.PushTagHandlerHelper(new NamedProfilesSax<ParametersBuildStrategies, ParametersBuildStrategiesSax>(
            &c.BuildStrategies, m_units, "Profile", ref ? &ref->BuildStrategies : nullptr));
        return true;
    }
    // Both spellings are read; Write uses the shorter one.
    if (tag == "Recoating" || tag == "RecoatingProfiles")
    {
        c.Recoating.GetProfiles().clear();
        reader.PushTagHandlerHelper(new NamedProfilesSax<ParametersRecoating, ParametersRecoatingSax>(
            &c.Recoating, m_units, "Profile", ref ? &ref->Recoating : nullptr));
        return true;
    }
    if (tag == "Pylora" || tag == "PyloraProfiles")
    {
        c.Pylora.Profiles.GetProfiles().clear();
        reader.PushTagHandlerHelper(new MapPyloraParametersSax(&c.Pylora, m_units, ref ? &ref->Pylora : nullptr));
        return true;
    }
    if (tag == "StlPlus" || tag == "StlPlusProfiles")
    {
        c.StlPlus.GetProfiles().clear();
        reader.PushTagHandlerHelper(new NamedProfilesSax<ParametersStlPlus, ParametersStlPlusSax>(
            &c.StlPlus, m_units, "Profile", ref ? &ref->StlPlus : nullptr));
        return true;
    }
    // General is handled at the database level, so it is refused before CategorySaxBase can see
    // it.
    if (tag == "General")
        return false;
    return CategorySaxBase::HandleTag(tag, reader);
}

bool CategorySax::Write(MSAXWriter& writer) const
{
    Category& c = *m_category;
    bool ok = CategorySaxBase::Write(writer);
    {
        MSAXTagWriter element(writer, "BuildStrategies");
        ok = NamedProfilesSax<ParametersBuildStrategies, ParametersBuildStrategiesSax>(&c.BuildStrategies, m_units)
                 .Write(writer) &&
             ok;
    }
    {
        MSAXTagWriter element(writer, "Recoating");
        ok = NamedProfilesSax<ParametersRecoating, ParametersRecoatingSax>(&c.Recoating, m_units).Write(writer) && ok;
    }
    {
        MSAXTagWriter element(writer, "Pylora");
        ok = MapPyloraParametersSax(&c.Pylora, m_units).Write(writer) && ok;
    }
    MSAXTagWriter element(writer, "StlPlus");
    return NamedProfilesSax<ParametersStlPlus, ParametersStlPlusSax>(&c.StlPlus, m_units).Write(writer) && ok;
}

ISAXPersistHelper* CategorySax::_CreateSaxHelperForTotalProfiles() const
{
    // Using this namespace's named type and handler here brings the four names in kNames into the
    // profile list.
    return new NamedProfilesSax<TotalBuildProfileNamed, TotalBuildProfileNamedSax>(&m_category->GetProfiles(),
                                                                                   m_units);
}

// Used for writing: no root category is set up, so this handler would refuse category content at
// the root.
ParameterDatabaseSax::ParameterDatabaseSax(ParameterDatabase* database, Units units, bool encloseGeneral)
    : SaxUnitHelper(units), m_database(database), m_encloseGeneral(encloseGeneral)
{
}

ParameterDatabaseSax::ParameterDatabaseSax(ParameterDatabase* database, Units units,
                                           ParameterDatabase const* reference, bool* sawCategories)
    : SaxUnitHelper(units), m_database(database), m_reference(reference), m_sawCategoriesOut(sawCategories)
{
    // The root category must exist before the first tag, since root-level category content is
    // filled into it. Its reference is copied now, before that content changes it.
    Category* target = database->Categories.GetProfile("Default", true);
    m_rootCategory = std::make_unique<CategorySax>(target, units, std::make_unique<Category>(*target));
}

ParameterDatabaseSax::~ParameterDatabaseSax() = default;

bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParameterDatabase& db = *m_database;
    // GenericParameters is only a wrapper: General reaches the branch below whether it stands
    // inside it or at the root.
    if (tag == "FileVersion" || tag == "GenericParameters")
        return true;
    if ((tag == "Major" || tag == "Minor") && reader.GetParentTag(1) == "FileVersion")
    {
        // The version numbers are consumed but not kept, so reading does not branch on them.
        std::int64_t ignored = 0;
        SaxValues::Read(reader, ignored);
        return true;
    }
    if (tag == "MachineConfiguration")
    {
        // Emptied first so that boundaries from the file are not mixed with those held before.
        db.ScanAreas.ScanAreas.SplitX.clear();
        db.ScanAreas.ScanAreas.SplitY.clear();
        reader.PushTagHandlerHelper(
            new M2DSliceStackPostProcess::MachineConfigurationSax(&db.ScanAreas, GetConversionFactor()));
        return true;
    }
    if (tag == "General")
    {
        reader.PushTagHandlerHelper(new ParametersGeneralSax(&db.General, m_units));
        return true;
    }
    if (tag == "Categories")
    {
        // The category that took root-level content is among those replaced; later root-level
        // category content has nowhere to go.
        m_rootCategory.reset();
        // The flag behind the pointer belongs to ParameterDatabase::Load, which looks at it after
        // parsing to decide on mirroring the strategies.
        m_sawCategories = true;
        if (m_sawCategoriesOut != nullptr)
            *m_sawCategoriesOut = true;
        db.Categories.GetProfiles().clear();
        reader.PushTagHandlerHelper(new NamedProfilesSax<Category, CategorySax>(
            &db.Categories, m_units, "Category", m_reference ? &m_reference->Categories : nullptr));
        return true;
    }
    if (m_rootCategory && !m_sawCategories)
        return m_rootCategory->HandleTag(tag, reader);
    return false;
}

bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    ParameterDatabase& db = *m_database;
    bool ok = true;
    {
        MSAXTagWriter version(writer, "FileVersion");
        ok = SaxValues::WriteElement(writer, "Major", std::int64_t{2}) && ok;
        ok = SaxValues::WriteElement(writer, "Minor", std::int64_t{0}) && ok;
    }
    {
        MSAXTagWriter configuration(writer, "MachineConfiguration");
        ok = M2DSliceStackPostProcess::MachineConfigurationSax(&db.ScanAreas, GetConversionFactor()).Write(writer) &&
             ok;
    }
    {
        // Declared before general, so it is destroyed after it: General closes first, then
        // GenericParameters. Left null, it writes nothing and General stands directly at the root,
        // as in ParameterDatabase::Save.
        std::unique_ptr<MSAXTagWriter> enclosure;
        if (m_encloseGeneral)
            enclosure = std::make_unique<MSAXTagWriter>(writer, "GenericParameters");
        MSAXTagWriter general(writer, "General");
        ok = ParametersGeneralSax(&db.General, m_units).Write(writer) && ok;
    }
    MSAXTagWriter categories(writer, "Categories");
    return NamedProfilesSax<Category, CategorySax>(&db.Categories, m_units, "Category").Write(writer) && ok;
}

bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    // Finding the tag is all that counts; its content is not examined. The answer is true for tags
    // before Categories and false from it on.
    if (tag == "Categories")
        m_valid = true;
    return !m_valid;
}

} // namespace TrevInternalSLABuildParameters

bool MapPyloraParametersSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    using namespace GenericBuildParameters;
    // DefaultVersion and DefaultParameterFile set the same fields as the Master element, so
    // whichever comes last in the file wins.
    if (tag == "DefaultVersion")
        m_map->Master.Version = SaxValues::Text(reader);
    else if (tag == "DefaultParameterFile")
        m_map->Master.ParameterFile = SaxValues::Text(reader);
    else if (tag == "Master")
        reader.PushTagHandlerHelper(new TrevInternalSLABuildParameters::ParametersPyloraSax(&m_map->Master, m_units));
    else
        return NamedProfilesSax::HandleTag(tag, reader);
    return true;
}

bool MapPyloraParametersSax::Write(MSAXWriter& writer) const
{
    {
        // Master goes first, and a failure there skips the profiles; the two Default tags accepted
        // above are not written by this method.
        MSAXTagWriter element(writer, "Master");
        if (!TrevInternalSLABuildParameters::ParametersPyloraSax(&m_map->Master, m_units).Write(writer))
            return false;
    }
    return NamedProfilesSax::Write(writer);
}
