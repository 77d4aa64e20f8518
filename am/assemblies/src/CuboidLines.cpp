#include "am/assemblies/VolumeStructures.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace TrevAM
{

namespace
{

double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

bool Carried(long value)
{
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

bool Carried(MStlPoint const* p)
{
    return Carried(p->GetX()) && Carried(p->GetY()) && Carried(p->GetZ());
}

void WritePoint(std::ostream& out, MStlPoint const* p, double unitsPerMm)
{
    out << static_cast<std::int32_t>(p->GetX()) / unitsPerMm << " ; "
        << static_cast<std::int32_t>(p->GetY()) / unitsPerMm << " ; "
        << static_cast<std::int32_t>(p->GetZ()) / unitsPerMm;
}

// Saves the bytes to `path` through a temporary file in the same folder: the target is replaced only by a
// complete file.
bool SaveAtomically(std::string const& path, std::string const& bytes)
{
    std::string temporary = path + ".XXXXXX";
    int const descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr)
    {
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

} // namespace

template <class Stream> bool _WriteCuboidLinesToStream(MStlBase const& mesh, Stream& out)
{
    // Every point is checked first, so that a mesh the text cannot carry writes nothing.
    for (auto it = MStlIteratorStlEdgeConst::Begin(&mesh); it; ++it)
        if (!Carried(it->GetFirstPoint()) || !Carried(it->GetSecondPoint()))
            return false;
    double const unitsPerMm = UnitsPerMm();
    for (auto it = MStlIteratorStlEdgeConst::Begin(&mesh); it; ++it)
    {
        out << "       [ ";
        WritePoint(out, it->GetFirstPoint(), unitsPerMm);
        out << " ] : [ ";
        WritePoint(out, it->GetSecondPoint(), unitsPerMm);
        out << " ]\n";
    }
    return true;
}

template bool _WriteCuboidLinesToStream<std::ostringstream>(MStlBase const&, std::ostringstream&);
template bool _WriteCuboidLinesToStream<std::ofstream>(MStlBase const&, std::ofstream&);

void WriteCuboidLinesToStream(VolumeStructure const& structure, std::ostringstream& out)
{
    if (MStlBase const* mesh = structure.m_unitShape.GetStl())
        _WriteCuboidLinesToStream(*mesh, out);
}

bool WriteCuboidLinesToFile(MStlBase const& mesh, std::string const& path)
{
    std::ostringstream text;
    if (!_WriteCuboidLinesToStream(mesh, text))
        return false;
    return SaveAtomically(path, text.str());
}

bool ReadCuboidLinesFromFile(VolumeStructure& structure, std::string const& path)
{
    Shape& shape = structure.m_unitShape;
    if (shape.GetStl() == nullptr)
        shape.InitStl();
    MStlBase& mesh = *shape.GetStl();
    mesh.ClearStl(true);
    mesh.AddPoint(0L, 0L, 0L, false);
    mesh.SetName(path.c_str());
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();

    std::ifstream in(path);
    if (!in)
        return false;
    double const unitsPerMm = UnitsPerMm();
    while (true)
    {
        char separator = 0;
        double v[6] = {};
        in >> separator >> v[0] >> separator >> v[1] >> separator >> v[2] >> separator >> separator >>
            separator >> v[3] >> separator >> v[4] >> separator >> v[5] >> separator;
        if (!in)
            return true;
        long c[6] = {};
        for (int k = 0; k < 6; ++k)
        {
            double const units = std::round(v[k] * unitsPerMm);
            // The text carries the signed 32-bit range of internal units; a value beyond it is refused
            // rather than wrapped.
            if (!(units >= std::numeric_limits<std::int32_t>::min() &&
                  units <= std::numeric_limits<std::int32_t>::max()))
                return false;
            c[k] = static_cast<long>(static_cast<std::int32_t>(units));
        }
        MStlPoint* a = mesh.AddPoint(c[0], c[1], c[2], false);
        MStlPoint* b = mesh.AddPoint(c[3], c[4], c[5], false);
        if (graph != nullptr && a != b)
            graph->GetEdgeList().AddEdge(a, b);
    }
}

} // namespace TrevAM
