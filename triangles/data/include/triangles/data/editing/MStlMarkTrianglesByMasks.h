#pragma once

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlDependency.h"

#include <memory>

class MStlTriangle;
template <class E> class MDataMaskBits;

// A marking strategy that keeps mode m in a 1-bit mask over the mesh's triangles, made on first need and
// registered with the mesh's masks so that it follows the triangles. Visibility does not count. It is
// attached to the mesh as a dependency (slot GetDepTypeIndex<MStlMarkTrianglesByMasks>), which owns it.
class MStlMarkTrianglesByMasks : public IStlMarkTriangles, public IStlDependency
{
public:
    explicit MStlMarkTrianglesByMasks(MStlBase* mesh);
    ~MStlMarkTrianglesByMasks() override;

    void MarkTriangle(MStlTriangle& triangle) override;
    void UnmarkTriangle(MStlTriangle& triangle) override;
    void MarkTriangleInMode(MStlTriangle& triangle, unsigned char mode) override;
    bool IsTriangleMarked(MStlTriangle const& triangle) const override;
    bool IsTriangleMarkedInMode(MStlTriangle const& triangle, unsigned char mode) const override;
    unsigned int GetTriangleBits(MStlTriangle const& triangle) const override;
    void SetTriangleBits(MStlTriangle& triangle, unsigned int bits) override;

    // Number of mask slots in use (highest created slot + 1).
    unsigned char GetNumMasks() const { return _numMasks; }
    // The strategy of the mesh's dependency slot, made there when missing and `create` is set.
    static MStlMarkTrianglesByMasks* GetDependency(MStlBase* mesh, bool create);
    MStlBase* GetStl() const { return IStlMarkTriangles::GetStl(); }

private:
    MDataMaskBits<MStlTriangle>& _CreateMask(unsigned char mode);

    std::unique_ptr<MDataMaskBits<MStlTriangle>> _masks[8];
    unsigned char _numMasks = 0;
};
