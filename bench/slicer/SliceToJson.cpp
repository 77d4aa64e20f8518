// Slices an STL file into layers of the given height and writes them as JSON lines, one per layer
// (with a fourth argument "compact", from the mesh held in compact storage):
// {"z": cut height in mm, "contours": [{"outer": bool, "closed": bool, "points": [[x, y], ...]}, ...]},
// coordinates in millimetres. Used by compare_slic3r.py to hold our layers against a peer slicer's.
#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    bool const compact = argc == 5 && std::string(argv[4]) == "compact";
    if (argc != 4 && !compact)
    {
        std::cerr << "usage: " << argv[0] << " input.stl layer-height-mm output.jsonl [compact]\n";
        return 2;
    }
    double const layer = std::atof(argv[2]);
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    if (!(layer > 0) || !std::isfinite(layer))
    {
        std::cerr << "the layer height must be a positive number of millimetres\n";
        return 2;
    }
    MStlBase mesh;
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, argv[1]))
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    if (compact && !mesh.GetHybrid().SwitchToCompact(nullptr))
    {
        std::cerr << "cannot hold " << argv[1] << " in compact storage\n";
        return 1;
    }
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    MStlBaseOperatorCreateSliceStack op;
    op.mesh = &mesh;
    op.zAreaTypeInfo.Thickness = std::llround(layer * unitsPerMm);
    op.SetTarget(&stack);
    try
    {
        if (!op.Operate(nullptr))
            std::cerr << "warning: the mesh has bad edges; slicing it anyway is refused\n";
    }
    catch (std::exception const& e)
    {
        std::cerr << "slicing failed: " << e.what() << "\n";
        return 1;
    }
    std::ofstream out(argv[3]);
    out.precision(10);
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* s = stack.GetSlice(i);
        out << "{\"z\": " << s->GetZArea().zEffective / unitsPerMm << ", \"contours\": [";
        bool first = true;
        for (M2DSliceContour const* c = s->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        {
            out << (first ? "" : ", ") << "{\"outer\": " << (c->IsOuter() ? "true" : "false")
                << ", \"closed\": " << (c->IsClosed() ? "true" : "false") << ", \"points\": [";
            first = false;
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
                out << (k ? ", " : "") << "[" << p->x / unitsPerMm << ", " << p->y / unitsPerMm << "]";
            out << "]}";
        }
        out << "]}\n";
    }
    return out.flush() ? 0 : 1;
}
