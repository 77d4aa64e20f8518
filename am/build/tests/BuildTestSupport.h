#pragma once
// Helpers of the build-project tests: lengths in millimetres, stacks of closed-form layers, a default
// strategy, a progress delegate that cancels, documents of one record and the outside checks.

#include "am/build/BuildProject.h"

#include "common/progress/IProgressDelegate.h"
#include "common/shared/MInternalUnits.h"
#include "fileio/sax/ISAXPersist.h"
#include "testsupport/CancellingDelegate.h"
#include "testsupport/Command.h"
#include "testsupport/SaxRecord.h"
#include "testsupport/Scratch.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BuildTest
{
inline std::int64_t Mm(double mm)
{
    return std::llround(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}
inline double ToMm(std::int64_t units)
{
    return double(units) / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

struct Pt
{
    std::int64_t x, y;
};
using Poly = std::vector<Pt>;

/// Axis-aligned rectangle in millimetres, clockwise (an outer contour).
inline Poly Rect(double x0, double y0, double x1, double y1)
{
    return {{Mm(x0), Mm(y0)}, {Mm(x0), Mm(y1)}, {Mm(x1), Mm(y1)}, {Mm(x1), Mm(y0)}};
}
/// The same rectangle counter-clockwise (a hole).
inline Poly Hole(double x0, double y0, double x1, double y1)
{
    return {{Mm(x0), Mm(y0)}, {Mm(x1), Mm(y0)}, {Mm(x1), Mm(y1)}, {Mm(x0), Mm(y1)}};
}

inline void AddPolys(M2DSliceContourLayer& layer, std::vector<Poly> const& polys)
{
    for (Poly const& p : polys)
    {
        M2DSliceContour* c = layer.AddNewContour();
        c->SetClosed(true);
        double twiceArea = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
        {
            c->AppendPoint(p[i].x, p[i].y);
            Pt const& n = p[(i + 1) % p.size()];
            twiceArea += double(n.x - p[i].x) * double(n.y + p[i].y);
        }
        c->SetOuter(twiceArea > 0); // clockwise: material on the right
    }
}

/// A stack with layers at z = (i + 1) * step mm, i < count, whose contours are polys(i).
inline boost::shared_ptr<M2DSliceStack> Stack(double step, int count,
                                              std::function<std::vector<Poly>(int)> const& polys,
                                              double first = -1)
{
    boost::shared_ptr<M2DSliceStack> stack(new M2DSliceStack());
    for (int i = 0; i < count; ++i)
    {
        M2DSliceZArea area(Mm(first < 0 ? (i + 1) * step : first + i * step));
        M2DSliceZAreaTypeInfo info;
        info.Thickness = Mm(step);
        area.SetTypeInfo(info);
        M2DSlice* s = stack->GetSliceAtPosition(area, true);
        AddPolys(*s->GetBorderUpdate(), polys(i));
    }
    return stack;
}

/// A solid block of side `side` mm at (x, y), `height` mm high in 0.2 mm layers.
inline boost::shared_ptr<M2DSliceStack> Block(double x, double y, double side, double height,
                                              double step = 0.2)
{
    return Stack(step, int(std::lround(height / step)),
                 [=](int) { return std::vector<Poly>{Rect(x, y, x + side, y + side)}; });
}

/// The strategy of the fixtures: 0.2 mm layers, 0.4 mm wires.
inline GenericBuildParametersFDM::TotalStrategy Strategy()
{
    GenericBuildParametersFDM::TotalStrategy s;
    s.Resolution.ResolutionZ = Mm(0.2);
    s.Resolution.WireWidthDefault = Mm(0.4);
    return s;
}

inline FDMProcessing::DataInstance Instance(
    boost::shared_ptr<M2DSliceStack> slices,
    GenericBuildParametersFDM::TotalStrategy const& strategy = Strategy())
{
    FDMProcessing::DataInstance instance;
    instance.m_slices = std::move(slices);
    instance.m_strategy = strategy;
    return instance;
}

inline std::size_t CountBlocks(M2DSlice const& slice)
{
    std::size_t n = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        ++n;
    return n;
}

using TrevTest::CancellingDelegate;

/// Writes `handler`'s content as the "Record" element of a plain XML document at `path`.
inline bool WriteRecord(std::string const& path, ISAXPersist const& handler)
{
    return TrevTest::WriteRecord(path, handler, "TestBuildProject");
}

/// Reads the "Record" element of the document at `path` through a handler made by `make`; false on
/// any structured-file error.
inline bool ReadRecord(std::string const& path, std::function<ISAXPersistHelper*()> make)
{
    return TrevTest::ReadRecord(path, [make = std::move(make)]() -> ISAXPersist* { return make(); });
}

/// The python3 of the outside checks, or empty when it cannot run.
inline std::string Python()
{
    static std::string const python =
        TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c pass >/dev/null 2>&1", nullptr) == 0
            ? std::string(TREV_PYTHON3)
            : std::string();
    return python;
}
inline bool HavePythonModule(std::string const& module)
{
    return !Python().empty() &&
           TrevTest::RunCommand(Python() + " -c 'import " + module + "' >/dev/null 2>&1", nullptr) == 0;
}
} // namespace BuildTest
