/*
 * Collects contours and vectors for debugging and writes the contour edges as a binary STL file.
 * Exporters enter themselves in a process-wide registry when constructed and leave it when
 * destroyed. The free functions pass each call to the newest registered exporter and do nothing if
 * there is none. The STL exporter gathers what it is given in its own slice until Flush writes the
 * file, whose name comes from the current project. One mutex guards both the registry and the
 * output folder.
 */
#include "slices/slicedata/M2DSliceDebugUtilities.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/logging/Logging.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace M2DSliceDebugUtilities
{

namespace
{
struct DebugState
{
    // Recursive because Forward holds it while the exporter runs, and a Flush called that way
    // locks it again in GetOutputFolder; a plain mutex would deadlock there.
    std::recursive_mutex mutex;
    Debuggers debuggers;
    std::string outputFolder;
};

DebugState& State()
{
    // Created on first use and never deleted, so exporters destroyed during program exit can still
    // take themselves off the list.
    static DebugState* state = new DebugState();
    return *state;
}

// The newest exporter, called under the registry lock.
template <class F> void Forward(F&& f)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    if (!State().debuggers.empty())
        f(*State().debuggers.back());
}
} // namespace

IDebugExport::IDebugExport()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().debuggers.push_back(this);
}

IDebugExport::~IDebugExport()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    auto& d = State().debuggers;
    // Removal is by address, so exporters may be destroyed in any order; when the newest goes, the
    // one registered before it receives the calls again.
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
}

// Reduces a name to its last path component and replaces other characters than letters, digits,
// '-', '_' and '.' by '_', so "a/b c" becomes "b_c".
std::string SafeBaseName(std::string const& name)
{
    std::string base = name;
    std::size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    for (char& c : base)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            c = '_';
    // Reached for an empty name, one ending in a slash, or one made of dots alone such as "..",
    // which would point to a directory.
    if (base.empty() || base.find_first_not_of('.') == std::string::npos)
        base = "debug";
    return base;
}

DebugToStlFile::DebugToStlFile(std::string const& name) : m_name(name) {}
DebugToStlFile::~DebugToStlFile() = default;

void DebugToStlFile::SetOutputFolder(std::string const& folder)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().outputFolder = folder;
}

std::string DebugToStlFile::GetOutputFolder()
{
    {
        // The inner block releases this lock before the fallback asks for the temporary directory.
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        if (!State().outputFolder.empty())
            return State().outputFolder;
    }
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
}

// The path is built anew on each call, so a change of folder or project takes effect with the next
// Flush. An empty project name gives debug.stl.
std::string DebugToStlFile::GetFilePath() const { return GetOutputFolder() + "/" + SafeBaseName(m_project) + ".stl"; }

void DebugToStlFile::SetCurrentProject(std::string const& name, std::int64_t z)
{
    m_project = name;
    m_slice.GetZArea().SetZ(z);
}
void DebugToStlFile::SetCurrentScene(std::string const& name, std::int64_t z)
{
    m_scene = name;
    m_slice.GetZArea().SetZ(z);
}
void DebugToStlFile::Add(M2DSliceContourLayer const& layer, std::string const&)
{
    // The guard gives write access to the slice's border and lives until the end of the function,
    // so the change is complete when it is released.
    auto guard = m_slice.GetBorderUpdate();
    guard->Add(layer);
}
void DebugToStlFile::Add(M2DSliceContour const& contour, std::string const&)
{
    auto guard = m_slice.GetBorderUpdate();
    *guard->AddNewContour() = contour;
}
void DebugToStlFile::Add(M2DSliceVectorLayer const& layer, std::string const&)
{
    auto guard = m_slice.GetVectorsUpdate();
    guard->Add(layer);
}
void DebugToStlFile::Add(M2DSliceVectorBlock const& block, std::string const&)
{
    auto guard = m_slice.GetVectorsUpdate();
    M2DSliceVectorBlock* b = guard->AddNewBlock();
    // Copies the vectors alone through the base class; assigning whole blocks could also touch the
    // list link that AddNewBlock has just set up. The type info therefore follows separately.
    static_cast<std::vector<M2DSliceVector>&>(*b) = block;
    b->SetTypeInfo(block.GetTypeInfo());
}

void DebugToStlFile::Flush(bool clear)
{
    MFile file(262144);
    std::string const path = GetFilePath();
    if (file.OPEN_WRITE(path.c_str()))
    {
        M2DSliceContourLayer const& border = m_slice.GetBorder();
        // The format wants the number of facets ahead of the facets, so the edges are counted
        // first. This must follow the same rule as the writing loop below, or the count would not
        // fit the data.
        std::uint32_t count = 0;
        for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (c->GetNumPoints() >= 2)
                count += static_cast<std::uint32_t>(c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1);
        char const header[80] = {};
        bool ok = file.WRITE(header, 80) == 80;
        unsigned int const n = count;
        ok = ok && file.WriteInt32(&n, 1) == 4;
        for (M2DSliceContour const* c = border.GetFirstContour(); ok && c != nullptr; c = c->GetNextContour())
        {
            if (c->GetNumPoints() < 2)
                continue;
            std::uint64_t const edges = c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1;
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t e = 0; ok && e < edges; ++e, p = p->next)
            {
                M2DSliceContourPoint const* q = p->next;
                // An edge becomes a sliver of a triangle: a zero normal, then p, q, and q raised
                // by one internal unit. Coordinates are divided by 10000, so 25000 is written as
                // 2.5.
                float const facet[12] = {0.0f,
                                         0.0f,
                                         0.0f,
                                         float(p->x) / 10000.0f,
                                         float(p->y) / 10000.0f,
                                         0.0f,
                                         float(q->x) / 10000.0f,
                                         float(q->y) / 10000.0f,
                                         0.0f,
                                         float(q->x) / 10000.0f,
                                         float(q->y) / 10000.0f,
                                         1.0f / 10000.0f};
                unsigned short const attribute = 0;
                ok = file.WRITE(facet, 12) == 12 && file.WriteInt16(&attribute, 1) == 2;
            }
        }
        // CLOSE stands first so that the file is closed even after a failed write, and its own
        // failure counts as well.
        ok = file.CLOSE() && ok;
        if (!ok)
            TrevSDK::Common::Logging::GetLogger("slices.slicedata")
                .Warning(TrevSDK::Common::Logging::LogMessage("could not write the debug file ") << path);
    }
    // Clearing does not depend on whether the file could be written.
    if (clear)
        m_slice.Clear();
}

// The registry keeps a bare pointer and does not delete it, so the caller owns the exporter and
// ends its registration by deleting it.
DebugToStlFile* CreateDebugger(std::string const& name) { return new DebugToStlFile(name); }

void SetCurrentProject(std::string const& name, std::int64_t z)
{
    Forward([&](IDebugExport& d) { d.SetCurrentProject(name, z); });
}
void SetCurrentScene(std::string const& name, std::int64_t z)
{
    Forward([&](IDebugExport& d) { d.SetCurrentScene(name, z); });
}
void Add(M2DSliceContourLayer const& layer, std::string const& label)
{
    Forward([&](IDebugExport& d) { d.Add(layer, label); });
}
void Add(M2DSliceContour const& contour, std::string const& label)
{
    Forward([&](IDebugExport& d) { d.Add(contour, label); });
}
void Add(M2DSliceVectorLayer const& layer, std::string const& label)
{
    Forward([&](IDebugExport& d) { d.Add(layer, label); });
}
void Add(M2DSliceVectorBlock const& block, std::string const& label)
{
    Forward([&](IDebugExport& d) { d.Add(block, label); });
}
void Flush(bool clear)
{
    Forward([&](IDebugExport& d) { d.Flush(clear); });
}

} // namespace M2DSliceDebugUtilities
