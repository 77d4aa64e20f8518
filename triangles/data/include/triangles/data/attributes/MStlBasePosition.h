#pragma once

#include "triangles/data/mesh/MStlCallback.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <map>
#include <string>

class MStlBase;

// Where a mesh stands apart from its coordinates: the transformation to world, a preferred position and
// named positions (always holding "DesignPosition"). The stored positions follow transformations of the
// mesh's geometry (mesh event 11) until Reset. Changes mark the mesh's validity field 9.
class MStlBasePosition : public MStlCallback
{
public:
    // Listens to `mesh` (not owned; outlives this object).
    explicit MStlBasePosition(MStlBase* mesh);
    ~MStlBasePosition() override;

    // Stores the design position (no comparison, nothing marked).
    void SetDesignPosition(MMTransformMatrix const& matrix);
    // The design position, or the identity when it is missing.
    MMTransformMatrix const& GetDesignPosition() const;
    // Preferred position and transformation to world become the identity (field 9 marked when the latter
    // changed); afterwards mesh transformations no longer adjust the positions.
    void Reset();
    // Applies `matrix` after the transformation to world (nothing for the identity; nothing marked).
    void AddTransformationToWorld(MMTransformMatrix const& matrix);
    // Replaces the transformation to world; marks field 9 when it differs.
    void _SetTransformationToWorld(MMTransformMatrix const& matrix);
    MMTransformMatrix const& GetTransformationToWorld() const { return _toWorld; }
    // Replaces the preferred position; marks field 9 when it differs.
    void SetPreferredPosition(MMTransformMatrix const& matrix);
    MMTransformMatrix const& GetPreferredPosition() const { return _preferred; }
    bool HasUserPosition(std::string const& name) const;
    // Stores a named position; marks field 9 when it is new or differs.
    void SetUserPosition(std::string const& name, MMTransformMatrix const& matrix);
    // The named position, or the identity.
    MMTransformMatrix const& GetUserPosition(std::string const& name) const;
    // The named positions in ascending name order.
    std::map<std::string, MMTransformMatrix> const& GetUserPositions() const { return _userPositions; }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    void _OnTransform(MMTransformMatrix const& m, bool inverse);
    void _Invalidate();

    MStlBase* _stl;
    MMTransformMatrix _identity;
    MMTransformMatrix _toWorld;
    MMTransformMatrix _preferred;
    std::map<std::string, MMTransformMatrix> _userPositions;
};
