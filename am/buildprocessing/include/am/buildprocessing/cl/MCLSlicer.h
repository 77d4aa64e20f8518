#pragma once
// Triangle meshes, the parts of one Concept Laser build, streamed layer by layer into one slice file.

#include "am/buildprocessing/cl/MCLSliceProcessor.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class ISliceable;
class MStlBase;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// Add the parts, set the parameters, the output path and the version, then Operate. Each layer is cut
// from the parts, processed and written before the next is asked for; no layer is kept. The file and
// its layer files are written under temporary names beside the output and renamed when all succeeded,
// so a failed run leaves an earlier file as it was. Not thread-safe.
class MCLSlicer
{
public:
    struct Part
    {
        MStlBase* mesh = nullptr;              // not owned, must outlive Operate
        MMTransformMatrix transform;           // the placement
        bool support = false;                  // a support structure
        std::shared_ptr<ISliceable> sliceable; // ready-made, or empty
        // min x, min y, min z, max x, max y, max z of the transformed mesh
        std::int64_t box[6] = {2147483647,    2147483647,    2147483647,
                               -2147483648LL, -2147483648LL, -2147483648LL};
    };

    MCLSlicer();
    ~MCLSlicer();
    MCLSlicer(MCLSlicer const&) = delete;
    MCLSlicer& operator=(MCLSlicer const&) = delete;

    void AddStl(MStlBase* mesh, MMTransformMatrix const& transform, bool support);
    // The part keeps the identity placement and is no support; the mesh still gives its bounding box.
    void AddStl(MStlBase* mesh, std::shared_ptr<ISliceable> sliceable);
    void SetParameters(MCLParameters const& parameters) { m_processor.SetParameters(parameters); }

    // Writes the slice file at m_outputPath. False, with no file written, when no part was added, the
    // file cannot be opened, or the slicing is cancelled through the delegate or a write fails.
    // Exceptions of slicing, processing and writing pass out; nothing is left behind then either.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    void _Reset();
    void _UpdateStlsBoundingBox();

    std::list<Part> const& GetParts() const { return m_parts; }
    // min x, min y, min z, max x, max y, max z over all parts, as of the last Operate
    std::int64_t const* GetBuildBox() const { return m_box; }
    MCLSliceProcessor& GetProcessor() { return m_processor; }

    std::string m_outputPath;        // the slice file to write
    std::uint64_t m_fileVersion = 5; // written into the slice file

private:
    // Writes under the suffix; the paths of the layer files it opened go onto written, also on a throw.
    bool _Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress,
                std::string const& suffix, std::vector<std::string>& written);

    std::list<Part> m_parts; // in the order of addition; addresses stay put for the slicers
    std::int64_t m_box[6];
    MCLSliceProcessor m_processor;
};
