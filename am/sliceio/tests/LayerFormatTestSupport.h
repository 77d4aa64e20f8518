#pragma once

#include "SliceIOTestSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"

#include "slices/slicedata/M2DSliceLayers.h"
#include "testsupport/Scratch.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Pt = std::pair<long, long>;

// Appends a contour of the given points (internal units) to the slice's border.
inline M2DSliceContour* AddContour(M2DSlice& slice, std::vector<Pt> const& points, bool closed = true,
                                   bool outer = true)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* c = border->AddNewContour();
    for (Pt const& p : points)
        c->AppendPoint(p.first, p.second);
    c->SetClosed(closed);
    c->SetOuter(outer);
    return c;
}

// The counter-clockwise square of side `side` with its lower left corner at (x, y).
inline std::vector<Pt> SquarePoints(long x, long y, long side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

inline std::string ReadAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Little-endian values at a byte offset of a file image.
template <class T> T At(std::string const& bytes, std::size_t offset)
{
    T v{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

template <class T> void Append(std::string& bytes, T v)
{
    bytes.append(reinterpret_cast<char const*>(&v), sizeof(T));
}

// Writes the stack into `path` with a format of the code (internal units per millimetre).
inline bool WriteStack(unsigned short code, M2DSliceStack const& stack, std::string const& path, long resolution,
                       M2DSliceContainerIO* io = nullptr)
{
    M2DSliceContainerIO own(code);
    M2DSliceContainerIO& container = io != nullptr ? *io : own;
    return container.WriteContainer(stack, path, 10000, resolution, nullptr);
}

// Reads the file back into a new stack; null when the read failed.
inline std::unique_ptr<M2DSliceStack> ReadStack(unsigned short code, std::string const& path, bool flag = true,
                                                I2DSliceIO::ReadOptions const& options = I2DSliceIO::ReadOptions())
{
    M2DSliceContainerIO io(code);
    io.SetReadOptions(options);
    auto stack = NewStack();
    if (!io.ReadContainer(*stack, path, flag))
        return nullptr;
    return stack;
}

inline std::size_t CountVectors(M2DSlice const& slice)
{
    std::size_t n = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        n += b->size();
    return n;
}

inline std::vector<Pt> PointsOf(M2DSliceContour const& c)
{
    std::vector<Pt> points;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        points.emplace_back(long(p->x), long(p->y));
    return points;
}
