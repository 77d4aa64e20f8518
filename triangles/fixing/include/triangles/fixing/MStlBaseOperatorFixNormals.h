#pragma once

// Makes the orientation of a mesh's triangles consistent and outward, or counts the triangles that are
// wrong. Steps chosen by mode bits flag triangles in a one-bit mask; a final pass counts and inverts them.
#include "triangles/fixing/MStlBaseOperatorRaycast.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace TrevSDK::Common
{
class IProgressDelegate;
}
class MStlBase;
class MStlTriangle;
class MStlShellManager;
class MMShell;
template <class E> class MDataMaskBits;
template <class E, class T> class MDataMask;

class MStlBaseOperatorFixNormals
{
public:
    // Mode bits.
    enum : int
    {
        EdgeBased = 1,
        ShellRaycast = 2,
        SuperShellRaycast = 4,
        ShellPositiveVolume = 8,
        IntersectingShellGroupsRaycast = 32
    };

    // Groups of shells (the super-shells of the edge-based step), each triangle's group, and which groups
    // intersect each other.
    class ShellGroupManager
    {
    public:
        ShellGroupManager();
        ~ShellGroupManager();
        ShellGroupManager(ShellGroupManager const&) = delete;
        ShellGroupManager& operator=(ShellGroupManager const&) = delete;

        void SetStl(MStlBase* mesh);
        void SetShellManager(MStlShellManager* manager) { _shellManager = manager; }
        // Groups the shells by the map (a shell the map lacks forms a group of its own) and finds the
        // intersecting groups.
        void AnalyseShellGroups(MStlBase* mesh, std::map<int, int> const& superShellOfShell);
        unsigned long GetShellNum();
        // The triangle's group (with a grouping) or shell index; 4294967295 for none.
        unsigned long GetShellIndex(MStlTriangle const& t);
        bool IsInGroupWith(MStlTriangle const& a, MStlTriangle const& b) const;
        bool HasGroupMask() const { return _groupMask != nullptr; }
        // The relation code of two groups: 0 none, 1 touching, 2 intersecting.
        unsigned char GetRelation(unsigned long a, unsigned long b) const;
        unsigned long GetGroupCount() const { return _count; }
        void Clear();

        void _Initialize(MStlBase* mesh, std::map<int, int> const& superShellOfShell);
        void _DetectShellIntersections(MStlBase* mesh);

    private:
        void _CreateContiguousMapFromSuperShells(MStlBase* mesh, std::map<int, int> const& superShellOfShell);

        std::vector<std::vector<unsigned char>> _relation;
        std::unique_ptr<MDataMask<MStlTriangle, unsigned long>> _groupMask;
        unsigned long _count = 0;
        MStlShellManager* _shellManager = nullptr;
    };

    MStlBaseOperatorFixNormals();
    virtual ~MStlBaseOperatorFixNormals();
    MStlBaseOperatorFixNormals(MStlBaseOperatorFixNormals const&) = delete;
    MStlBaseOperatorFixNormals& operator=(MStlBaseOperatorFixNormals const&) = delete;

    // Forgets the mesh and the working mask, clears the raycaster and the super-shell map.
    virtual void ClearOperator();

    void SetStl(MStlBase* mesh) { _mesh = mesh; }
    // modes |= bits; count only replaced.
    void AddMode(int bits, bool countOnly)
    {
        _modes |= bits;
        _countOnly = countOnly;
    }
    // The caller has found every edge of the mesh paired with exactly one edge running the other way, on a
    // mesh of one surface. The surface then has no border, and a counting run's edge-based step (which
    // only recalculates the normals there) flips nothing and makes every shell a super shell of its own:
    // that outcome is taken directly. A run that repairs always runs the step.
    void SetEdgesPaired(bool paired) { _edgesPaired = paired; }
    void SetNumberfTrianglesToTest(unsigned long n) { _trianglesToTest = n; }
    void SetRayTolerance(double radians) { _rayAngle = radians; }
    void SetDoubleSurfaceTolerances(double distance, double radians)
    {
        _doubleDistance = distance;
        _doubleAngle = radians;
    }
    // Handed unchanged to the surface stitcher of the edge-based step.
    void SetEdgeTolerances(long distance, long snap, double angleDegrees, long passes)
    {
        _edgeDistance = distance;
        _edgeSnap = snap;
        _edgeAngle = angleDegrees;
        _edgePasses = passes;
    }
    void SetInvertMask(MDataMaskBits<MStlTriangle>* mask, bool valid)
    {
        _externalMask = mask;
        _externalValid = mask != nullptr && valid;
    }
    MDataMaskBits<MStlTriangle>* GetInvertMask() const { return _externalMask; }
    void Invalidate() { _externalValid = false; }

    // One run on the calling thread; nothing without a mesh.
    void Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    unsigned long GetNumberOfFlippedTriangles() const { return _flipped; }
    std::map<int, int> const& GetSuperShellMap() const { return _superShells; }

private:
    void _AdjustNormalsEdgeBased();
    void _AdjustNormalsShellRaycastBased(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    void _AdjustNormalsShellRaycastBased(MMShell* shell);
    void _AdjustNormalsIntersectingGroups();
    void _AdjustNormalsSuperShellRaycastBased(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    void _AdjustNormalsShellPositiveVolume();
    void _AdjustNormalsEdgeBasedWithoutBorder();
    void _AdjustNormalsEachShellPositiveVolume();
    // Toggles every shell whose volume, its flagged triangles counted inverted and added up in mesh order,
    // is negative. volumeOf gives a triangle's own volume, or nothing to leave it out.
    template <class VolumeOf> void _ToggleShellsOfNegativeVolume(VolumeOf&& volumeOf);
    void _AdjustNormalsMeshPositiveVolume();
    void _UpdateInvertValues(MStlTriangle* sample);
    bool _IsDoubleSurface(RaycastIntersection const& a, RaycastIntersection const& b) const;
    bool _TriangleHasDoubleSurface(MStlTriangle const* t, MStlBaseOperatorRaycast::Result const& hits) const;
    bool _ToleranceCheck(MMPoint3d<double> const& d, MMPoint3d<double> const& n) const;
    void _CastRay(MStlTriangle* sample, MMPoint3d<double> const& origin, MMPoint3d<double> const& direction);
    bool _IsFlagged(MStlTriangle const& t) const;
    void _Toggle(MStlTriangle const& t);
    void _ToggleShell(MMShell* shell);
    double _GetVolumeOfStl() const;

    MStlBase* _mesh = nullptr;
    MStlBaseOperatorRaycast _raycaster;
    int _modes = EdgeBased;
    bool _countOnly = false;
    bool _edgesPaired = false;
    // Every shell is its own super shell (the edge-based step found no border).
    bool _superShellsAreShells = false;
    // The whole mesh's volume (flagged triangles negated), when the step that measured the shells found
    // it on the way and changed no flag afterwards.
    std::optional<double> _meshVolume;
    MDataMaskBits<MStlTriangle>* _mask = nullptr;
    // No flag of the mask set since it was cleared: no triangle toggled, the mask handed to no other step.
    bool _maskClear = false;
    MDataMaskBits<MStlTriangle>* _externalMask = nullptr;
    bool _externalValid = false;
    std::map<int, int> _superShells;
    unsigned long _trianglesToTest = 1;
    std::vector<int> _votes;
    double _doubleDistance = 1000.0;
    double _doubleAngle = 0.017453292519943295;
    double _rayAngle = 0.03490658503988659;
    std::unique_ptr<ShellGroupManager> _groups;
    MStlShellManager* _shellManager = nullptr;
    unsigned long _flipped = 0;
    long _edgeDistance = 0;
    long _edgeSnap = 0;
    double _edgeAngle = 0.0;
    long _edgePasses = 1;
};
