#pragma once

// Slice stacks and databases for the 3MF tests of the build database.

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/FileIO3MF.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ThreeMFQrxTest
{

using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;

inline void AddContour(M2DSlice& slice, Points const& points, bool closed)
{
    M2DSliceContour* contour = slice.GetBorderUpdate()->AddNewContour();
    for (auto const& [x, y] : points)
        contour->AppendPoint(x, y);
    contour->SetClosed(closed);
}

/// `count` slices 0.2 mm apart (tops at 0.2, 0.4, ... mm), each with a closed 10 mm square moved by the
/// slice index in x, and with `open` also an open polyline.
inline M2DSliceStack* MakeStack(int count, bool open = false)
{
    auto* stack = new M2DSliceStack();
    stack->SetSliceThickness(2000);
    for (int i = 0; i < count; ++i)
    {
        std::int64_t const top = 2000 * (i + 1);
        M2DSlice* slice = stack->AddSlicePosition(static_cast<long>(top));
        slice->GetZArea().SetCustomRange(top - 2000, top);
        std::int64_t const x = 10000 * i;
        AddContour(*slice, {{x, 0}, {x + 100000, 0}, {x + 100000, 100000}, {x, 100000}}, true);
        if (open)
            AddContour(*slice, {{200000, 0}, {250000, 0}, {200000, 50000}}, false);
    }
    return stack;
}

/// The contours of a slice: their points and whether they are closed.
inline std::vector<std::pair<Points, bool>> Contours(M2DSlice const& slice)
{
    std::vector<std::pair<Points, bool>> out;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        Points points;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            points.emplace_back(p->x, p->y);
        out.emplace_back(points, c->IsClosed());
    }
    return out;
}

/// A database with one unique part "Layers" that has the stack (owned) and no mesh.
inline std::shared_ptr<TrevAM::UniquePart> AddLayers(TrevAM::Database& database, M2DSliceStack* stack)
{
    auto part = database.AddUniquePart();
    part->SetStl(nullptr, false);
    part->SetSliceStack(stack, true);
    part->SetName("Layers");
    return part;
}

inline TrevTest::CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const file = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(file, script);
    return TrevTest::RunTool(std::string(TrevTestPython3()) + " " + file + " " + arguments);
}

/// Writes the 3MF fixture case `what` of scripts/make_slice_3mf.py to `path`.
inline TrevTest::CommandResult MakeSlice3mf(std::string const& what, std::string const& path)
{
    return TrevTest::RunTool(std::string(TrevTestPython3()) +
                             " " TREV_QRX_TEST_DIR "/scripts/make_slice_3mf.py " + what + " " + path);
}

inline TrevTest::CommandResult Peer(std::string const& arguments)
{
    return TrevTest::RunTool("ASAN_OPTIONS=detect_leaks=0 " + std::string(THREEMF_PEER) + " " + arguments);
}

/// The unique parts of the database, own list first.
inline std::vector<std::shared_ptr<TrevAM::UniquePart>> Parts(TrevAM::Database& database)
{
    std::vector<std::shared_ptr<TrevAM::UniquePart>> parts;
    database.GetAllUniqueParts(parts);
    return parts;
}

} // namespace ThreeMFQrxTest
