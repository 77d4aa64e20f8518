#pragma once
// Helpers of the build-processing tests: a handler that records every call, a build database with one
// platform carrying profile names, meshes from openscad and the outside G-code check.

#include "am/buildprocessing/FabrivoOperatorProcessing.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "common/progress/IProgressInfo.h"
#include "common/shared/MInternalUnits.h"
#include "testsupport/BoxMesh.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BuildProcessingTest
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

inline long Mm(double mm)
{
    return long(std::llround(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()));
}

/// What a recording handler saw, in order.
struct Record
{
    std::vector<std::pair<Handler::ELogLevel, std::string>> logs;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, float>> progress;
    /// ReportProgress answers false from this call on (0-based); negative: never.
    int cancelAt = -1;
    /// ReportProgress answers false for this step text; empty: for none.
    std::string cancelText;
    /// HandleError returns instead of throwing.
    bool errorReturns = false;

    std::vector<std::string> LogsAt(Handler::ELogLevel level) const
    {
        std::vector<std::string> out;
        for (auto const& [l, text] : logs)
            if (l == level)
                out.push_back(text);
        return out;
    }
};

/// The exception the recording handler's HandleError throws.
struct Failure
{
    std::string text;
};

class RecordingHandler : public Handler
{
public:
    explicit RecordingHandler(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
    void LogMessage(ELogLevel level, std::string const& text) override { m_record->logs.emplace_back(level, text); }
    void HandleError(std::string const& text) override
    {
        m_record->errors.push_back(text);
        if (!m_record->errorReturns)
            throw Failure{text};
    }
    bool ReportProgress(std::string const& text, float fraction) override
    {
        m_record->progress.emplace_back(text, fraction);
        if (!m_record->cancelText.empty() && text == m_record->cancelText)
            return false;
        return m_record->cancelAt < 0 || int(m_record->progress.size()) <= m_record->cancelAt;
    }

private:
    std::shared_ptr<Record> m_record;
};

/// A progress state for driving a delegate by hand.
class Info : public TrevSDK::Common::IProgressInfo
{
public:
    Info(unsigned long long value, unsigned long long maximum) : m_value(value), m_max(maximum) {}
    std::string const& GetProgressId() const override { return m_id; }
    unsigned long long GetMaxValue() const override { return m_max; }
    bool CanBeCancelled() const override { return true; }
    unsigned long long GetValue() const override { return m_value; }

private:
    std::string m_id = "test";
    unsigned long long m_value, m_max;
};

/// A closed box mesh from (x0, y0, z0) to (x1, y1, z1), millimetres.
inline void AddBox(MStlBase& mesh, double x0, double y0, double z0, double x1, double y1, double z1)
{
    TrevTest::AddBox(mesh, Mm(x0), Mm(y0), Mm(z0), Mm(x1), Mm(y1), Mm(z1));
}

/// A part instance on `platform` over a new solid box mesh owned by `database`, millimetres.
inline TrevAM::PartInstance* AddBoxPart(TrevAM::Database& database, TrevAM::Platform& platform,
                                        std::string const& name, double x0, double y0, double z0, double x1,
                                        double y1, double z1)
{
    MStlBase* mesh = database.AddStl();
    AddBox(*mesh, x0, y0, z0, x1, y1, z1);
    mesh->GetProperties().SetIsSupposedSolid(true);
    TrevAM::PartInstance* instance = platform.AddPartInstance(mesh);
    instance->SetName(name);
    return instance;
}

/// A build database with one platform whose properties name the profiles "Slice", "Strategy" and
/// "Support" of `profiles`, all made from the database defaults.
struct Build
{
    Build()
    {
        platform = database.AddPlatform();
        profiles.GetSlicing().GetProfile("Slice", true);
        profiles.GetStrategy().GetProfile("Strategy", true);
        profiles.GetSupport().GetProfile("Support", true);
        SetName(FabrivoBuildParameters::Properties::ProfileSlice, "Slice");
        SetName(FabrivoBuildParameters::Properties::ProfileStrategy, "Strategy");
        SetName(FabrivoBuildParameters::Properties::ProfileSupport, "Support");
    }

    void SetName(char const* key, std::string const& value)
    {
        platform->GetQRXProperties()->SetProperty<std::string>(key, value);
    }

    FabrivoBuildParameters::ParametersSlicing& Slicing()
    {
        return *profiles.GetSlicing().GetProfile("Slice", true);
    }

    /// A part instance over a new mesh (owned by the database) with a box, millimetres.
    TrevAM::PartInstance* AddBoxPart(std::string const& name, double x0, double y0, double z0, double x1, double y1,
                                     double z1)
    {
        return BuildProcessingTest::AddBoxPart(database, *platform, name, x0, y0, z0, x1, y1, z1);
    }

    /// An operator over this build, a 200 mm x 200 mm x 200 mm box, writing `gcode`, recording into `record`.
    std::unique_ptr<FabrivoProcessing::OperatorProcessing> Operator(std::shared_ptr<Record> record,
                                                                    std::string const& gcode)
    {
        auto op = std::make_unique<FabrivoProcessing::OperatorProcessing>(profiles, nozzles);
        op->SetPlatform(platform);
        op->SetOutputFilePath(gcode);
        op->SetPlatformBoundingBox(M3DBoundingBox<long>(0, Mm(200), 0, Mm(200), 0, Mm(200)));
        op->SetEventHandler(new RecordingHandler(std::move(record)));
        return op;
    }

    TrevAM::Database database;
    std::shared_ptr<TrevAM::Platform> platform;
    FabrivoBuildParameters::ParameterDatabase profiles;
    FabrivoDuzedIzirovora::NozzleSettings nozzles;
};

/// Runs openscad on `scad` into a binary STL in the scratch folder; empty when openscad is missing
/// or fails (the caller skips).
inline std::string OpenScadStl(std::string const& name, std::string const& scad)
{
    if (!TrevTest::HaveTool("openscad"))
        return {};
    std::string const source = TrevTest::ScratchPath(name + ".scad");
    std::string const stl = TrevTest::ScratchPath(name + ".stl");
    std::ofstream(source) << scad;
    auto const result = TrevTest::RunTool("openscad --export-format binstl -o '" + stl + "' '" + source + "'");
    return result.status == 0 ? stl : std::string();
}

} // namespace BuildProcessingTest
