/*
 * Writes the parts of the database to a QRX project file. Export first locks the meshes, waiting a
 * limited time for busy ones, then builds a temporary database with one unique part and one placed
 * instance per exported part, and finally hands it to the writer. Failures come back as false;
 * exceptions are logged and do not reach the caller.
 */
#include "app/operations/QRXProjectIO.h"

#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "common/logging/ILogger.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace TrevQRXIO
{

namespace
{
// Polls every 10 ms until the mesh is free or the deadline has passed. The attempt comes before
// the time check, so a free mesh is locked even when the deadline is already over. A null result
// means the mesh stayed busy, whereas a lock holding null means the part has no mesh.
std::unique_ptr<LockedResource<MStlBase>> LockWhenFree(Part& part, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        // A part without a mesh gives a lock without one at once: nothing to wait for.
        if (std::optional<LockedResource<MStlBase>> attempt = part.TryLockStlBase())
            return std::make_unique<LockedResource<MStlBase>>(std::move(*attempt));
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}


void SetInstanceProperties(TrevAM::PartInstance& instance, Part const& part)
{
    PersistentProperties* properties = instance.GetQRXProperties();
    if (properties == nullptr)
    {
        instance.InitQRXProperties();
        properties = instance.GetQRXProperties();
    }
    // Index 1 is the second nozzle; any other value is stored as the first.
    std::string const nozzle = part.GetPrintInfo().nozzleIndex == 1 ? "Nozzle 2" : "Nozzle 1";
    properties->_AddProperty<std::string>("Fabrivo.SelectedNozzle", false);
    properties->SetProperty<std::string>("Fabrivo.SelectedNozzle", nozzle);
    properties->_AddProperty<unsigned long>("part_color_rgba", false);
    properties->SetProperty<unsigned long>("part_color_rgba", part.GetColor().GetRGBA());
    // A part not analysed yet has no count to store.
    if (part.GetPartInfo().quality)
    {
        properties->_AddProperty<unsigned long>("number_of_inverted_normals", false);
        properties->SetProperty<unsigned long>(
            "number_of_inverted_normals", static_cast<unsigned long>(part.GetPartInfo().quality->invertedNormals));
    }
    properties->_AddProperty<bool>("is_visible", false);
    properties->SetProperty<bool>("is_visible", part.GetIsVisible());
}

} // namespace

bool Export(std::string const& path, PartDatabase& parts, TrevSDK::Common::Logging::ILogger& logger, bool visibleOnly,
            std::chrono::milliseconds patience)
{
    if (visibleOnly && parts.GetVisibleParts().empty())
        return false;
    // Declared outside the try block so that the locks outlive the database built from the locked
    // meshes and are still held while the file is written.
    std::map<std::uint64_t, std::unique_ptr<LockedResource<MStlBase>>> locks;
    try
    {
        TrevAM::Database database;
        std::shared_ptr<TrevAM::Platform> platform = database.AddPlatform();
        auto const all = parts.GetAllParts();
        // One deadline serves all parts: with a patience of 500 ms, a wait of 400 ms for the first
        // leaves 100 ms for the rest.
        auto const deadline = std::chrono::steady_clock::now() + patience;
        for (auto const& part : all)
            locks[part->GetID()] = LockWhenFree(*part, deadline);
        double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
        for (auto const& part : all)
        {
            if (visibleOnly && !part->GetIsVisible())
                continue;
            auto const& lock = locks[part->GetID()];
            // A single exported part that is busy or has no mesh ends the export before the writer
            // starts, so no project is written with parts left out. Hidden parts skipped above do
            // not count here.
            if (!lock || lock->Get() == nullptr)
                return false;
            auto unique = database.AddUniquePart(lock->Get(), false);
            TrevAM::PartInstance* instance = platform->AddPartInstance(unique);
            MMTransformMatrix position = part->GetTransformToWorld();
            // Only the translation goes from millimetres to internal units: at 10000 units per mm,
            // a shift of 12.5 mm becomes 125000.
            position.ScaleTranslation(unitsPerMm);
            instance->SetPosition(position);
            instance->SetName(part->GetName());
            SetInstanceProperties(*instance, *part);
        }
        TrevAM::QRXFileWriter writer;
        writer.m_database = &database;
        return writer.WriteFile(path);
    }
    catch (std::exception const& e)
    {
        logger.Warning(std::string("Job execution failed. ") + e.what());
    }
    catch (...)
    {
        logger.Warning("An unknown exception occurred...");
    }
    return false;
}

} // namespace TrevQRXIO
