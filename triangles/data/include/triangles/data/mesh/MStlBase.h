#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "math/mathcore/M3DBoundingBox.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/attributes/MStlMaterial.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/data/mesh/MStlElementPools.h"
#include "triangles/data/mesh/MStlPointList.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IStlMarkTriangles;
class MMTransform;
class MStlBaseDependenciesSax;
class MStlBaseFaceGroupInfo;
class MStlBaseTagBox;
class MStlFixerOperator;
class MStlTexture;
class MStlTextureFactory;
class MStlBasePosition;
class MStlDataWireFrame;
class MStlMarkedTrianglesInfo;
template <typename T> class MMPlaneEq;

// The triangle mesh, as far as its points, triangles, pools, masks, events and validity fields need it:
// it owns them and offers the few mesh-wide operations they call (neighbour switch, point replacement,
// triangle removal, memory optimisation). The mesh's full interface is built on this.
class MStlBase : public MDataMaskIndex, public virtual ISAXReference
{
public:
    // An empty mesh in standard storage that keeps neighbour information; takes its index among the
    // process-wide whole-mesh masks.
    MStlBase();
    // Raises event 0 first, then takes every part apart and leaves the registry of meshes.
    virtual ~MStlBase();
    // A deep copy of the source (as Copy) with its edit history.
    MStlBase(MStlBase const& source, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr);
    // Copy from the source; self-assignment changes nothing.
    MStlBase& operator=(MStlBase const& source);
    // Makes this mesh a copy of the source through a cloner (MStlCloner: points, feature tree, named masks
    // of a standard source, storage state, name, material, preferred position); dependencies copy
    // themselves from event 8, raised on the source. Nothing when it is this mesh.
    void Copy(MStlBase const& source, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr);
    // A new empty mesh / a new copy of this one; the caller owns the result.
    virtual MStlBase* VirtualConstructor() const;
    virtual MStlBase* Clone() const;
    virtual MStlBase* Clone(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const;
    // Clears the target, makes it a copy of this mesh and clears this mesh.
    virtual void MoveTo(MStlBase& target);
    virtual void MoveTo(MStlBase& target, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Empties the mesh (triangles, points, named masks, history of the pools); with freeMemory the pools
    // give their blocks back. Resets the position (see MStlBasePosition::Reset). Raises event 7. Name,
    // material and flags stay.
    virtual void ClearStl(bool freeMemory);
    // Adds the source into this mesh through a cloner as new surfaces, curves and graphs (points equal to
    // ones this mesh held merged, corner order reversed with invert, index masks copied); the name and
    // material of this mesh stay; raises event 22 on the source.
    void AddStl(MStlBase const& source, bool invert,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr);
    // Adds the source's triangles (with colour, marks and status) to `surface` (main surface when null).
    virtual void AddStlToSurface(MStlBase const& source, MStlSurface* surface);
    // AddStlToSurface into a new surface of the main feature.
    virtual void AddInNewSurface(MStlBase const& source);

    // The mesh's name (empty after construction); null sets it empty.
    virtual void SetName(char const* name);
    virtual char const* GetName() const;

    // Points, coordinates in internal units. The returned point stands at the coordinates: in a sorted
    // list an existing one unless allowDuplicate, in an unsorted list always a new one.
    virtual MStlPoint* AddPoint(long x, long y, long z, bool allowDuplicate);
    virtual MStlPoint* AddPoint(long const* xyz, bool allowDuplicate);
    virtual MStlPoint* AddPoint(MStlPoint const* point, bool allowDuplicate);
    virtual MStlPoint* AddPoint(MMPoint3dIntegerTypes<long> const& p, bool allowDuplicate);
    // Rounds each coordinate to the nearest unit, halves away from zero.
    virtual MStlPoint* AddPoint(MMPoint3d<double> const& p, bool allowDuplicate);
    // AddPoint, then null when the point is used by triangles; else the point becomes user-defined.
    MStlPoint* AddUserDefinedPoint(long x, long y, long z, bool allowDuplicate);
    // The point at the coordinates, or null.
    virtual MStlPoint* GetPoint(long x, long y, long z) const;
    virtual MStlPoint* ChangePointCoordinates(MStlPoint* point, long x, long y, long z, bool merge);
    MStlIteratorStlPoint BeginPoint() { return _points->Begin(); }
    MStlIteratorStlPoint EndPoint() { return _points->End(); }
    MStlIteratorStlPointConst BeginPoint() const
    {
        return static_cast<MStlPointList const&>(*_points).Begin();
    }
    MStlIteratorStlPointConst EndPoint() const { return static_cast<MStlPointList const&>(*_points).End(); }
    MStlIteratorStlPoint RemovePointAfter(MStlIteratorStlPoint it) { return _points->RemovePointAfter(it); }
    virtual void ResortPointList(bool merge) { _points->Resort(merge); }

    // Triangles. The main form links a new element on p0, p1, p2 at the end of `surface` (main surface
    // when null); null, with nothing changed, when two corners are the same point.
    virtual DLIST_ELEMENT<MStlTriangle>* AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2,
                                                     MStlSurface* surface);
    virtual DLIST_ELEMENT<MStlTriangle>* AddTriangle(MStlPoint** corners, MStlSurface* surface);
    // The coordinate forms add the corners first (AddPoint without duplicates, in corner order).
    virtual DLIST_ELEMENT<MStlTriangle>* AddTriangle(long x0, long y0, long z0, long x1, long y1, long z1,
                                                     long x2, long y2, long z2, MStlSurface* surface);
    virtual DLIST_ELEMENT<MStlTriangle>* AddTriangle(long* c0, long* c1, long* c2, MStlSurface* surface);
    virtual DLIST_ELEMENT<MStlTriangle>* AddTriangle(MMPoint3dIntegerTypes<long>& c0,
                                                     MMPoint3dIntegerTypes<long>& c1,
                                                     MMPoint3dIntegerTypes<long>& c2, MStlSurface* surface);
    // A triangle on the same three points (points of this mesh) in the main surface.
    virtual DLIST_ELEMENT<MStlTriangle>* AddTriangle(MStlTriangle& triangle, bool unused);
    // What removing a triangle does: 0 delete, 1 move to the removed-triangles list, else nothing.
    enum MRemoveTriangleMode : std::uint32_t
    {
        RemoveDelete = 0,
        RemoveMoveToList = 1,
        RemoveKeep = 2
    };
    // Removes by the mesh's removal mode.
    virtual void RemoveTriangle(DLIST_ELEMENT<MStlTriangle>* element);
    virtual void RemoveTriangle(DLIST_ELEMENT<MStlTriangle>* element, MRemoveTriangleMode mode);
    MRemoveTriangleMode GetRemoveTriangleMode() const { return _removeMode; }
    // Sets the removal mode and the list that mode 1 moves to (not owned; must exist in mode 1).
    void _SetRemoveTriangleMode(MRemoveTriangleMode mode, MStlTriangleList* removed)
    {
        _removeMode = mode;
        _removedTriangles = removed;
    }
    // The main surface (null when there is none) and its last element (null likewise).
    MStlSurface const* GetMainSurface() const { return GetNumSurfaces() > 0 ? GetSurface(0) : nullptr; }
    DLIST_ELEMENT<MStlTriangle>* GetLastTriangle() const;
    // Shrinks every point's neighbour array to its triangle count.
    void TruncatePointTriangleArrays();

    // Cached values. Update: bit 0x40 normals, 0x01 extremes, 0x20 surface borders, in that order.
    virtual void Update(unsigned long what, bool force);
    virtual void UpdateNormals(bool force);
    // Unless forced, nothing while the extremes are valid; otherwise they are recomputed.
    virtual void UpdateExtremes(bool force);
    // Extremes in internal units (empty mesh: 2147483647 / -2147483648).
    long GetXMin() const { return _properties->GetExtremes()[0]; }
    long GetXMax() const { return _properties->GetExtremes()[1]; }
    long GetYMin() const { return _properties->GetExtremes()[2]; }
    long GetYMax() const { return _properties->GetExtremes()[3]; }
    long GetZMin() const { return _properties->GetExtremes()[4]; }
    long GetZMax() const { return _properties->GetExtremes()[5]; }
    // Volume in cubic user units and areas in square user units.
    double Volume() const;
    double SurfaceArea() const;
    double SurfaceAreaXY() const;
    double SurfaceAreaZ() const;
    MStlBaseProperties& GetProperties() { return *_properties; }
    MStlBaseProperties const& GetProperties() const { return *_properties; }
    MStlBaseDependencies& GetDependencies() const { return *_dependencies; }
    // The named masks of the mesh.
    MStlMaskFactory& GetMaskFactory() const { return *_maskFactory; }
    // The element numbering scopes of the mesh.
    MStlBaseIndexed& GetIndexed() const { return *_indexed; }
    // The persistence list of the dependencies.
    MStlBaseDependenciesSax& GetDependenciesSax() const { return *_dependenciesSax; }

    // Material: assigned (marking field 8) only when it differs.
    MStlMaterial const& GetMaterial() const { return _material; }
    void SetMaterial(MStlMaterial const& material);
    // Sets the material colour (marking field 8) when it differs; GetRGB masks with 0xFFFFFF.
    void SetRGB(unsigned long rgb);
    unsigned long GetRGB() const { return _material.GetRGB() & 0xFFFFFFu; }

    // Pool growth ahead of a known size: at least n free elements/nodes wait afterwards.
    void SetTriangleBufferSize(unsigned long const& n);
    void SetPointBufferSize(unsigned long const& n);
    void Reserve(unsigned long const& points, unsigned long const& triangles);
    // Frees the element pools' memory. Graph edges go first (every graph is emptied and the edge pool
    // freed), since they refer to pooled points; triangles and points must be out of the mesh already.
    void ClearMemoryPool();
    // Memory estimate in bytes (see the source for the formula) and its inverse for point-only meshes.
    unsigned long CalculateSizeOf() const;
    static unsigned long CalculateSizeOf(unsigned long points, unsigned long triangles,
                                         unsigned long neighbourEntries);
    static unsigned long EstimateNumberOfPoints(unsigned long bytes);

    MStlValidity& GetValidity() { return _validity; }
    // Marks validity field i (0 to 11) out of date.
    void InvalidateField(int i) { _validity.Invalidate(i); }
    MStlCallbacks& _GetCallbacks() { return *_callbacks; }
    // Raises an event when anybody listens (one emptiness test otherwise).
    bool _HasCallbacks(MStlCallBackEventID id) const { return _callbacks->_HasCallbacks(id); }
    void _RaiseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& p)
    {
        _callbacks->_Raise(id, p);
    }

    MStlBaseMasks& GetMasks() { return *_masks; }
    MStlMemoryPool& GetMemoryPool() { return *_pool; }
    MStlPointList& GetPointList() { return *_points; }
    MStlPointList const& GetPointList() const { return *_points; }
    MStlColorMasks& GetColorMasks() { return *_colorMasks; }
    MStlColorMasks const& GetColorMasks() const { return *_colorMasks; }
    MStlHybrid& GetHybrid() { return _hybrid; }
    MStlHybrid const& GetHybrid() const { return _hybrid; }
    // The mesh's position (transformation to world, preferred and named positions), made with the mesh
    // and owned by it for its whole life.
    MStlBasePosition& GetPosition() const { return *_position; }
    MStlMaterial& GetMaterial() { return _material; }
    // The mesh's edit history: built empty, copied by the copy constructor, cleared by ClearStl.
    MHistory& GetHistory() { return _history; }
    MHistory const& GetHistory() const { return _history; }

    // Textures: the factory is made on demand and owned by the mesh (null until then).
    // Makes the factory when there is none and appends a new texture (owned by the factory).
    MStlTexture* AddTexture();
    // The factory; with `create` one is made first when there is none.
    MStlTextureFactory* GetTextureFactory(bool const& create);
    MStlTextureFactory* GetTextureFactory() const { return _textureFactory; }
    // The factory's textures, or an empty list without a factory.
    std::vector<MStlTexture*> const& GetTextures() const;
    // Deletes the factory with its textures.
    void RemoveTextureFactory();
    // Face groups: made on request and owned by the mesh (null until then). Creating replaces (and
    // deletes) an existing one; deleting answers true.
    MStlBaseFaceGroupInfo* _CreateFaceGroupInfo();
    bool DeleteFaceGroupInfo();
    MStlBaseFaceGroupInfo* GetFaceGroupInfo() const { return _faceGroupInfo; }
    // The tag box: made (when absent) and deleted by the mesh, which owns it; copies of the mesh get one
    // when the source has one.
    void EnableTagBox();
    void DisableTagBox();
    bool IsTagBoxEnabled() const { return _tagBox != nullptr; }
    // The tag box or null; with `validate` an out-of-date box is recalculated first.
    MStlBaseTagBox* GetTagBox(bool validate) const;
    // The mesh's repair operator: none for a plain mesh (the slot is for derived meshes).
    virtual MStlFixerOperator* GetFixer() const;
    // The marked triangles (recounted first when marks or topology changed): their number and the
    // element of the i-th in mesh order (i below the number; null otherwise).
    unsigned long GetNumberOfMarkedTriangles() const;
    DLIST_ELEMENT<MStlTriangle>* GetMarkedTriangle(unsigned long i) const;
    // Whether any triangle has a defined colour (the colour masks' cached count is not 0).
    bool HasColoredTriangles() const;
    // The border of the marked triangles (recalculated first when out of date); the mesh's marked-triangles
    // information owns it. The second form empties an out-of-date border (its points may be gone).
    MStlSurfaceBorder* GetBorderOfMarkedTriangles();
    void ClearBorderOfMarkedTrianglesIfInvalid();

    // The surfaces of the main feature in order.
    MStlSurface* AddNewSurface();
    unsigned long GetNumSurfaces() const { return _mainFeature->GetNumSurfaces(false); }
    MStlSurface* GetSurface(unsigned long i) const { return _mainFeature->GetSurface(i); }

    // The three root features: main (surfaces), curves, graphs.
    MStlSurfaceList* GetMainFeature() const { return _mainFeature; }
    MStlFeature* GetCurvesFeature() const { return _curvesFeature; }
    MStlGraphFeature* GetGraphsFeature() const { return _graphsFeature; }
    // The first surface of the main feature, made when there is none.
    MStlSurface* GetMainSurface();
    // Moves a triangle element into a surface (the main surface when null) before `before`.
    void MoveTriangle(DLIST_ELEMENT<MStlTriangle>* element, MStlSurface* surface,
                      DLIST_ELEMENT<MStlTriangle>* before = nullptr);
    // Recalculates every surface border of the main feature's tree that is out of date (all when forced).
    virtual void UpdateSurfaceBorders(bool force);
    // Brings the mesh's border-validity bit up to date and updates the borders when needed or forced.
    void ValidateSurfaceBorders(bool force);
    // The bad-edge border of the main feature (recalculated first when asked).
    MStlSurfaceBorder* GetBorderBadEdges(bool recalculate);
    // The mesh's edge-neighbour queries.
    MStlNeighbourCache& GetNeighbourCache() { return *_neighbourCache; }
    // The mesh's edge search, made with the mesh; its lock serialises the edge-neighbour queries on the
    // mesh (see MNeighbourFinderLock).
    MNeighbourFinder& GetNeighbourFinder() const { return _neighbourFinder; }
    unsigned long GetNumTriangles() const;

    // A triangle of three points in surface i (made when the mesh has no surface yet); null for corners
    // that are not pairwise different.
    MStlTriangle* AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2, unsigned long surface = 0);
    // Removes the triangle from its surface (its node goes back to the pool).
    virtual void RemoveTriangle(MStlTriangle* triangle);

    bool GetKeepNeighbourInfo() const { return _keepNeighbourInfo; }
    // Switching on sets every point's touched bit and rebuilds the arrays in mesh order; off frees them.
    void SetKeepNeighbourInfo(bool keep);
    // As SetKeepNeighbourInfo(keep), running `meanwhile` (when given) once on the way: switching on with
    // several threads, it runs on a thread of its own while the arrays are made and filled, so it may
    // reorder the point list but change nothing else of the points or triangles; what it throws is thrown
    // again once the arrays are done.
    void SetKeepNeighbourInfo(bool keep, std::function<void()> const& meanwhile);

    // Every triangle of `replaced` takes `kept` instead (a triangle that has both goes), then its curve and
    // border points and its graph edges (an edge between the two goes); raises event 20. `replaced` stays
    // in the point list, free.
    void ReplacePointByPoint(MStlPoint* replaced, MStlPoint* kept);

    // Compacts the pools and then the mask indices.
    void OptimiseMemory();

    // Whole-mesh moves in internal units (angles in degrees). Every one except Translate re-sorts a
    // sorted point list once at the end (merging points that meet), recalculates the normals and marks
    // validity fields 0, 10 and 2; see MStlBaseTransform.cpp for the exact rounding of each.
    // Adds the offset to every point; raises event 9 (nothing for a zero offset).
    virtual void Translate(long dx, long dy, long dz);
    // Applies the transformation, rounding to the nearest unit (halves away from zero); raises event 11.
    // Throws MMTransformException when a point cannot be mapped (points moved so far stay moved).
    virtual void Transform(MMTransform const& transform);
    // Applies the inverse of the transformation; raises event 11 (inverse) when the mesh has points.
    virtual void InverseTransform(MMTransform const& transform);
    // Rotates about the centre by a, b, c about X, Y, Z (Z first), in single precision, truncating.
    virtual void Rotate(float a, float b, float c, MMPoint3dIntegerTypes<long> const& centre);
    // The same three rotations in the opposite order (X first).
    virtual void RotateInverted(float a, float b, float c, MMPoint3dIntegerTypes<long> const& centre);
    // Rotates by angle about the axis through point along direction, in double precision, truncating.
    virtual void Rotate(MMPoint3d<double> const& point, MMPoint3d<double> direction, float angle);
    // Scales about the centre (single precision, truncating); nothing for a factor <= 0 or all 1.
    // Raises event 10.
    virtual void Rescale(float sx, float sy, float sz, MMPoint3dIntegerTypes<long> const& centre);
    // Mirrors at the plane (normal not normalised first) and inverts every triangle.
    virtual void Mirror(MMPlaneEq<double>& plane);
    // Mirrors at the plane where coordinate `axis` (0 to 2) equals value, exactly; inverts every triangle.
    virtual void Mirror(unsigned char axis, long value);

    // Mesh-wide clean-up and queries. The ones that walk neighbour arrays need neighbour information.
    // Sets the status byte of every point / every triangle of the main feature / points then triangles.
    void InitStatusOfPoints(char status);
    void InitStatusOfTriangles(char status);
    void InitStatusOfPointAndTriangles(char pointStatus, char triangleStatus);
    // Restore the owner fields after a numbering scope: points own to the point list, triangles to the
    // list of their surface.
    void ResetPointInfo();
    void ResetTriangleInfo();
    // Recalculates every normal; with the flag, then removes the collapsed (zero-normal) triangles without
    // opening holes (MZeroTriangleRemover; needs neighbour information). Returns true.
    bool RecalculateNormals(bool removeZeroTriangles);
    // The number of collapsed (zero-normal) triangles that the last recalculation of the normals met, while
    // the normals it worked out stand (standard storage, geometry unchanged since); none otherwise.
    std::optional<std::uint64_t> GetNumCollapsedOfNormals() const;
    // Clears the border of every surface of the main feature whose border is out of date.
    void ClearInvalidSurfaceBorders();
    // Inserts n between a and b in the main feature's curves.
    void InsertPointBetweenPointsOfCurves(MStlPoint* n, MStlPoint* a, MStlPoint* b);
    // The first triangle element around p whose other corners are q and r in either cyclic order; null
    // when there is none.
    DLIST_ELEMENT<MStlTriangle>* GET_TRIANGLE_ELEMENT_THROUGH(MStlPoint* p, MStlPoint* q, MStlPoint* r) const;
    // Numbers runs of equal coordinates 0, 1, 2, ... in list order.
    void RenumberMultiplicities();
    // Merges points that stand next to each other in the list at equal coordinates (complete for a
    // sorted list); triangles that collapse disappear.
    void AvoidMultiplePoints();
    // Removes copies of triangles: `same` governs copies in the same cyclic order, `opposite` those in
    // the reverse order; 0 keeps them, 1 removes the copies, 2 removes the copies and the triangle.
    void RemoveDoubleTriangles(unsigned char same, unsigned int opposite);
    // Whether the point is used by nothing (user-defined points only count with the flag).
    bool _IsFreePoint(MStlPoint* point, bool ignoreUserDefined) const;
    // Removes every free point from the list (user-defined ones only with the flag).
    void RemoveFreePoints(bool removeUserDefined);
    // Inverts every triangle of the main feature and raises event 21.
    void Invert();
    // Marks / unmarks every triangle in the current mark mode.
    virtual void Mark();
    virtual void UnMark();
    // Inverts every marked triangle.
    void InvertMarkedTriangles();
    // A new mesh (made by VirtualConstructor; the caller owns it) of copies of the marked triangles,
    // with their colours; with remove, the originals leave this mesh. Null when no mesh could be made.
    virtual MStlBase* CreateStlOfMarkedTriangles(bool remove);
    // Splits every triangle on the edge a-b at the new point n, keeping orientations.
    virtual void InsertPointBetweenPoints(MStlPoint* n, MStlPoint* a, MStlPoint* b);
    // Adds (or reuses) the point at the coordinates and splits the edge a-b at it; returns the point.
    virtual MStlPoint* AddPointBetweenPoints(long x, long y, long z, MStlPoint* a, MStlPoint* b);
    MStlPoint* AddPointBetweenPoints(long const* xyz, MStlPoint* a, MStlPoint* b);
    MStlPoint* AddPointBetweenPoints(MMPoint3dIntegerTypes<long> const& p, MStlPoint* a, MStlPoint* b);
    // Colours regions whose neighbours meet at angles up to `angle` degrees, each in its own hue.
    void ColorAutomatic(double angle);
    // True as soon as one triangle's colour is defined.
    bool HasAtLeastOneColoredTriangle() const;
    // Minimum, maximum and mean aspect ratio over the main feature; all 0 without triangles.
    void AspectRatioStatistics(double& minimum, double& maximum, double& mean) const;
    // Checks list counts, the default point order and the neighbour arrays; false at the first failure.
    bool TestConsistency() const;
    // Projects the query onto the triangles around the nearest mesh point; outputs are not written
    // when the mesh has no point or the nearest point has no triangle.
    void ProjectPoint(MMPoint3d<double>& projected, MMPoint3d<double>& other,
                      DLIST_ELEMENT<MStlTriangle>** element, MStlTriangle::MPosition& position,
                      MMPoint3d<double> const& query) const;

    // The current mark mode (0 to 7).
    unsigned char GetMarkMode() const { return _markMode; }
    void SetMarkMode(unsigned char mode) { _markMode = mode & 7u; }
    // The mesh's marking strategy (made with the mesh and owned by it for its whole life) and the
    // information on its marks (recount with CountMarked before reading the count).
    IStlMarkTriangles& GetMarkTriangles() const { return *_markTriangles; }
    MStlMarkedTrianglesInfo& GetMarkedTrianglesInfo() const;

    // The crease wireframe: made (when absent) and deleted by the mesh, which owns it.
    void EnableWireframe();
    void DisableWireframe();
    // The wireframe or null; with `validate` in standard storage it is brought up to date first.
    MStlDataWireFrame* GetWireframe(
        bool validate, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr) const;
    // Sets the wireframe's feature angle (degrees) and recomputes it when the angle changes.
    void SetWireframeAngle(float angle,
                           std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr);

    // The cached extremes (and the extended extremes) that adding points widens.
    M3DBoundingBox<long>& GetExtremes() { return _extremes; }
    M3DBoundingBox<long>& GetExtendedExtremes() { return _extendedExtremes; }
    void _WidenExtremes(long x, long y, long z);

    // Calls f(node) for every triangle node in mesh order (surfaces in order, each list head to tail).
    template <class F> void ForEachTriangle(F&& f) const
    {
        std::vector<MStlSurface*> surfaces;
        _mainFeature->_CollectSurfaces(surfaces);
        for (MStlSurface* surface : surfaces)
            for (auto* node = surface->GetBeginTriangle(); node != nullptr;)
            {
                auto* next = node->next;
                f(node);
                node = next;
            }
    }

private:
    // Drops every array still taken from the neighbour blocks (points off the list too) and frees them.
    void _ReleaseNeighbourBlocks();

    MStlValidity _validity;
    MStlCallbacks* _callbacks = nullptr;
    MStlHybrid _hybrid;
    MStlBaseMasks* _masks = nullptr;
    MStlMemoryPool* _pool = nullptr;
    MStlPointList* _points = nullptr;
    MStlColorMasks* _colorMasks = nullptr;
    MStlSurfaceList* _mainFeature = nullptr;
    MStlFeature* _curvesFeature = nullptr;
    MStlGraphFeature* _graphsFeature = nullptr;
    MStlNeighbourCache* _neighbourCache = nullptr;
    mutable MNeighbourFinder _neighbourFinder;
    MValidityBit _bordersValid;
    // The normals as RecalculateNormals worked them out, until the geometry changes; how many collapsed
    // triangles that walk met (and kept).
    MValidityBit _normalsValid;
    std::uint64_t _normalsCollapsed = 0;
    MStlBaseDependencies* _dependencies = nullptr;
    MStlBaseDependenciesSax* _dependenciesSax = nullptr;
    MStlBaseProperties* _properties = nullptr;
    MStlBaseIndexed* _indexed = nullptr;
    MStlBasePosition* _position = nullptr;
    MStlMaskFactory* _maskFactory = nullptr;
    std::string _name;
    MRemoveTriangleMode _removeMode = RemoveDelete;
    MStlTriangleList* _removedTriangles = nullptr;
    MStlMaterial _material;
    MHistory _history;
    M3DBoundingBox<long> _extremes;
    M3DBoundingBox<long> _extendedExtremes;
    bool _keepNeighbourInfo = true;
    // The blocks the points' neighbour arrays were made in when the information was last switched on;
    // they go when it is switched off (points that need more room move to arrays of their own).
    std::vector<std::unique_ptr<DLIST_ELEMENT<MStlTriangle>*[]>> _neighbourBlocks;
    unsigned char _markMode = 0;
    MStlTextureFactory* _textureFactory = nullptr;
    MStlBaseFaceGroupInfo* _faceGroupInfo = nullptr;
    MStlBaseTagBox* _tagBox = nullptr;
    IStlMarkTriangles* _markTriangles = nullptr;
    MStlDataWireFrame* _wireframe = nullptr;
};
