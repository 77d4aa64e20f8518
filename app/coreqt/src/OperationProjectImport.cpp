/*
 * Reads a project file into new parts and then puts them in place of the ones in the part
 * database. _Execute does the reading through _Read and collects the parts in _read without
 * touching the database; ExecuteComplete, called afterwards, swaps them in if _imported is set.
 * Failures travel as exceptions from _Read to _Execute, which turns them into one error text and
 * drops what was read. A failed import therefore leaves the present parts as they were.
 */
#include "app/coreqt/OperationProjectImport.h"

#include "app/core/OEM.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/core/ProjectState.h"
#include "app/frameworkqt/IProperty.h"
#include "app/import/StlRepair.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "common/logging/ILogger.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace
{

class InvalidFileExtensionException final : public std::exception
{
public:
    char const* what() const noexcept override { return "Invalid file extension."; }
};

class InvalidFileFormatException final : public std::exception
{
public:
    char const* what() const noexcept override { return "Invalid file format."; }
};

// Compares the end of the path with the dot and extension from the back, ignoring case. The length
// check comes first because std::equal reads as many characters of the path as the extension has.
bool HasProjectExtension(std::string const& path)
{
    std::string const extension = "." + OEM::_GetFileExtension();
    if (path.size() < extension.size())
        return false;
    return std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Sets the print and quality data of a part, which must already have its mesh because the quality
// is measured on it. properties may be null; the part then gets nozzle 0, no print preview and
// only measured quality values.
void UpdatePartInfo(OperationBase::IExecuteContext& context, PersistentProperties const* properties, Part& part)
{
    auto& logger = context.GetLogger();
    int nozzle = 0;
    std::string const* nozzleText =
        properties != nullptr ? properties->GetProperty<std::string>("Fabrivo.SelectedNozzle") : nullptr;
    // The text counts nozzles from 1, the index from 0: "Nozzle 2" gives 1. Unknown text gives 0
    // with a warning, yet still turns the print preview on.
    if (nozzleText != nullptr)
    {
        if (*nozzleText == "Nozzle 2")
            nozzle = 1;
        else if (*nozzleText != "Nozzle 1")
            logger.Warning("The project nozzle property value could was not recognized, using default == 0.");
        part.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true);
        logger.Trace("ENABLED VM_PrintPreview");
    }
    else
    {
        part.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, false);
        logger.Trace("DISABLED VM_PrintPreview");
    }
    part.UpdatePrintInfo(PartInfo::PrintInfo{nozzle});

    PartInfo::Quality quality;
    {
        // The enclosing block ends the hold on the mesh before UpdatePartQuality is called. A
        // failed analysis throws and so ends the whole import, not just the work on this part.
        auto mesh = part.GetLockedStlBase();
        auto const result = TrevBuilder::Import::AnalyzeStl(*mesh, quality);
        if (!result.Ok())
            throw std::runtime_error(result.error);
    }
    unsigned long const* inverted =
        properties != nullptr ? properties->GetProperty<unsigned long>("number_of_inverted_normals") : nullptr;
    // A count stored in the project takes precedence over the measured one.
    if (inverted != nullptr)
        quality.invertedNormals = *inverted;
    part.UpdatePartQuality(quality);
    logger.Trace(TrevSDK::Common::Logging::LogMessage("Property::nozzle_index=") << nozzle);
    logger.Trace(TrevSDK::Common::Logging::LogMessage("Property::number_of_inverted_normals=")
                 << quality.invertedNormals);
    logger.Trace(TrevSDK::Common::Logging::LogMessage() << quality.badEdges);
    logger.Trace(TrevSDK::Common::Logging::LogMessage("Property::number_of_shells=") << quality.shells);
}

} // namespace

OperationProjectImport::OperationProjectImport(IPropertyBool& busyFlag, std::string const& path, PartDatabase& parts,
                                               ProjectState& projectState)
    : OperationBaseSync("Importing project"), _path(path), _parts(parts), _projectState(projectState),
      _busyFlag(busyFlag)
{
}

OperationProjectImport::~OperationProjectImport() = default;

void OperationProjectImport::_Execute(IExecuteContext& context)
{
    std::string failure;
    try
    {
        _Read(context);
        _imported = true;
        context.UpdateProgress("Project successfully imported.", 1.0f);
        return;
    }
    catch (std::exception const& e)
    {
        context.GetLogger().Warning(e.what());
        failure = e.what();
    }
    catch (...)
    {
        context.GetLogger().Warning("The project reader failed.");
        failure = "The project reader failed.";
    }
    _read.clear();
    _imported = false;
    // The file's name and what the reader found wrong with it are the user's to know.
    if (!_readerError.empty())
    {
        context.GetLogger().Warning("ProjectImport : " + _readerError);
        failure = _readerError;
    }
    _SetWorkError("An error occurred. The project was not imported. " +
                  std::filesystem::path(_path).filename().string() + ": " + failure);
    context.UpdateProgress(1.0f);
}

void OperationProjectImport::_Read(IExecuteContext& context)
{
    if (!HasProjectExtension(_path))
        throw InvalidFileExtensionException();
    context.UpdateProgress("Loading file.", 0.0f);
    TrevAM::Database database;
    TrevAM::QRXFileReader reader;
    reader.m_database = &database;
    if (!reader.ReadFile(_path))
    {
        // The reader is local to this method, so its message is saved before the throw destroys
        // it; _Execute then prefers it to the exception's general text.
        _readerError = reader.GetError();
        throw InvalidFileFormatException();
    }
    if (database.m_platforms.empty() || !database.m_platforms[0])
        throw InvalidFileFormatException();
    context.UpdateProgress("Initializing parts.", 0.1f);

    TrevAM::Platform& platform = *database.m_platforms[0];
    auto const& instances = platform.GetPartInstanceList();
    float const n = static_cast<float>(instances.size());
    float value = 0.1f;
    // The first tenth of the progress belongs to loading the file, and the parts share the rest.
    // With 3 parts a step is 0.3, so the first part moves the value from 0.1 over 0.13 to 0.4.
    // Without parts the step is 0, which avoids a division by zero, and the project still counts
    // as imported.
    float const step = n > 0 ? 0.9f / n : 0.0f;
    // Factor from internal units to millimetres: if there were 1000 units per mm, it would be
    // 0.001 and a translation of 25000 would become 25.
    double const mmPerUnit = 1.0 / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // The first instance of a unique part takes its mesh; the others get copies.
    std::map<TrevAM::UniquePart const*, MStlBase const*> taken;
    for (std::size_t i = 0; i < instances.size(); ++i)
    {
        TrevAM::PartInstance const& instance = *instances[i];
        std::shared_ptr<TrevAM::UniquePart> const& unique = instance.GetUniquePart();
        std::unique_ptr<MStlBase> mesh;
        if (unique && unique->GetStl() != nullptr)
        {
            // This lookup must come before the ownership test, since taking the mesh ends the
            // unique part's ownership of it.
            auto const found = taken.find(unique.get());
            if (found != taken.end())
                mesh.reset(found->second->Clone());
            else if (unique->GetOwnsStl())
            {
                mesh.reset(unique->GetStl());
                // The unique part keeps the pointer but gives up ownership; otherwise the database
                // and the new part would both delete the mesh. The pointer in taken stays usable
                // because the part that received the mesh is kept in _read.
                unique->SetStl(mesh.get(), false);
                taken[unique.get()] = mesh.get();
            }
            else
                mesh.reset(unique->GetStl()->Clone());
        }
        if (!mesh)
        {
            context.GetLogger().Warning("ProjectImport : the part " + instance.GetName() +
                                        " has no mesh and is left out.");
            value += step;
            context.UpdateProgress(value);
            continue;
        }

        MMTransformMatrix position = instance.GetPosition();
        position.ScaleTranslation(mmPerUnit);
        PersistentProperties const* properties = instance.GetQRXProperties();
        TrevSDK::Common::Color color(0.6f, 0.6f, 0.6f, 0.75f);
        // unsigned long has 64 bits on some platforms, so the value is cut to its low 32 bits
        // before it becomes a color. Without the property the translucent grey stays.
        if (unsigned long const* rgba =
                properties != nullptr ? properties->GetProperty<unsigned long>("part_color_rgba") : nullptr)
            color.SetRGBA(static_cast<unsigned int>(*rgba & 0xffffffffu));
        bool visible = true;
        if (bool const* flag = properties != nullptr ? properties->GetProperty<bool>("is_visible") : nullptr)
            visible = *flag;

        auto part = std::make_shared<Part>();
        part->AttachStl(mesh, false);
        part->SetName(instance.GetName());
        part->SetColor(color);
        part->SetIsVisible(visible);
        part->SetTransformToWorld(position);
        value += 0.1f * step;
        context.UpdateProgress("Loading part " + std::to_string(i + 1) + "/" + std::to_string(instances.size()),
                               value);
        UpdatePartInfo(context, properties, *part);
        _read.push_back(part);
        value += 0.9f * step;
        context.UpdateProgress(value);
    }
}

void OperationProjectImport::ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger)
{
    if (_imported)
    {
        logger.Trace("Clear database...");
        _parts.RemoveItems([](Part const&) { return true; });
        for (auto const& part : _read)
            _parts.AddPart(part);
        // The operation lets go of the parts, so that it does not keep them alive if they are
        // deleted later.
        _read.clear();
        // Visible parts are notified after the last part was added, so a listener finds the whole
        // project in place.
        for (Part& part : _parts.GetVisibleParts())
            part.NotifyGeometryChanged();
        logger.Trace("ProjectImport : successfully loaded file <<" + _path + ">>");
        _projectState.SetProjectState(false);
    }
    else
        logger.Warning("ProjectImport : aborted, an error occurred.");
    _busyFlag.SetValue(false);
}
