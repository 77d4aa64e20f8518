/*
 * Builds small slice stacks and jobs for tests and gives byte-level access to strings of file
 * content. The Add helpers put contours, vector blocks and point blocks into a slice and pass
 * their optional model number to SetModel; Fixture combines them with the shapes from Square,
 * Octagon and ZigZagChain. MakeJob and ChainJob supply jobs, and JobFolder an emptied directory to
 * write one into. At and Put read and patch single values at a byte offset.
 */
#pragma once

// Small slice stacks, jobs and byte helpers for the job-file tests.

#include "am/jobfile/buildjob/JobFile.h"

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace JobFileTest
{

using namespace TrevAM::BuildJob;
using Pt = std::pair<long, long>;

// A negative model leaves the info untouched, so the default of -1 in the Add helpers means that
// no model index is set here.
inline void SetModel(M2DSliceVectorTypeInfo& info, long model)
{
    if (model >= 0)
        info.SetIndex(e2DSliceVectorTypeIndexModel, model);
}

inline M2DSliceContour* AddContour(M2DSlice& slice, std::vector<Pt> const& points, long model = -1)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* c = border->AddNewContour();
    for (Pt const& p : points)
        c->AppendPoint(p.first, p.second);
    SetModel(c->GetTypeInfo(), model);
    return c;
}

inline M2DSliceVectorBlock* AddVectors(M2DSlice& slice, std::vector<M2DSliceVector> const& vectors,
                                       long model = -1)
{
    auto update = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* b = update->AddNewBlock();
    for (M2DSliceVector const& v : vectors)
        b->push_back(v);
    SetModel(b->GetTypeInfo(), model);
    return b;
}

inline M2DSlicePointBlock* AddPoints(M2DSlice& slice, std::vector<Pt> const& points, long model = -1)
{
    auto update = slice.GetPointsUpdate();
    M2DSlicePointBlock* b = update->AddNewBlock();
    for (Pt const& p : points)
        b->Append(M2DSlicePoint{p.first, p.second});
    SetModel(b->GetTypeInfo(), model);
    return b;
}

// The first corner is not repeated at the end: Square(0, 0, 100) gives (0, 0), (100, 0), (100,
// 100), (0, 100).
inline std::vector<Pt> Square(long x, long y, long side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

inline std::vector<Pt> Octagon(long cx, long cy, long r)
{
    std::vector<Pt> points;
    for (int k = 0; k < 8; ++k)
    {
        // The turn of 0.3 radians keeps the corners off the axes. With r = 120000, k = 0 gives the
        // rounded offset (114640, 35462) from the centre.
        double const a = k * M_PI / 4 + 0.3;
        points.emplace_back(cx + std::lround(r * std::cos(a)), cy + std::lround(r * std::sin(a)));
    }
    return points;
}

inline std::vector<Pt> PointsOf(M2DSliceContour const& c)
{
    std::vector<Pt> points;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    // The point count ends the walk, so the result does not depend on what `next` holds in the
    // last point.
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        points.emplace_back(p->x, p->y);
    return points;
}

/// `count` vectors zig-zagging right from (x, y), chained except for a jump after every tenth.
inline std::vector<M2DSliceVector> ZigZagChain(long x, long y, int count, std::mt19937& random)
{
    std::uniform_int_distribution<long> jitter(0, 999);
    std::vector<M2DSliceVector> chain;
    for (int k = 0; k < count; ++k)
    {
        // x advances by 1000 to 1999 while y swings up 5000 and back again: a start at y = 100000
        // goes to 105000, then returns to 100000.
        long const nx = x + 1000 + jitter(random), ny = y + (k % 2 == 0 ? 5000 : -5000);
        chain.emplace_back(x, y, nx, ny);
        x = nx;
        y = ny;
        // Moves the start of the following vector, so 50 vectors form five chained runs of ten;
        // the shift after the last one has no effect.
        if (k % 10 == 9)
            x += 777; // a jump: the next vector starts elsewhere
    }
    return chain;
}

/// A job of `parts` generic parts named "part<i>".
inline std::unique_ptr<Job> MakeJob(std::size_t parts)
{
    auto job = std::make_unique<Job>();
    for (std::size_t i = 0; i < parts; ++i)
    {
        // The returned number serves as the index of the new part in GetParts. The cast to a
        // reference throws if the part is of another type.
        std::int64_t const n = job->AddDefaultPart();
        dynamic_cast<Part&>(*job->GetParts()[std::size_t(n)]).Name = "part" + std::to_string(i);
    }
    job->AddDefaultParameterSet();
    return job;
}

/// The fixture stack: part 0 an octagon with a square hole and an island; part 1 an octagon, an open
/// polyline and, on layer 2, a hatch block of 70,000 vectors; part 2 chained hatches and a point block.
struct Fixture
{
    static constexpr int Layers = 4;
    static constexpr std::size_t Hatches = 70000;
    std::unique_ptr<M2DSliceStack> stack = std::make_unique<M2DSliceStack>();

    Fixture()
    {
        // The fixed seed repeats the same stack on each run with the same standard library. All
        // shapes share this generator, so adding or moving one draw changes the coordinates drawn
        // after it.
        std::mt19937 random(2054);
        std::uniform_int_distribution<long> jitter(0, 999);
        for (int i = 0; i < Layers; ++i)
        {
            long const z = 1000 + 1000 * i;
            M2DSlice& s = *stack->AddSlicePosition(z);
            AddContour(s, Octagon(150000 + jitter(random), 150000, 120000), 0);
            // Runs the opposite way round to Octagon and Square, which makes it the hole; the
            // square added next lies wholly inside it.
            AddContour(s, {{100003, 100007}, {100003, 200001}, {200009, 200001}, {200009, 100007}}, 0);
            AddContour(s, Square(130000 + jitter(random), 130000, 40000), 0);
            AddContour(s, Octagon(450000, 200000 + jitter(random), 80000 + 1000 * i), 1);
            AddContour(s, {{400000, 400000}, {450000, 430000 + jitter(random)}, {500000, 400000}}, 1);
            if (i == 2)
            {
                std::vector<M2DSliceVector> hatches;
                for (std::size_t k = 0; k < Hatches; ++k)
                {
                    // Hatches stand in rows of 1000, 100 apart: k = 1234 starts at x = 323400 to
                    // 323449, y = 23000. Shift and width add up to at most 79, so neighbours never
                    // touch and none starts where the one before ends.
                    long const x = 300000 + long(k % 1000) * 100 + jitter(random) % 50;
                    long const y = 20000 + long(k / 1000) * 3000;
                    hatches.emplace_back(x, y, x + 30, y + 2000);
                }
                AddVectors(s, hatches, 1);
            }
            AddVectors(s, ZigZagChain(600000, 100000, 50, random), 2);
            AddPoints(s, {{610000, 90000}, {620000, 91000}, {630000 + jitter(random), 92000}}, 2);
        }
    }
};

inline std::string JobTestScript(char const* name)
{
    return std::string(JOBFILE_TEST_DIR) + "/scripts/" + name;
}

inline std::string Python()
{
    // A std::string must not be built from a null pointer, so a null path becomes an empty string,
    // which callers can test for.
    return TREV_PYTHON3 != nullptr ? std::string(TREV_PYTHON3) : std::string();
}

// A value that would reach past the end comes back as T{}, so a short file reads as zeros. Copying
// with memcpy allows unaligned offsets; T must be trivially copyable and is read in the host's
// byte order.
template <class T> T At(std::string const& bytes, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Overwrites in place and never grows the string: the sizeof(T) bytes from `offset` on must
// already exist.
template <class T> void Put(std::string& bytes, std::size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

/// The scratch folder of the running test: a fresh directory for a whole job.
inline std::string JobFolder(std::string const& name)
{
    std::string const folder = TrevTest::ScratchPath(name);
    TrevTest::RunTool("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    return folder;
}

} // namespace JobFileTest

namespace JobFileTest
{

/// A job whose writer stores every vector block as chains, as a family may.
class ChainJob : public Job
{
public:
    std::unique_ptr<JobSlicesWrite> _CreateBinariesWrite(ISource2DSlices const& source,
                                                         std::string const& folder) override
    {
        class Writer : public JobSlicesWrite
        {
        public:
            using JobSlicesWrite::JobSlicesWrite;
            void _UpdateDataBlock(DataBlock& block) const override
            {
                // The base fills the block first, so the mode set afterwards is the one that
                // stays, whatever the type of the block.
                JobSlicesWrite::_UpdateDataBlock(block);
                block.VectorMode = 1;
            }
        };
        return std::make_unique<Writer>(this, source, folder);
    }
};

} // namespace JobFileTest
