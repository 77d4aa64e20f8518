/*
 * Drives a whole FDM run: checks the inputs, composes the build profile, lists the printable part
 * instances, tests that they fit the printer, slices them and hands the slices to the G-code step.
 * The steps share `m_profile` and `m_buildInstances`, and each relies on what the ones before it
 * checked or filled, so their order in `Operate` matters. A step that cannot go on calls `_Fail`,
 * which does not return. `Operate` swallows only `RunEnded`; other exceptions reach its caller.
 */
#include "am/buildprocessing/FabrivoOperatorProcessing.h"

#include "RangedProgress.h"
#include "RunEnded.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/BuildVolumeFit.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"

#include "common/progress/IProgressInfo.h"
#include "common/progress/ProgressDelegateLego.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

namespace FabrivoProcessing
{

namespace
{

/// "x 10.000 to 20.000, y ... mm" of a box given as minimum and maximum per axis (internal units); an
/// axis whose minimum lies above its maximum is left out.
std::string BoxText(long const* minMax, int axes)
{
    // The values come in pairs, minimum then maximum, for x, y and z in turn. The comma depends on
    // whether text exists already, so leaving out x does not make the text begin with a separator.
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::string text;
    for (int axis = 0; axis < axes; ++axis)
    {
        if (minMax[2 * axis] > minMax[2 * axis + 1])
            continue;
        char part[80];
        std::snprintf(part, sizeof part, "%s%c %.3f to %.3f", text.empty() ? "" : ", ", "xyz"[axis],
                      double(minMax[2 * axis]) / unitsPerMm, double(minMax[2 * axis + 1]) / unitsPerMm);
        text += part;
    }
    return text + " mm";
}

} // namespace

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

OperatorProcessing::OperatorProcessing(FabrivoBuildParameters::ParameterDatabase const& database,
                                       FabrivoDuzedIzirovora::NozzleSettings const& nozzleSettings)
    : m_database(database),
      m_nozzleSettings(nozzleSettings),
      m_converter(std::make_shared<FabrivoDuzedIzirovora::ParametersConverter>(database, nozzleSettings))
{
}

OperatorProcessing::~OperatorProcessing() = default;

void OperatorProcessing::Operate()
{
    try
    {
        // `_CreateBuildInstances` only appends, so instances left from an earlier run would be
        // processed again without this.
        m_buildInstances.clear();
        _CheckInputParameters();
        _FillPlatformBuildProfile(m_profile);
        _CreateBuildInstances();
        // Runs before slicing, so a part that does not fit ends the run before any slicing time is
        // spent.
        _CheckPartsInsidePlatform();
        _SliceBuildInstances();
        // Slicing and its diagnostics still read the meshes, so they can go only now; the FDM step
        // works from the slice stacks.
        if (m_releaseMeshes)
            _ReleaseMeshes();
        _ProcessFDM();
    }
    catch (RunEnded const&)
    {
        // The handler returned from HandleError; the run ends at the failed step all the same.
    }
}

// Gives null when the platform has no properties at all as well as when the lookup finds nothing,
// so callers need a single test. `m_platform` must be set.
std::string const* OperatorProcessing::_PlatformProperty(char const* key) const
{
    PersistentProperties const* properties = m_platform->GetQRXProperties();
    return properties != nullptr ? properties->GetProperty<std::string>(key) : nullptr;
}

void OperatorProcessing::_CheckInputParameters()
{
    if (!m_platform)
        _Fail("No platform provided to OperatorProcessing.");

    // A box counts as provided as soon as one of its six values differs from a default-constructed
    // box. Axes left open therefore pass here and are treated one by one in
    // `_CheckPartsInsidePlatform`.
    M3DBoundingBox<long> const unset;
    bool boxSet = false;
    for (int i = 0; i < 6; ++i)
        boxSet = boxSet || m_platformBox[i] != unset[i];
    if (!boxSet)
        _Fail("No platform bounding box provided to OperatorProcessing.");

    if (m_outputPath.empty())
        _Fail("Incorrect output file path provided to OperatorProcessing.");

    namespace Keys = FabrivoBuildParameters::Properties;
    // Each of the three profiles is tested twice, first that the platform names one and then that
    // the database knows that name. `_FillPlatformBuildProfile` builds on both.
    std::string const* slice = _PlatformProperty(Keys::ProfileSlice);
    if (slice == nullptr)
        _Fail("No slice profile is specified for platform.");
    if (m_database.GetSlicing().GetProfile(*slice) == nullptr)
        _Fail("Selected for platform slice profile doesn't exist in the parameters database.");

    std::string const* strategy = _PlatformProperty(Keys::ProfileStrategy);
    if (strategy == nullptr)
        _Fail("No build strategy profile is specified for platform.");
    if (m_database.GetStrategy().GetProfile(*strategy) == nullptr)
        _Fail("Selected for platform build strategy profile doesn't exist in the parameters database.");

    std::string const* support = _PlatformProperty(Keys::ProfileSupport);
    if (support == nullptr)
        _Fail("No support profile is specified for platform.");
    if (m_database.GetSupport().GetProfile(*support) == nullptr)
        _Fail("Selected for platform support profile doesn't exist in the parameters database.");
}

// Dereferences the three names without a test, so `_CheckInputParameters` must have passed for the
// same platform.
void OperatorProcessing::_FillPlatformBuildProfile(FabrivoBuildParameters::TotalBuildProfile& profile)
{
    namespace Keys = FabrivoBuildParameters::Properties;
    FabrivoBuildParameters::TotalBuildProfileNamed named;
    named.SlicingProfile = *_PlatformProperty(Keys::ProfileSlice);
    named.BuildStrategyProfile = *_PlatformProperty(Keys::ProfileStrategy);
    named.SupportStrategyProfile = *_PlatformProperty(Keys::ProfileSupport);
    m_database.ComposeTotalBuildProfile(named, profile);
}

void OperatorProcessing::_CreateBuildInstances()
{
    auto const& instances = m_platform->GetPartInstanceList();
    std::size_t const count = instances.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        TrevAM::PartInstance const* instance = instances[i].get();
        // An empty entry or an instance without a mesh costs only a warning, and the run continues
        // with the others. The build instance receives a plain pointer, so the platform's list has
        // to keep the part instance alive.
        if (instance != nullptr && instance->GetStl() != nullptr)
        {
            auto build = std::make_shared<BuildInstance>();
            build->m_partInstance = instance;
            m_buildInstances.push_back(std::move(build));
        }
        else
            _Log(Handler::Warning, "Found an invalid part on the given platform.");
    }
}

void OperatorProcessing::_ReleaseMeshes()
{
    // Several instances may share one mesh. The set lets each mesh be cleared once: three
    // instances of the same part lead to one `ClearStl` call.
    std::set<MStlBase*> released;
    for (auto const& instance : m_platform->GetPartInstanceList())
    {
        MStlBase* mesh = instance ? instance->GetStl() : nullptr;
        if (mesh != nullptr && released.insert(mesh).second)
            mesh->ClearStl(true);
    }
}

void OperatorProcessing::_CheckPartsInsidePlatform()
{
    // Without a slicing profile, or with the option off, parts are neither measured nor refused.
    if (!m_profile.Slicing || !m_profile.Slicing->advanced.abortOnOutOfBounds)
        return;
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // An axis whose minimum lies above its maximum is one the printer's box leaves open.
    auto const open = [this](int axis) { return m_platformBox[2 * axis] > m_platformBox[2 * axis + 1]; };
    for (auto const& build : m_buildInstances)
    {
        long box[6];
        // The call takes the three minima first and then the three maxima, while `box` holds
        // minimum and maximum side by side per axis. That is why the indices run 0, 2, 4, 1, 3, 5.
        build->m_partInstance->CalculateBoundingBoxInWorld(box[0], box[2], box[4], box[1], box[3], box[5], true,
                                                           false);
        double size[3];
        double room[3];
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            size[axis] = double(box[2 * axis + 1] - box[2 * axis]) / unitsPerMm;
            // -1 marks an open axis; it is not a measured size.
            room[axis] = open(axis)
                             ? -1.0
                             : double(m_platformBox[2 * axis + 1] - m_platformBox[2 * axis]) / unitsPerMm;
            // Only x and y are compared here, without tolerance: a part that just touches the edge
            // is inside, one unit further is outside. The top is tested separately below, with
            // some slack.
            if (axis < 2 && !open(axis))
                outside = outside || box[2 * axis] < m_platformBox[2 * axis] ||
                          box[2 * axis + 1] > m_platformBox[2 * axis + 1];
        }
        // Within a thousandth of a millimetre a part counts as standing on the platform, or at its top.
        long const slack = std::lround(0.001 * unitsPerMm);
        bool const overTop = !open(2) && box[5] > m_platformBox[5] + slack;
        std::string const name = build->m_partInstance->GetName();
        std::string const oversized = TrevAM::DescribeOversizedPart(name, size, room);
        // A part passes only when all three tests find nothing; the first part that does not pass
        // ends the run.
        if (oversized.empty() && !outside && !overTop)
            continue;
        std::string const part = "Part \"" + name + "\"";
        // `BoxText` reads a plain array, so the platform box is copied into one with the same
        // layout.
        long const platform[6] = {m_platformBox[0], m_platformBox[1], m_platformBox[2],
                                  m_platformBox[3], m_platformBox[4], m_platformBox[5]};
        // Logged before the failure is raised, because nothing after `_Fail` is reached.
        _Log(Handler::Warning,
             part + " spans " + BoxText(box, 3) + "; the platform spans " + BoxText(platform, 3) + ".");
        // Distance from the platform's lower z to the part's lowest point. With 2 mm between them
        // the remark about lying above the platform is added to the failure text; with an open z
        // axis the distance is 0 and the remark is left out.
        double const above = open(2) ? 0.0 : double(box[4] - m_platformBox[4]) / unitsPerMm;
        std::string const raised =
            above > 0.001 ? " It lies " + TrevAM::ShortMillimetres(above) + " mm above the platform." : "";
        // The most specific finding wins: a part too big for the printer is reported as such even
        // if it also lies outside. Reaching the last call means that only the top is too high.
        if (!oversized.empty())
            _Fail(oversized + raised);
        if (outside)
            _Fail(part + " lies outside the platform." + raised);
        _Fail(part + " reaches above the build volume: its top is at " +
              TrevAM::ShortMillimetres(double(box[5]) / unitsPerMm) + " mm, the printer builds up to " +
              TrevAM::ShortMillimetres(double(m_platformBox[5]) / unitsPerMm) + " mm." + raised);
    }
}

} // namespace FabrivoProcessing
