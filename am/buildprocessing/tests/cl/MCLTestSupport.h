#pragma once
// Small Concept Laser slices and files for the tests.

#include "am/buildprocessing/cl/MCLFileIO.h"
#include "am/buildprocessing/cl/MCLVectorTypes.h"

#include "common/filesystem/MFile.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace CLTest
{

using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;

inline M2DSliceVectorTypeInfo OfModel(M2DSliceVectorTypeInfo info, long model)
{
    info.SetIndex(e2DSliceVectorTypeIndexModel, model);
    return info;
}

inline void AddContour(M2DSliceContourLayer& layer, Points const& points, M2DSliceVectorTypeInfo const& info,
                       bool outer = true, bool closed = true)
{
    M2DSliceContour* c = layer.CreateNewContour(info);
    for (auto const& [x, y] : points)
        c->AppendPoint(x, y);
    c->SetOuter(outer);
    c->SetClosed(closed);
    layer.AppendContour(c);
}

inline Points Square(std::int64_t x0, std::int64_t y0, std::int64_t size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

inline Points Reversed(Points p)
{
    return Points(p.rbegin(), p.rend());
}

// A processed-looking slice of part 0: a 10 mm square border, its compensated border, one inside offset,
// a skin island with a hole, a core island, hatches (a chain of three and one lone vector), a support
// chain and a point block.
inline void FillPartSlice(M2DSlice& slice)
{
    M2DSliceContourLayer border, areas;
    AddContour(border, Square(0, 0, 100000), OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0));
    AddContour(areas, Square(100, 100, 99800), OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoBeamCompensatedBorder(), 0));
    AddContour(areas, Square(1100, 1100, 97800),
               OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoIncrementalOffsetInside(0), 0));
    M2DSliceVectorTypeInfo skin = OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantSkin(0), 0);
    AddContour(areas, Square(2000, 2000, 96000), skin);
    AddContour(areas, Reversed(Square(20000, 20000, 60000)), skin, false);
    AddContour(areas, Square(21000, 21000, 58000), OfModel(M2DSliceUtilities::M2DSliceVectorTypeInfoQuadrantCore(0), 0));
    slice.CopyBorderFrom(border, true);
    slice.CopyAreasFrom(areas, true);

    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* hatch = vectors.AddNewBlock();
    hatch->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0));
    hatch->emplace_back(0, 0, 10000, 0);
    hatch->emplace_back(10000, 0, 10000, 10000);
    hatch->emplace_back(10000, 10000, 0, 10000);
    hatch->emplace_back(50000, 50000, 60000, 50000);
    M2DSliceVectorBlock* support = vectors.AddNewBlock();
    M2DSliceVectorTypeInfo supportInfo = OfModel(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 0);
    supportInfo.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    support->SetTypeInfo(supportInfo);
    support->emplace_back(0, 0, 5000, 0);
    support->emplace_back(5000, 0, 5000, 5000);
    support->emplace_back(5000, 5000, 0, 0);
    slice.CopyVectorsFrom(vectors, true);

    M2DSlicePointLayer points;
    M2DSlicePointBlock* block = points.AddNewBlock();
    block->SetTypeInfo(OfModel(M2DSliceVectorTypeInfo(), 0));
    block->Append(M2DSlicePoint{1, 2});
    block->Append(M2DSlicePoint{3, 4});
    slice.CopyPointsFrom(points, true);
}

// A stack at the given heights; the slices marked true get FillPartSlice, the others stay empty.
inline void MakeStack(M2DSliceStack& stack, std::initializer_list<std::pair<long, bool>> slices)
{
    stack.SetSliceThickness(1000);
    for (auto const& [z, filled] : slices)
    {
        M2DSlice* slice = stack.AddSlicePosition(z);
        if (filled)
            FillPartSlice(*slice);
    }
}

// Parameters with tracing into a file of this test's own (so tests running side by side never meet).
inline MCLParameters TestParameters(std::string const& traceName)
{
    MCLParameters parameters;
    parameters.GetTracingParameters().SetTraceFileName(traceName);
    return parameters;
}

// The file name part of a path.
inline std::string BaseName(std::string const& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Writes the source into path with the given version; the result of Write.
inline bool WriteFile(std::string const& path, ISource2DSlices const& source, MCLParameters const& parameters,
                      std::uint64_t version = 5, MCLVectorTypeToScanningParameterMap const* scanning = nullptr,
                      MCLVectorTypeToNameMap const* names = nullptr,
                      MCLVectorTypeToPostprocessParameterMap const* post = nullptr)
{
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
        return false;
    bool ok = false;
    {
        MCLFileIO io;
        io.SetMainFile(&file);
        io.SetLayerFile(&file);
        io.SetParameters(&parameters);
        io.SetSliceSource(&source);
        io.SetFileVersion(version);
        io.SetMapParametersScanning(scanning);
        io.SetMapNames(names);
        io.SetMapParametersPostprocessing(post);
        ok = io.Write({});
    }
    return file.CLOSE() && ok;
}

// Reads path into the stack; the result of Read.
inline bool ReadFile(std::string const& path, M2DSliceStack& stack)
{
    MFile file;
    if (!file.OPEN_READ(path.c_str()))
        return false;
    MCLFileIO io;
    io.SetMainFile(&file);
    io.SetLayerFile(&file);
    io.SetSliceDestination(&stack);
    return io.Read();
}

inline std::string Script()
{
    return std::string(BUILDPROCESSING_TEST_DIR) + "/scripts/cl_slice_file.py";
}

// Runs the independent reader or writer; its output.
inline TrevTest::CommandResult RunScript(std::string const& command, std::string const& path, std::string const& extra = "")
{
    return TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + Script() + "' " + command + " '" + path + "' " + extra);
}

inline Points PointsOf(M2DSliceContour const& c)
{
    Points out;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.emplace_back(p->x, p->y);
    return out;
}

} // namespace CLTest
