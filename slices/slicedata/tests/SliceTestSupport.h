#pragma once

#include "slices/slicedata/M2DSlice.h"

#include "common/filesystem/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "testsupport/Command.h"

// Runs a shell command; returns its exit status and standard output.
inline std::pair<int, std::string> RunCommand(std::string const& command)
{
    std::string output;
    int const status = TrevTest::RunCommand(command, &output);
    return {status, output};
}

inline bool HaveTool(std::string const& tool) { return TrevTest::HaveTool(tool); }

// A fresh file path in the process's temporary folder.
inline std::string TempPath(std::string const& suffix)
{
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + suffix;
}

using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Appends a contour with the given points to a layer.
inline M2DSliceContour* AddContour(M2DSliceContourLayer& layer, Points const& points, bool closed = true)
{
    M2DSliceContour* c = layer.AddNewContour();
    for (auto const& [x, y] : points)
        c->AppendPoint(x, y);
    c->SetClosed(closed);
    return c;
}

// The points of a contour in ring order from the first.
inline Points PointsOf(M2DSliceContour const& c)
{
    Points out;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.emplace_back(p->x, p->y);
    return out;
}

// The contours of a layer as point lists.
inline std::vector<Points> ContoursOf(M2DSliceContourLayer const& layer)
{
    std::vector<Points> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.push_back(PointsOf(*c));
    return out;
}
