/*
 * Holds the placement matrices of a mesh: one to world, a preferred one, and a set stored by name
 * in which the design position is an ordinary entry. When the geometry itself is transformed, the
 * event handler applies the opposite move to the preferred and named matrices. Several setters
 * compare first, so that an equal matrix does not invalidate the mesh field.
 */
#include "triangles/data/attributes/MStlBasePosition.h"

#include "triangles/data/mesh/MStlBase.h"

#include "math/mathcore/MMTransformStack.h"

namespace
{
char const* const DesignPosition = "DesignPosition";
}

MStlBasePosition::MStlBasePosition(MStlBase* mesh) : MStlCallback(mesh), _stl(mesh)
{
    _identity.MakeIdentity();
    _toWorld.MakeIdentity();
    _preferred.MakeIdentity();
    _userPositions[DesignPosition] = _identity;
    _EnableEvent(STL_EVENT_TRANSFORMED);
}

MStlBasePosition::~MStlBasePosition()
{
    _userPositions.clear();
}

void MStlBasePosition::_Invalidate()
{
    _stl->InvalidateField(9);
}

void MStlBasePosition::SetDesignPosition(MMTransformMatrix const& matrix)
{
    _userPositions[DesignPosition] = matrix;
}

MMTransformMatrix const& MStlBasePosition::GetDesignPosition() const
{
    return GetUserPosition(DesignPosition);
}

void MStlBasePosition::Reset()
{
    _preferred.MakeIdentity();
    if (!_toWorld.IsIdentity())
    {
        _toWorld.MakeIdentity();
        _Invalidate();
    }
    // The named matrices survive a reset, but with the event off they no longer follow later
    // transformations of the geometry.
    _DisableEvent(STL_EVENT_TRANSFORMED);
}

void MStlBasePosition::AddTransformationToWorld(MMTransformMatrix const& matrix)
{
    if (!matrix.IsIdentity())
        _toWorld.PreMultiply(matrix);
}

void MStlBasePosition::_SetTransformationToWorld(MMTransformMatrix const& matrix)
{
    if (_toWorld == matrix)
        return;
    _Invalidate();
    _toWorld = matrix;
}

void MStlBasePosition::SetPreferredPosition(MMTransformMatrix const& matrix)
{
    if (_preferred == matrix)
        return;
    _preferred = matrix;
    _Invalidate();
}

bool MStlBasePosition::HasUserPosition(std::string const& name) const
{
    return _userPositions.count(name) != 0;
}

void MStlBasePosition::SetUserPosition(std::string const& name, MMTransformMatrix const& matrix)
{
    auto found = _userPositions.find(name);
    // The lookup goes through find because operator[] would create an entry just by asking.
    if (found != _userPositions.end() && found->second == matrix)
        return;
    _Invalidate();
    _userPositions[name] = matrix;
}

MMTransformMatrix const& MStlBasePosition::GetUserPosition(std::string const& name) const
{
    auto found = _userPositions.find(name);
    // An unknown name yields the identity; HasUserPosition tells that apart from a stored
    // identity.
    return found != _userPositions.end() ? found->second : _identity;
}

void MStlBasePosition::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters)
{
    if (id != STL_EVENT_TRANSFORMED)
        return;
    if (auto const* m = dynamic_cast<MMTransformMatrix const*>(parameters.m_transform))
        _OnTransform(*m, parameters.m_inverse);
}

void MStlBasePosition::_OnTransform(MMTransformMatrix const& m, bool inverse)
{
    if (m.IsIdentity())
        return;
    // The geometry moved by m (or by its inverse for an inverse transformation);
    // the positions take the opposite move so that they keep standing where they
    // stood.
    MMTransformMatrix undo(m);
    // For an inverse transformation m already is the undoing move. Otherwise a shift of +10 in x
    // needs one of -10, and a matrix without an inverse leaves the positions unchanged.
    if (!inverse && !undo.Invert())
        return;
    _preferred.PostMultiply(undo);
    for (auto& entry : _userPositions)
        entry.second.PostMultiply(undo);
    _Invalidate();
}
