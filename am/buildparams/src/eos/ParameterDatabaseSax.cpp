/*
 * Translates the EOS parameter database to XML elements and back. The database handler recognises
 * the EOS groups and pushes a handler for each, leaving other tags to the common base, and its
 * Write puts the EOS groups around the base's output. Profile names are driven by a table shared
 * by reading and writing, export flags are matched by their position in the tree, and parameter
 * set details are assembled from ready-made item handlers. The two factory methods supply the base
 * with handlers for the EOS database.
 */
#include "am/buildparams/eos/ParameterDatabaseSax.h"

#include "../generic/SaxValues.h"

#include "am/buildparams/SAXPersistVectors.h"
#include "am/buildparams/SingleItemHandlers.h"

#include "fileio/sax/MSAXTagWriter.h"

namespace EOSBuildParameters
{

using namespace GenericBuildParameters;

namespace
{

// Pairs an element name with the string member it fills. The two need not match:
// "ExposureProfilePartsSupportsVolume" belongs to exposureProfileSupportsVolume, so a row must be
// kept as it is for existing files to be read.
struct NameRow
{
    char const* element;
    // A pointer to member, applied to a particular object with ->*, so the same row serves
    // HandleTag and Write.
    std::string TotalBuildProfileNamed::*name;
};

// The EOS names in the order of writing.
NameRow const kNames[] = {
    {"PostProcessEOSProfileParts", &TotalBuildProfileNamed::postProcessProfileParts},
    {"PostProcessEOSProfileSupportsWall", &TotalBuildProfileNamed::postProcessProfileSupportsWall},
    {"PostProcessEOSProfileSupportsVolume", &TotalBuildProfileNamed::postProcessProfileSupportsVolume},
    {"ExposureProfileParts", &TotalBuildProfileNamed::exposureProfileParts},
    {"ExposureProfilePartsSupportsVolume", &TotalBuildProfileNamed::exposureProfileSupportsVolume},
    {"ExposureProfilePartsSupportsWall", &TotalBuildProfileNamed::exposureProfileSupportsWall},
    {"ParameterSetDetailsProfile", &TotalBuildProfileNamed::parameterSetDetailsProfile},
};

bool Flag(MSAXWriter& writer, char const* tag, bool value)
{
    return SaxValues::WriteElement(writer, tag, value);
}

} // namespace

// The EOS names are tried first and the common handler sees what remains. If the base knew one of
// these names too, the EOS row would win.
bool TotalBuildProfileNamedSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    for (NameRow const& row : kNames)
        if (tag == row.element)
        {
            m_named->*row.name = SaxValues::Text(reader);
            return true;
        }
    return GenericBuildParameters::TotalBuildProfileNamedSax::HandleTag(tag, reader);
}

// Writes the common names before the EOS ones and stops at the first failure, unlike the export
// writer below, which carries on and reports the failure at the end.
bool TotalBuildProfileNamedSax::Write(MSAXWriter& writer) const
{
    if (!GenericBuildParameters::TotalBuildProfileNamedSax::Write(writer))
        return false;
    for (NameRow const& row : kNames)
        if (!SaxValues::WriteText(writer, row.element, m_named->*row.name))
            return false;
    return true;
}

// Knows a single element and takes its text unchanged as the extension.
bool ParametersPostProcessEOSSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "FilenameExtension")
        return false;
    m_target->filenameExtension = SaxValues::Text(reader);
    return true;
}

bool ParametersPostProcessEOSSax::Write(MSAXWriter& writer) const
{
    return SaxValues::WriteText(writer, "FilenameExtension", m_target->filenameExtension);
}

// Finds the flag that an element stands for and reads it at the end. The name alone is not enough:
// "Enabled" occurs below Platform, Slices, CLIOptions and ScanningOrder, so the parent is checked,
// and for the first three the grandparent as well.
bool ParametersExportSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersExport& e = *m_target;
    std::string const parent = reader.GetParentTag(1);
    std::string const grandparent = reader.GetParentTag(2);
    bool const inQrx = grandparent == "OptionsTrevQRX";
    // Each branch below either sets this pointer or returns, so it is not null when the value is
    // read.
    bool* flag = nullptr;
    if (tag == "OptionsTrevQRX")
        return true;
    // These containers are accepted only directly below OptionsTrevQRX, which keeps a Platform
    // element elsewhere from being taken for this one.
    if ((tag == "Slices" || tag == "Platform" || tag == "CLIOptions") && parent == "OptionsTrevQRX")
        return true;
    // For "Merged" in OptionsTrevQRX/Slices the parent is "Slices" and inQrx is true, so
    // slices.merged is chosen. The order of the chain matters further down: unknown children of
    // SLIOptions are rejected before the looser tests for BadParts, ScanningOrder and
    // WriteBuildSummary, which do not look at the parent.
    if (tag == "Enabled" && parent == "Platform" && inQrx)
        flag = &e.optionsTrevQRX.platform.enabled;
    else if (tag == "CacheProcessInfo" && parent == "Platform" && inQrx)
        flag = &e.optionsTrevQRX.platform.cacheProcessInfo;
    else if (tag == "Enabled" && parent == "Slices" && inQrx)
        flag = &e.optionsTrevQRX.slices.enabled;
    else if (tag == "Merged" && parent == "Slices" && inQrx)
        flag = &e.optionsTrevQRX.slices.merged;
    else if (tag == "Enabled" && parent == "CLIOptions" && inQrx)
        flag = &e.optionsTrevQRX.cliOptions.enabled;
    else if (tag == "Merged" && parent == "CLIOptions" && inQrx)
        flag = &e.optionsTrevQRX.cliOptions.merged;
    else if (tag == "SLIOptions")
        return true;
    else if (tag == "ConvertPartnamesToAnsi" && parent == "SLIOptions")
        flag = &e.sliOptions.convertPartnamesToAnsi;
    else if (tag == "EnableSupportsCutting" && parent == "SLIOptions")
        flag = &e.sliOptions.enableSupportsCutting;
    else if (parent == "SLIOptions")
        return false;
    else if (tag == "DataValidation")
        return true;
    else if (tag == "Enable" && parent == "DataValidation")
        flag = &e.dataValidation.enable;
    else if (tag == "OutOfBounds" && parent == "DataValidation")
        return true;
    else if (tag == "EnableOutOfBounds" && parent == "OutOfBounds")
        flag = &e.dataValidation.enableOutOfBounds;
    else if (tag == "BadParts")
        return true;
    else if (tag == "EnableBadParts" && parent == "BadParts")
        flag = &e.dataValidation.enableBadParts;
    else if (tag == "ScanningOrder")
        return true;
    else if (tag == "Enabled" && parent == "ScanningOrder")
        flag = &e.scanningOrderEnabled;
    else if (tag == "WriteBuildSummary")
        flag = &e.writeBuildSummary;
    else
        return false;
    // The result of the read is not passed on; a recognised element counts as handled.
    SaxValues::Read(reader, *flag);
    return true;
}

// Writes the same tree that HandleTag expects. Each block ends the life of its tag writer, so a
// group closes before its neighbour opens.
bool ParametersExportSax::Write(MSAXWriter& writer) const
{
    ParametersExport const& e = *m_target;
    bool ok = true;
    {
        MSAXTagWriter qrx(writer, "OptionsTrevQRX");
        {
            MSAXTagWriter group(writer, "Platform");
            // The call stands to the left of ok on purpose: with ok first, && would skip this and
            // later flags after one failure. This way the remaining flags are still written and
            // the failure is kept.
            ok = Flag(writer, "Enabled", e.optionsTrevQRX.platform.enabled) && ok;
            ok = Flag(writer, "CacheProcessInfo", e.optionsTrevQRX.platform.cacheProcessInfo) && ok;
        }
        {
            MSAXTagWriter group(writer, "Slices");
            ok = Flag(writer, "Enabled", e.optionsTrevQRX.slices.enabled) && ok;
            ok = Flag(writer, "Merged", e.optionsTrevQRX.slices.merged) && ok;
        }
        {
            MSAXTagWriter group(writer, "CLIOptions");
            ok = Flag(writer, "Enabled", e.optionsTrevQRX.cliOptions.enabled) && ok;
            ok = Flag(writer, "Merged", e.optionsTrevQRX.cliOptions.merged) && ok;
        }
    }
    {
        MSAXTagWriter sli(writer, "SLIOptions");
        ok = Flag(writer, "ConvertPartnamesToAnsi", e.sliOptions.convertPartnamesToAnsi) && ok;
        ok = Flag(writer, "EnableSupportsCutting", e.sliOptions.enableSupportsCutting) && ok;
    }
    {
        MSAXTagWriter validation(writer, "DataValidation");
        ok = Flag(writer, "Enable", e.dataValidation.enable) && ok;
        {
            MSAXTagWriter group(writer, "BadParts");
            ok = Flag(writer, "EnableBadParts", e.dataValidation.enableBadParts) && ok;
        }
        // Opened after the BadParts block has ended, so the two are siblings. It is destroyed
        // before the DataValidation writer and therefore closes inside it.
        MSAXTagWriter group(writer, "OutOfBounds");
        ok = Flag(writer, "EnableOutOfBounds", e.dataValidation.enableOutOfBounds) && ok;
    }
    {
        MSAXTagWriter order(writer, "ScanningOrder");
        ok = Flag(writer, "Enabled", e.scanningOrderEnabled) && ok;
    }
    return Flag(writer, "WriteBuildSummary", e.writeBuildSummary) && ok;
}

// Builds the handler from one item handler per field, with no HandleTag of its own here. The
// handlers work on the fields of target, so target must outlive this object. The units argument is
// not used.
ParameterSetDetailsSax::ParameterSetDetailsSax(ParameterSetDetails* target, Units units)
{
    (void)units;
    PushHandler(new SingleItemHandlerSimple<std::string>("Version", target->version));
    PushHandler(new SingleItemHandlerSimple<std::string>("OriginalName", target->originalName));
    PushHandler(new SingleItemHandlerSimple<std::string>("MaterialName", target->materialName));
    PushHandler(new SingleItemHandlerDouble("MaterialThickness", target->materialThickness, 4, true));
    PushHandler(new SingleItemHandlerDouble("LayerThickness", target->layerThickness, 4, true));
    // The exposure types form a list: one ExposureTypes element with a "Name" child for each
    // string in the vector.
    PushHandler(new SingleItemHandlerFromSaxPersist(
        "ExposureTypes", new SAXPersistVectorOfSimpleTypes<std::string>("Name", &target->exposureTypes),
        nullptr));
}

// Routes the EOS groups to their handlers and gives other tags to the common database handler.
bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParameterDatabase& db = *m_eos;
    if (tag == "DefaultProfiles")
        return _Push(reader, new TotalBuildProfileNamedSax(&db.DefaultProfiles, m_units));
    // Both spellings are read into the same profiles; Write produces the shorter one.
    if (tag == "PostProcessEOSProfiles" || tag == "PostProcessEOS")
        return _Group<ParametersPostProcessEOS, ParametersPostProcessEOSSax>(reader, db.PostProcessEOS,
                                                                             nullptr);
    if (tag == "Export")
        return _Push(reader, new ParametersExportSax(&db.Export, m_units));
    if (tag == "ParameterSetDetails")
        return _Group<ParameterSetDetails, ParameterSetDetailsSax>(reader, db.ParameterSetDetailsProfiles,
                                                                   nullptr);
    return DatabaseSaxBase::HandleTag(tag, reader);
}

// Puts the default profile names first, then the common groups, then the EOS groups. As in the
// export writer, each step runs before ok is consulted, so a failure does not suppress the groups
// that follow.
bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    ParameterDatabase& db = *m_eos;
    bool ok = true;
    {
        // The element is written here because the handler for the names writes just the contents.
        // The block closes it before the common groups begin.
        MSAXTagWriter element(writer, "DefaultProfiles");
        ok = TotalBuildProfileNamedSax(&db.DefaultProfiles, m_units).Write(writer);
    }
    ok = DatabaseSaxBase::Write(writer) && ok;
    ok = _WriteGroup<ParametersPostProcessEOS, ParametersPostProcessEOSSax>(writer, "PostProcessEOS",
                                                                            db.PostProcessEOS) &&
         ok;
    {
        MSAXTagWriter element(writer, "Export");
        ok = ParametersExportSax(&db.Export, m_units).Write(writer) && ok;
    }
    return _WriteGroup<ParameterSetDetails, ParameterSetDetailsSax>(writer, "ParameterSetDetails",
                                                                    db.ParameterSetDetailsProfiles) &&
           ok;
}

// Supplies the EOS version of the named profile handler, so that total build profiles keep the
// extra names from kNames, which the common handler does not list.
ISAXPersistHelper* ParameterDatabaseSax::_CreateSaxHelperForTotalProfiles() const
{
    return new NamedProfilesSax<TotalBuildProfileNamed, TotalBuildProfileNamedSax>(&m_eos->GetProfiles(),
                                                                                   m_units);
}

// Binds the handler to the general parameters of this database, in the units it was created with.
ISAXPersistHelper* ParameterDatabaseSax::_CreateSaxHelperForGeneralParameters() const
{
    return new ParametersGeneralSax(&m_eos->GetParametersGeneral(), m_units);
}

// Notes whether post-processing and slicing groups occur, accepting two spellings of each. It
// returns false for each tag, so nothing is read while a file is being recognised.
bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    if (tag == "PostProcessEOSProfiles" || tag == "PostProcessEOS")
        m_postProcess = true;
    else if (tag == "SlicingProfiles" || tag == "Slicing")
        m_slicing = true;
    return false;
}

} // namespace EOSBuildParameters
