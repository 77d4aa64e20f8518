// The processing run and the part toolpaths.

#include "am/build/OperatorProcessing.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/progress/ProgressReporters.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <stdexcept>
#include <string>

namespace FDMProcessing
{
namespace
{
using GenericBuildParametersFDM::TotalStrategy;

// Puts the path of the strategy field in front of the reason, so that the message names the
// setting to change.
void Refuse(std::string const& field, std::string const& why)
{
    throw std::invalid_argument(field + ": " + why);
}
} // namespace

// Chooses the nozzle by vector type: inner hatching and its borders take the Volume nozzle, down
// and up surfaces their own.
std::int64_t PartPrintHead(TotalStrategy const& s, std::int32_t type)
{
    // The switch sits in a lambda so that whichever nozzle index it returns goes through the same
    // PrintHead conversion.
    return PrintHead([&] {
        auto const& part = s.ToolpathPart;
        switch (type)
        {
        case e2DSliceVectorTypeHatching:
        case e2DSliceVectorTypeHatchingBorder:
        case e2DSliceVectorTypeHatchingDownBorder:
        case e2DSliceVectorTypeHatchingUpBorder:
            return part.Volume.Extrusion.NozzleIndex;
        case e2DSliceVectorTypeBorderDown:
        case e2DSliceVectorTypeHatchingDown:
            return part.Down.Extrusion.NozzleIndex;
        case e2DSliceVectorTypeBorderUp:
        case e2DSliceVectorTypeHatchingUp:
            return part.Up.Extrusion.NozzleIndex;
        // Types not named above, the outer contours among them, use the perimeter nozzle.
        default:
            return part.Perimeter.Extrusion.NozzleIndex;
        }
    }());
}

// Checks the raft and brim limits of the build-wide strategy only, and only for a part that will
// run. A bad raft value does not stop a build without raft.
void OperatorProcessing::CheckBuildWideStrategy(TotalStrategy const& s)
{
    auto const& sr = s.SupportAndRaft;
    if (RaftRuns(s))
    {
        if (sr.Raft.NumFollowing > MaxRaftLayers)
            Refuse("SupportRaft/Raft/NumFollowing",
                   std::to_string(sr.Raft.NumFollowing) + " exceeds " + std::to_string(MaxRaftLayers));
        // With no following layers their thickness is not used, so zero is accepted then.
        if (sr.Raft.NumFollowing > 0 && sr.Raft.Following.Thickness <= 0)
            Refuse("SupportRaft/Raft/Following/Thickness", "must be positive with following raft layers");
    }
    if (BrimRuns(s) && sr.Brim.Contours > MaxBrimContours)
        Refuse("SupportRaft/Brim/Contours",
               std::to_string(sr.Brim.Contours) + " exceeds " + std::to_string(MaxBrimContours));
}

// Handles the instances first, then the build-wide support, then the footprint with raft, brim and
// skirt. False means cancelled; a bad strategy or a failed toolpath throws.
bool OperatorProcessing::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (m_project == nullptr)
        throw std::invalid_argument("FDMProcessing::OperatorProcessing::Operate: no project set");
    // Runs before any stack is made, so a refused strategy leaves the project as it was.
    CheckBuildWideStrategy(m_project->m_strategy);

    TrevSDK::Common::BranchingProgressReporter reporter(progress,
                                                        "FDMProcessing::OperatorProcessing::Operate", true);
    if (reporter.IsCancelled())
        return false;
    {
        // The instances share 80 percent of the progress equally: with four, each takes 20 percent
        // of the whole. The block ends this reporter before the support step starts on the
        // remaining 20 percent.
        TrevSDK::Common::BranchingProgressReporter inner(
            reporter.CreateNestedDelegate(0.8), "FDMProcessing::OperatorProcessing::Operate ProcessInstance",
            true);
        std::size_t const count = m_project->m_instances.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            _ProcessInstance(m_project->m_instances[i], inner.CreateNestedDelegate(1.0 / double(count)));
            // Toolpaths finished before the cancellation stay in the project.
            if (inner.IsCancelled())
                return false;
        }
    }
    _ProcessSupport(reporter.CreateNestedDelegate(0.2));
    if (reporter.IsCancelled())
        return false;
    // Follows the support steps because _GetLowestSlices also reads the first layers of the
    // support stacks. From here on cancellation is no longer checked.
    _CreateLowestSlice();
    _ProcessRaft();
    _ProcessBrim();
    _ProcessSkirt();
    return true;
}

void OperatorProcessing::_ProcessInstance(DataInstance& instance,
                                          std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    TrevSDK::Common::BranchingProgressReporter reporter(
        progress, "FDMProcessing::OperatorProcessing::_ProcessInstance", true);
    // An instance without layers is passed over without an error. It ends up with no toolpath, and
    // the G-code export skips it in the same way.
    if (!HasLayers(instance.m_slices))
        return;
    _ProcessToolPath(instance, reporter.CreateNestedDelegate(0.5));
    _ProcessSupport(instance, reporter.CreateNestedDelegate(0.5));
}

void OperatorProcessing::_ProcessToolPath(DataInstance& instance,
                                          std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    // An existing toolpath is kept, so after a change to the slices or the strategy m_toolpath
    // must be reset to have it calculated again. Auxiliary structures get no toolpath here.
    if (instance.m_toolpath || instance.m_isAuxiliaryStructure)
        return;
    boost::shared_ptr<M2DSliceStack> toolpath(new M2DSliceStack());
    instance.m_toolpath = toolpath;

    M2DSliceStackPostProcess::Operator postProcess;
    GenericBuildParameters::ParametersHatching hatching;
    GenericBuildParametersFDM::CreateHatchParametersForPart(hatching, instance.m_strategy);
    // Input and output are passed as raw pointers. The instance holds both stacks for the whole
    // call.
    postProcess.SetInput(instance.m_slices.get());
    postProcess.SetOutputs({toolpath.get()});
    postProcess.SetParameters(hatching);
    if (m_medialAxis)
        postProcess.SetMedialAxisCalculator(m_medialAxis);
    // The layers run on as many threads as the process-wide thread settings and the cores allow; the
    // toolpaths do not depend on the count.
    M2DSliceStackPostProcess::ThreadingParameters threading;
    threading.NumThreads = TrevSDK::Triangles::Data::WorkerThreadCount(instance.m_slices->GetNumSlices(), 1);
    postProcess.SetThreadingParameters(threading);
    // A false result without an error text does not throw. The method then goes on, and Operate
    // checks for cancellation once the instance is done.
    if (!postProcess.Operate(progress) && !postProcess.GetLastError().empty())
        throw std::invalid_argument("part toolpath: " + postProcess.GetLastError());

    toolpath->GetProperties()->SetProperty<bool>("IsSupport", false);
    TotalStrategy const& strategy = instance.m_strategy;
    // Has to follow the calculation, since the vector blocks exist only then. Each block's head is
    // derived from its type ID, and the export later compares these heads with those of the raft.
    _AddVectorTypeInfo(*toolpath, [&strategy](M2DSliceVectorTypeInfo& info) {
        info.SetIndex(e2DSliceVectorTypeIndexPrintHead, PartPrintHead(strategy, info.GetTypeID()));
    });
}

// Calls `function` once for each vector block of each layer. It gets the type info by reference,
// so what it sets is stored in the stack itself.
void OperatorProcessing::_AddVectorTypeInfo(M2DSliceStack& stack,
                                            std::function<void(M2DSliceVectorTypeInfo&)> const& function)
{
    // Through the component: the blocks of a layer in memory, or the records of one written out, which
    // change without being read back.
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSliceComponentVectors& component = stack.GetSlice(i)->GetVectorsComponent();
        for (std::uint64_t b = 0; b < component.GetNumVectorBlocks(); ++b)
            function(component.GetTypeInfo(b));
    }
}

} // namespace FDMProcessing
