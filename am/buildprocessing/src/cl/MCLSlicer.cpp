/*
 * Writes a set of meshes or ready-made sliceables as one sliced build: a main file plus the layer
 * files that go with it. Parts collect in m_parts through the two AddStl overloads, and Operate
 * then runs the job. _Write produces the files under temporary names, and Operate renames them
 * once writing has succeeded. The shared m_box is reset at the start of a run, joined from the
 * part boxes and handed to m_processor before slices are pulled through it. Early returns and
 * exceptions both leave cleanup to the TemporaryFiles destructor.
 */
#include "am/buildprocessing/cl/MCLSlicer.h"

#include "am/buildprocessing/cl/MCLFileIO.h"
#include "am/buildprocessing/cl/MCLSliceSourceProcessor.h"

#include "common/filesystem/MFile.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "slices/slicer/SliceableCached.h"
#include "slices/slicer/Source2DSlicesFromSliceable.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

namespace
{
constexpr std::size_t kFileBuffer = 0x40000;

// A suffix no earlier run left behind, for the files of one run until they are renamed.
std::string TemporarySuffix(std::string const& target)
{
    std::random_device random;
    for (;;)
    {
        // Eight zero-padded hex digits make the suffix 12 characters long, for example
        // ".tmp0000002a" for the value 42, which fits the buffer easily.
        char text[32];
        std::snprintf(text, sizeof text, ".tmp%08x", static_cast<unsigned>(random()));
        std::error_code error;
        // The error_code overload does not throw. A query that fails reports the file as absent,
        // so the loop ends with this suffix instead of spinning.
        if (!std::filesystem::exists(target + text, error))
            return text;
    }
}

void RemoveAll(std::vector<std::string> const& paths)
{
    for (std::string const& path : paths)
    {
        // Errors are dropped on purpose: this runs from a destructor, possibly during unwinding,
        // and one file that is missing or locked must not stop the removal of the rest.
        std::error_code error;
        std::filesystem::remove(path, error);
    }
}

// Removes the run's temporary files unless the run got to renaming them.
class TemporaryFiles
{
public:
    std::vector<std::string> paths;
    bool keep = false;
    ~TemporaryFiles()
    {
        if (!keep)
            RemoveAll(paths);
    }
};
} // namespace

MCLSlicer::MCLSlicer()
{
    _Reset();
}

MCLSlicer::~MCLSlicer() = default;

void MCLSlicer::AddStl(MStlBase* mesh, MMTransformMatrix const& transform, bool support)
{
    Part part;
    part.mesh = mesh;
    part.transform = transform;
    part.support = support;
    m_parts.push_back(std::move(part));
}

void MCLSlicer::AddStl(MStlBase* mesh, std::shared_ptr<ISliceable> sliceable)
{
    Part part;
    part.mesh = mesh;
    part.sliceable = std::move(sliceable);
    m_parts.push_back(std::move(part));
}

void MCLSlicer::_Reset()
{
    for (int k = 0; k < 3; ++k)
    {
        // The box starts inverted, minimum at the largest value and maximum at the smallest, so
        // the first part joined in replaces both ends.
        m_box[k] = std::numeric_limits<std::int64_t>::max();
        m_box[3 + k] = std::numeric_limits<std::int64_t>::min();
    }
}

void MCLSlicer::_UpdateStlsBoundingBox()
{
    for (Part& part : m_parts)
    {
        for (int k = 0; k < 3; ++k)
        {
            // A part without a mesh keeps this inverted box, which leaves the joined box unchanged
            // as long as another part has real 32-bit coordinates.
            part.box[k] = 2147483647;
            part.box[3 + k] = -2147483648LL;
        }
        if (part.mesh == nullptr)
            continue;
        for (auto it = part.mesh->BeginPoint(); it != part.mesh->EndPoint(); ++it)
        {
            double p[3] = {static_cast<double>(it->GetX()), static_cast<double>(it->GetY()),
                           static_cast<double>(it->GetZ())};
            part.transform.Transform(p, false);
            for (int k = 0; k < 3; ++k)
            {
                // The cast truncates toward zero: 12.9 becomes 12 and -12.9 becomes -12.
                auto const c = static_cast<std::int64_t>(p[k]);
                part.box[k] = std::min(part.box[k], c);
                part.box[3 + k] = std::max(part.box[3 + k], c);
            }
        }
    }
}

bool MCLSlicer::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (m_parts.empty() || m_outputPath.empty())
        return false;
    _Reset();
    std::string const suffix = TemporarySuffix(m_outputPath);
    TemporaryFiles temporary;
    // The main file is listed before _Write opens it, so a failed run removes it too. It must stay
    // the first entry, because the layer files are taken from the second entry on.
    temporary.paths.push_back(m_outputPath + suffix);
    if (!_Write(progress, suffix, temporary.paths))
        return false;
    std::vector<std::string> const layerFiles(temporary.paths.begin() + 1, temporary.paths.end());

    // Layer files first, the main file that names them last.
    std::error_code error;
    for (std::string const& path : layerFiles)
    {
        // Cutting the suffix length off the end yields the final name, so "job_1.tmp0000002a"
        // becomes "job_1". This relies on the layer paths ending in the very suffix that was given
        // to the writer.
        std::filesystem::rename(path, path.substr(0, path.size() - suffix.size()), error);
        if (error)
            return false;
    }
    std::filesystem::rename(m_outputPath + suffix, m_outputPath, error);
    if (error)
        return false;
    // Set only after the last rename; any earlier exit still lets the destructor delete what is
    // left under temporary names.
    temporary.keep = true;
    return true;
}

bool MCLSlicer::_Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress,
                       std::string const& suffix, std::vector<std::string>& written)
{
    MFile file(kFileBuffer);
    if (!file.OPEN_WRITE((m_outputPath + suffix).c_str()))
        return false;
    MCLParameters const& parameters = m_processor.GetParameters();
    bool ok = false;
    // Declared outside the try block so that the list of layer files can be read on the normal
    // path and in the handler alike.
    MCLFileIO io;
    try
    {
        io.SetMainFile(&file);
        io.SetLayerFile(&file);
        io.SetParameters(&parameters);
        io.SetSupport(false);
        io.SetFileVersion(m_fileVersion);
        io.SetLayerFileNaming(std::filesystem::path(m_outputPath).stem().string(), suffix);

        auto sliceables = std::make_shared<SliceableVector>();
        _UpdateStlsBoundingBox();
        long model = 0;
        for (Part& part : m_parts)
        {
            // One support part is enough to mark the whole output as support; later parts do not
            // switch it back.
            if (part.support)
                io.SetSupport(true);
            for (int k = 0; k < 3; ++k)
            {
                m_box[k] = std::min(m_box[k], part.box[k]);
                m_box[3 + k] = std::max(m_box[3 + k], part.box[3 + k]);
            }
            M2DSliceVectorTypeInfo info;
            // The model index advances for parts with their own sliceable as well, so it equals
            // the position in m_parts: with mesh, sliceable, mesh, the two meshes get 0 and 2.
            info.SetIndex(e2DSliceVectorTypeIndexModel, model++);
            std::shared_ptr<ISliceable> member = part.sliceable;
            if (!member)
            {
                // The loop takes parts by reference, so this is the address of the transform
                // stored in m_parts, not of a copy that ends with the iteration.
                auto stl = std::make_shared<MSliceableStlBase>(part.mesh, &part.transform);
                info.SetFlag(e2DSliceVectorTypeFlagIsSupport, part.support);
                stl->SetTypeInfo(info);
                member = stl;
            }
            sliceables->AddSliceable(member);
        }

        long const beam = parameters.m_platform.GetPostProcessParameters().m_beamCompensation;
        if (beam < 0)
        {
            for (int k = 0; k < 3; ++k)
            {
                // With a negative compensation the box grows by twice its size on each side: for
                // -50, a range of 1000 to 5000 becomes 900 to 5100.
                m_box[k] += 2 * beam;
                m_box[3 + k] -= 2 * beam;
            }
        }
        m_processor.UpdateProcessingBoundaries(m_box[0], m_box[1], m_box[2], m_box[3], m_box[4], m_box[5],
                                               false);

        M2DSliceZAreaTypeInfo zInfo;
        zInfo.Type = 2;
        zInfo.TypeEffective = 2;
        zInfo.Thickness = parameters.m_slice.m_thickness;
        Source2DSlicesFromSliceable slices(std::shared_ptr<ISliceable const>(sliceables), zInfo);
        MCLSliceSourceProcessor processed(&slices, m_processor);
        io.SetSliceSource(&processed);
        ok = io.Write(progress);
    }
    catch (...)
    {
        // Layer files created before the exception are reported to the caller, whose destructor
        // deletes them, and the file is closed first so that it is no longer open by then.
        written.insert(written.end(), io.GetLayerFilePaths().begin(), io.GetLayerFilePaths().end());
        file.CLOSE();
        throw;
    }
    written.insert(written.end(), io.GetLayerFilePaths().begin(), io.GetLayerFilePaths().end());
    // CLOSE stands first so that it runs even when writing failed; a failed close also fails the
    // run.
    return file.CLOSE() && ok;
}
