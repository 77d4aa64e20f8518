/*
 * Maps the XML of an Arcam parameter file to the database and back. ParameterDatabaseSax handles
 * the outer elements and pushes a handler for each section; categories push further ones down to
 * single themes and presets. Accepting a pure container tag without pushing anything keeps its
 * children with the same handler, which then tells them apart by parent tag. The themes root
 * travels down the reading chain, because theme files are loaded while parsing. On writing, each
 * MSAXTagWriter keeps its element open for as long as it is in scope, so braces and declaration
 * order determine the nesting.
 */
#include "am/buildparams/arcam/ArcamParameterFileSax.h"

#include "../generic/SaxValues.h"

#include "am/buildparams/generic/ParametersSlicing.h"
#include "common/string/StringConversion.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <boost/filesystem.hpp>

namespace ArcamBuildParameters
{

using namespace GenericBuildParameters;

namespace
{
bool Flag(MSAXWriter& writer, char const* tag, bool value)
{
    return SaxValues::WriteElement(writer, tag, value);
}

// A named group whose element handler also takes the themes root.
template <class T, class TSax> class RootedGroupSax : public NamedProfilesSax<T, TSax>
{
public:
    RootedGroupSax(NamedProfiles<T>* target, Units units, std::string element, std::string root)
        : NamedProfilesSax<T, TSax>(target, units, std::move(element)), m_root(std::move(root))
    {
    }

protected:
    // The inherited member needs "this->" because the base class depends on the template
    // parameters and is not searched otherwise.
    ISAXPersistHelper* _CreateProfileSax(T* profile) const override
    {
        return new TSax(profile, this->m_units, m_root);
    }

private:
    std::string m_root;
};

// Must agree with the test of the same name in ArcamBuildParameters.cpp, or a path would resolve
// differently on loading and on a later reload.
bool IsAbsoluteLike(std::string const& path)
{
    boost::filesystem::path const p(path);
    return p.has_root_directory() || p.has_root_name();
}
} // namespace

bool ParametersGeneralSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersGeneral& g = *m_target;
    std::string const parent = reader.GetParentTag(1);
    // Containers are only acknowledged; their children arrive here again with this tag as parent.
    if (tag == "Themes" || tag == "ExportTrevQRX")
        return true;
    if (tag == "RootPath")
    {
        // RootPath under another parent is refused at once and does not reach the generic handler
        // at the end.
        if (parent != "Themes")
            return false;
        g.rootPath = SaxValues::Text(reader);
        return true;
    }
    // "|| true" marks the tag as handled even if its value could not be read, so a bad flag does
    // not turn into an unknown element. The flags below do the same.
    if (tag == "UpdateThemefilesOnExport")
        return SaxValues::Read(reader, g.updateThemefilesOnExport) || true;
    if (tag == "AbortOnInaccessibleThemefiles")
        return SaxValues::Read(reader, g.abortOnInaccessibleThemefiles) || true;
    if ((tag == "Platform" || tag == "TrevSlices") && parent == "ExportTrevQRX")
        return true;
    if (tag == "ExportPlatform" && parent == "Platform")
        return SaxValues::Read(reader, g.exportPlatform) || true;
    if (tag == "ExportSlices" && parent == "TrevSlices")
        return SaxValues::Read(reader, g.exportSlices) || true;
    return GenericBuildParameters::ParametersGeneralSax::HandleTag(tag, reader);
}

bool ParametersGeneralSax::Write(MSAXWriter& writer) const
{
    ParametersGeneral const& g = *m_target;
    bool ok = GenericBuildParameters::ParametersGeneralSax::Write(writer);
    {
        // The braces close Themes before the next flag is written; without them the flags would
        // end up inside it.
        MSAXTagWriter themes(writer, "Themes");
        // The write stands before "&& ok" so that later elements are still written after one has
        // failed. The same pattern is used throughout the writers here.
        ok = SaxValues::WriteText(writer, "RootPath", g.rootPath) && ok;
    }
    ok = Flag(writer, "UpdateThemefilesOnExport", g.updateThemefilesOnExport) && ok;
    ok = Flag(writer, "AbortOnInaccessibleThemefiles", g.abortOnInaccessibleThemefiles) && ok;
    // This element stays open to the end of the method. Locals are destroyed in reverse order, so
    // TrevSlices closes before ExportTrevQRX does.
    MSAXTagWriter qrx(writer, "ExportTrevQRX");
    {
        MSAXTagWriter platform(writer, "Platform");
        ok = Flag(writer, "ExportPlatform", g.exportPlatform) && ok;
    }
    MSAXTagWriter slices(writer, "TrevSlices");
    return Flag(writer, "ExportSlices", g.exportSlices) && ok;
}

bool ParametersThemeSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    TrevAM::FileContent& content = m_theme->content;
    if (tag == TAG_THEME_FILE_NAME)
    {
        // The element comes in two forms. Text with at least one word is a path to load from;
        // without a word, the content is expected in child elements, which FileContentRead takes
        // over.
        std::string const text = SaxValues::Text(reader);
        if (NumberText::FirstWord(text).empty())
        {
            reader.PushTagHandlerHelper(new TrevAM::FileContentRead(content));
            return true;
        }
        // A path names the file: absolute as it stands, relative to the themes root. The parameter file
        // is one the user opened, so a path that climbs above the root ("../common/x") is read too.
        LoadThemeFile(content, text,
                      IsAbsoluteLike(text) || m_themesRoot.empty()
                          ? text
                          : (boost::filesystem::path(m_themesRoot) / text).string());
        return true;
    }
    if (tag == TAG_THEME_FILE_CONTENT)
    {
        // The text itself carries the content as Base64, so no file is looked up and the themes
        // root plays no part.
        content.SetContentBase64(StringConversion::ConvertTrevStringToMultiByteString(SaxValues::Text(reader)));
        return true;
    }
    return false;
}

bool ParametersThemeSax::Write(MSAXWriter& writer) const
{
    // The content is written as children of the file name element, which is the form without a
    // path that HandleTag passes to FileContentRead.
    MSAXTagWriter file(writer, TAG_THEME_FILE_NAME.c_str());
    return TrevAM::FileContentWrite(m_theme->content).Write(writer);
}

bool ParametersThemeStartPlateSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The theme handler gets the first look, so the file elements work for a start plate as for
    // other themes. Only tags it refuses are compared with the plate's own.
    if (ParametersThemeSax::HandleTag(tag, reader))
        return true;
    ParametersThemeStartPlate& p = *m_plate;
    if (tag == "Width")
        SaxValues::Read(reader, p.width);
    else if (tag == "Height")
        SaxValues::Read(reader, p.height);
    else if (tag == "Thickness")
        SaxValues::Read(reader, p.thickness);
    else if (tag == "Margin")
        SaxValues::Read(reader, p.margin);
    else if (tag == "Shape")
        p.shape = SaxValues::Text(reader);
    else
        return false;
    return true;
}

bool ParametersThemeStartPlateSax::Write(MSAXWriter& writer) const
{
    ParametersThemeStartPlate const& p = *m_plate;
    bool ok = ParametersThemeSax::Write(writer);
    ok = SaxValues::WriteFixed(writer, "Width", p.width, 1) && ok;
    ok = SaxValues::WriteFixed(writer, "Height", p.height, 1) && ok;
    ok = SaxValues::WriteFixed(writer, "Thickness", p.thickness, 1) && ok;
    ok = SaxValues::WriteFixed(writer, "Margin", p.margin, 1) && ok;
    return SaxValues::WriteText(writer, "Shape", p.shape) && ok;
}

bool ProcessingPresetSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Themes")
        return true;
    if (tag != TAG_THEME_NAME)
        return false;
    std::string name;
    if (!reader.ReadValue(name))
        return false;
    // Names are appended in file order and duplicates are kept. The list is emptied by CategorySax
    // before this handler is pushed.
    m_target->themes.push_back(name);
    return true;
}

bool ProcessingPresetSax::Write(MSAXWriter& writer) const
{
    MSAXTagWriter themes(writer, "Themes");
    bool ok = true;
    for (std::string const& name : m_target->themes)
        ok = SaxValues::WriteText(writer, TAG_THEME_NAME.c_str(), name) && ok;
    return ok;
}

bool TotalBuildProfileNamedSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // With the pre-slicing option off, this tag falls through to the end and is refused. The start
    // plate name depends on no option, in reading as in writing.
    if (tag == "PreSlicingProfile" && m_target->options.preSlicing)
        m_target->preSlicingProfileName = SaxValues::Text(reader);
    else if (tag == "ThemeStartPlate")
        m_target->startPlateThemeName = SaxValues::Text(reader);
    else
        return false;
    return true;
}

bool TotalBuildProfileNamedSax::Write(MSAXWriter& writer) const
{
    bool ok = true;
    if (m_target->options.preSlicing)
        ok = SaxValues::WriteText(writer, "PreSlicingProfile", m_target->preSlicingProfileName);
    return SaxValues::WriteText(writer, "ThemeStartPlate", m_target->startPlateThemeName) && ok;
}

bool CategorySax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Category& c = *m_category;
    if (tag == "DefaultProfiles")
        reader.PushTagHandlerHelper(new TotalBuildProfileNamedSax(&c.totalBuildProfiles.GetDefaultProfile(), m_units));
    else if (tag == "PreSlicing")
    {
        // Emptying the group first makes the file replace the old profiles instead of adding to
        // them. Process themes and preset names are treated likewise.
        c.preSlicingProfiles.GetProfiles().clear();
        reader.PushTagHandlerHelper(
            new NamedProfilesSax<ParametersPreSlicing, ParametersPreSlicingSax>(&c.preSlicingProfiles, m_units));
    }
    else if (tag == "Slicing")
    {
        // The block can be null, for instance in a category copied from one without slicing, and
        // the handler needs an object to fill.
        if (!c.slicing)
            c.slicing = std::make_shared<ParametersSlicing>();
        reader.PushTagHandlerHelper(new ParametersSlicingSax(c.slicing.get(), m_units));
    }
    else if (tag == "ProcessingThemes")
    {
        c.processThemes.GetProfiles().clear();
        // Only the theme handlers get the root, since they are the ones here that turn a relative
        // path into a file.
        reader.PushTagHandlerHelper(new RootedGroupSax<ParametersThemeProcess, ParametersThemeSax>(
            &c.processThemes, m_units, ParameterDatabaseSax::ROOT_TAG_THEME, m_themesRoot));
    }
    else if (tag == "ProcessingPresets")
    {
        if (!c.preset)
            c.preset = std::make_shared<ProcessingPreset>();
        c.preset->themes.clear();
        reader.PushTagHandlerHelper(new ProcessingPresetSax(c.preset.get(), m_units));
    }
    else if (tag == "MaterialThemes")
    {
        if (!c.materialTheme)
            c.materialTheme = std::make_shared<ParametersThemeMaterial>();
        reader.PushTagHandlerHelper(new ParametersThemeSax(c.materialTheme.get(), m_units, m_themesRoot));
    }
    else
        return false;
    return true;
}

bool CategorySax::Write(MSAXWriter& writer) const
{
    // The handlers below take non-const pointers even for writing, so the category is bound as
    // non-const inside this const method.
    Category& c = *m_category;
    bool ok = true;
    {
        MSAXTagWriter defaults(writer, "DefaultProfiles");
        ok = TotalBuildProfileNamedSax(&c.totalBuildProfiles.GetDefaultProfile(), m_units).Write(writer) && ok;
    }
    // PreSlicing is left out if its option is off or no profile exists. ProcessingThemes, in
    // contrast, is written even when empty.
    if (c.options.preSlicing && !c.preSlicingProfiles.GetProfiles().empty())
    {
        MSAXTagWriter group(writer, "PreSlicing");
        ok = NamedProfilesSax<ParametersPreSlicing, ParametersPreSlicingSax>(&c.preSlicingProfiles, m_units)
                 .Write(writer) &&
             ok;
    }
    if (c.options.slicing && c.slicing)
    {
        MSAXTagWriter slicing(writer, "Slicing");
        ok = ParametersSlicingSax(c.slicing.get(), m_units).Write(writer) && ok;
    }
    {
        MSAXTagWriter group(writer, "ProcessingThemes");
        // The plain group without a themes root is enough here, because writing puts out the held
        // content and resolves no path.
        ok = NamedProfilesSax<ParametersThemeProcess, ParametersThemeSax>(&c.processThemes, m_units,
                                                                          ParameterDatabaseSax::ROOT_TAG_THEME)
                 .Write(writer) &&
             ok;
    }
    {
        MSAXTagWriter presets(writer, "ProcessingPresets");
        // A category without a preset still gets its element, filled from this empty object. The
        // material theme below is treated the same way.
        ProcessingPreset empty;
        ok = ProcessingPresetSax(c.preset ? c.preset.get() : &empty, m_units).Write(writer) && ok;
    }
    MSAXTagWriter material(writer, "MaterialThemes");
    ParametersThemeMaterial none;
    return ParametersThemeSax(c.materialTheme ? c.materialTheme.get() : &none, m_units).Write(writer) && ok;
}

bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParameterDatabase& db = *m_database;
    // The parent matters because some names occur at several levels: DefaultProfiles also appears
    // inside a category, where CategorySax handles it.
    std::string const parent = reader.GetParentTag(1);
    if (tag == "GenericParameters")
        return true;
    if (tag == "General" && parent == "GenericParameters")
    {
        // The general block must exist; the constructors of ParameterDatabase create it, and
        // nothing here replaces a null one.
        reader.PushTagHandlerHelper(new ParametersGeneralSax(db.general.get(), m_units));
        return true;
    }
    if (tag == "StartPlateThemes" && parent == "GenericParameters")
    {
        db.startPlateThemes.GetProfiles().clear();
        reader.PushTagHandlerHelper(new RootedGroupSax<ParametersThemeStartPlate, ParametersThemeStartPlateSax>(
            &db.startPlateThemes, m_units, ROOT_TAG_THEME, m_themesRoot));
        return true;
    }
    if (tag == "DefaultProfiles" && parent == "GenericParameters")
    {
        // Clearing at the container means that a file with DefaultProfiles but no CategoryProfile
        // ends up without a default category, not with the previous one.
        db.general->defaultCategory.clear();
        return true;
    }
    if (tag == "CategoryProfile" && parent == "DefaultProfiles")
    {
        db.general->defaultCategory = SaxValues::Text(reader);
        return true;
    }
    if (tag == "Categories")
    {
        // Categories from the file replace those in memory, including any whose names the file
        // does not mention.
        db.categories.GetProfiles().clear();
        reader.PushTagHandlerHelper(
            new RootedGroupSax<Category, CategorySax>(&db.categories, m_units, "Category", m_themesRoot));
        return true;
    }
    return false;
}

bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    ParameterDatabase& db = *m_database;
    {
        MSAXTagWriter generic(writer, "GenericParameters");
        {
            MSAXTagWriter general(writer, "General");
            ParametersGeneralSax(db.general.get(), m_units).Write(writer);
        }
        {
            MSAXTagWriter plates(writer, "StartPlateThemes");
            NamedProfilesSax<ParametersThemeStartPlate, ParametersThemeStartPlateSax>(&db.startPlateThemes, m_units,
                                                                                      ROOT_TAG_THEME)
                .Write(writer);
        }
        // Declared in the outer block, this element closes just before GenericParameters at the
        // closing brace, so Categories becomes its sibling and not its child.
        MSAXTagWriter defaults(writer, "DefaultProfiles");
        SaxValues::WriteText(writer, "CategoryProfile", db.general->defaultCategory);
    }
    MSAXTagWriter categories(writer, "Categories");
    NamedProfilesSax<Category, CategorySax>(&db.categories, m_units, "Category").Write(writer);
    return true;
}

bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The flags are set before the return value is worked out, because section tags such as
    // Slicing are noted and yet answered with false. No parameter value is read or stored.
    if (tag == "SlicingProfiles" || tag == "Slicing")
        m_slicing = true;
    else if (tag == "ProcessingThemes")
        m_processing = true;
    else if (tag == "StartPlateThemes")
        m_startPlate = true;
    else if (tag == "MaterialThemes")
        m_material = true;
    // The default category counts too, so that a new database's own file is recognised.
    return tag == "Categories" || tag == "Category" || tag == "GenericParameters" ||
           (tag == "Default" && reader.GetParentTag(1) == "Categories");
}

} // namespace ArcamBuildParameters
