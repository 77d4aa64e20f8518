#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MValidity.h"

#include <memory>
#include <vector>

class MStlBase;
class MStlPoint;
class MStlSurfaceBorder;
class MStlTriangle;

// The face groups of a mesh: a face ID per triangle (0: no group), the largest ID handed out, and on
// request the border contours of the groups and the list of group-boundary edges. The mesh makes it
// (`_CreateFaceGroupInfo`) and owns it; a triangle that takes the state of another triangle of the mesh
// (event 6) takes its face ID too.
class MStlBaseFaceGroupInfo : public MStlCallback, public virtual ISAXReference
{
public:
    // A validity that needs both its own flag and the mesh's topology field (validity field 1).
    class MLocalValidity
    {
    public:
        explicit MLocalValidity(MStlBase* mesh);
        explicit operator bool() const { return _set && _bit.IsValid(); }
        void SetValidated()
        {
            _set = true;
            _bit.SetValidated();
        }
        void Invalidate() { _set = false; }

    private:
        MValidityBit _bit;
        bool _set = false;
    };

    // All IDs 0 on `mesh` (not owned); listens to event 6.
    explicit MStlBaseFaceGroupInfo(MStlBase* mesh);
    ~MStlBaseFaceGroupInfo() override;
    MStlBaseFaceGroupInfo(MStlBaseFaceGroupInfo const&) = delete;
    MStlBaseFaceGroupInfo& operator=(MStlBaseFaceGroupInfo const&) = delete;

    MStlBase* GetStl() const { return _mesh; }

    // Stores the ID when it differs (the largest ID rises to it; border and edge list go out of date).
    void SetFaceID(MStlTriangle const& triangle, unsigned long id);
    // The triangle's ID (0 for none) and whether it has one.
    unsigned long GetFaceID(MStlTriangle const& triangle) const { return _ids.GetInfo(triangle); }
    bool HasFaceID(MStlTriangle const& triangle) const { return GetFaceID(triangle) != 0; }
    // The largest ID plus one, which becomes the largest ID.
    unsigned long GetNewFaceID() const { return ++_largest; }
    // The stored largest ID (only grows) and setting it while reading.
    unsigned long _GetLargestID() const { return _largest; }
    void _SetLargestID(unsigned long id) { _largest = id; }
    // The largest ID on the triangles of the main feature, counted anew (0 when none has one).
    unsigned long GetMaxFaceID() const;

    // Fills `region` with the edge-connected triangles of the triangle's face ID (breadth first) and
    // `border` (cleared first) with the region's contours. Uses the region's status bytes.
    void CalculateBorderContainingTriangle(MStlTriangle* triangle, MStlSurfaceBorder& border,
                                           std::vector<MStlTriangle*>& region) const;
    // Adds the contours of every group region of the mesh to `border` (not cleared first).
    void CalculateBorder(MStlSurfaceBorder& border) const;
    // The member border and edge list, recomputed when out of date. The border is owned by the info.
    MStlSurfaceBorder& GetBorder() const;
    // The group-boundary edges as consecutive point pairs, recomputed when out of date.
    std::vector<MStlPoint*> const& GetEdges() const;
    void _UpdateBorder() const;
    void _UpdateEdgeVector() const;
    bool _IsBorderValid() const { return static_cast<bool>(_borderValid); }
    bool _IsEdgeVectorValid() const { return static_cast<bool>(_edgesValid); }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    MStlBase* _mesh;
    MDataMask<MStlTriangle, unsigned long> _ids;
    mutable unsigned long _largest = 0;
    std::unique_ptr<MStlSurfaceBorder> _border;
    mutable MLocalValidity _borderValid;
    mutable std::vector<MStlPoint*> _edges;
    mutable MLocalValidity _edgesValid;
};
