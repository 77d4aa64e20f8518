#pragma once

#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/SList.h"

#include <cstdint>
#include <type_traits>

class MStlBase;
class MStlTriangleList;
class MStlPoint;
class MStlPointList;
class MStlSurface;
class MStlSurfaceList;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
class MStlSurfaceFin;
class MStlFeature;
class MStlSurfaceSubContour;
class MStlSubContour;
class MStlFeatureItemCurveSet;
class MStlFeatureItemCurve;

enum MStlItemType : std::uint32_t
{
    STL_ITEM_NONE = 0,
    STL_ITEM_STL = 1,
    STL_ITEM_TRIANGLE_ELEMENT = 2,
    STL_ITEM_TRIANGLE_LIST = 3,
    STL_ITEM_POINT = 4,
    STL_ITEM_POINT_LIST = 5,
    STL_ITEM_SURFACE = 6,
    STL_ITEM_SURFACE_LIST = 7,
    STL_ITEM_SURFACE_BORDER = 8,
    STL_ITEM_SURFACE_CONTOUR = 9,
    STL_ITEM_FIN = 10,
    STL_ITEM_FEATURE = 11,
    STL_ITEM_MARKED_TRIANGLES = 12,
    STL_ITEM_UNMARKED_TRIANGLES = 13,
    STL_ITEM_SURFACE_SUB_CONTOUR = 14,
    STL_ITEM_SUB_CONTOUR = 15,
    STL_ITEM_CURVE_SET = 16,
    STL_ITEM_SINGLE_CURVE = 17,
    STL_ITEM_CONST_SURFACE_SUB_CONTOUR = 18
};

// A tagged reference to one thing of a mesh model. Fins (10) and surface sub-contours (14) are held as
// private copies of the value object; every other kind is a plain, unowned pointer.
class MStlItem
{
public:
    MStlItem() = default;
    explicit MStlItem(MStlBase* mesh) : _object(mesh), _type(STL_ITEM_STL) {}
    explicit MStlItem(DLIST_ELEMENT<MStlTriangle>* e) : _object(e), _type(STL_ITEM_TRIANGLE_ELEMENT) {}
    explicit MStlItem(MStlTriangleList* list) : _object(list), _type(STL_ITEM_TRIANGLE_LIST) {}
    explicit MStlItem(MStlPoint* point) : _object(point), _type(STL_ITEM_POINT) {}
    explicit MStlItem(MStlPointList* list) : _object(list), _type(STL_ITEM_POINT_LIST) {}
    explicit MStlItem(MStlSurface* surface) : _object(surface), _type(STL_ITEM_SURFACE) {}
    explicit MStlItem(MStlSurfaceList* list) : _object(list), _type(STL_ITEM_SURFACE_LIST) {}
    explicit MStlItem(MStlSurfaceBorder* border) : _object(border), _type(STL_ITEM_SURFACE_BORDER) {}
    explicit MStlItem(MStlSurfaceBorder const* border)
        : _object(const_cast<MStlSurfaceBorder*>(border)), _type(STL_ITEM_SURFACE_BORDER)
    {
    }
    explicit MStlItem(MStlSurfaceBorderContour* c) : _object(c), _type(STL_ITEM_SURFACE_CONTOUR) {}
    explicit MStlItem(MStlFeature* feature) : _object(feature), _type(STL_ITEM_FEATURE) {}
    explicit MStlItem(MStlSubContour const* c)
        : _object(const_cast<MStlSubContour*>(c)), _type(STL_ITEM_SUB_CONTOUR)
    {
    }
    explicit MStlItem(MStlFeatureItemCurveSet* c) : _object(c), _type(STL_ITEM_CURVE_SET) {}
    explicit MStlItem(MStlFeatureItemCurve* c) : _object(c), _type(STL_ITEM_SINGLE_CURVE) {}
    explicit MStlItem(MStlSurfaceSubContour const* c)
        : _object(const_cast<MStlSurfaceSubContour*>(c)), _type(STL_ITEM_CONST_SURFACE_SUB_CONTOUR)
    {
    }
    // A private copy of a fin or of a surface sub-contour (instantiated where the type is complete).
    template <class T,
              std::enable_if_t<std::is_same_v<T, MStlSurfaceFin> || std::is_same_v<T, MStlSurfaceSubContour>,
                               int> = 0>
    explicit MStlItem(T* value)
    {
        _ops = &_OwnedOps<T>::ops;
        _object = value != nullptr ? new T(*value) : new T();
        _type = std::is_same_v<T, MStlSurfaceFin> ? STL_ITEM_FIN : STL_ITEM_SURFACE_SUB_CONTOUR;
    }

    MStlItem(MStlItem const& other) { _Assign(other); }
    MStlItem& operator=(MStlItem const& other)
    {
        if (&other != this)
        {
            _Destroy();
            _Assign(other);
        }
        return *this;
    }
    ~MStlItem() { _Destroy(); }

    // Sets the type; for the owned kinds a default value object is made (the previous one is released).
    template <class T> void _InitOwned()
    {
        _Destroy();
        _ops = &_OwnedOps<T>::ops;
        _object = new T();
        _type = std::is_same_v<T, MStlSurfaceFin> ? STL_ITEM_FIN : STL_ITEM_SURFACE_SUB_CONTOUR;
    }
    // Sets the type. For a fin or a surface sub-contour a default value object becomes the item's own copy
    // (instantiated where those types are complete); for the other kinds the object stays.
    template <class Fin = MStlSurfaceFin, class SubContour = MStlSurfaceSubContour>
    void _Init(MStlItemType type)
    {
        if (type == STL_ITEM_FIN)
            _InitOwned<Fin>();
        else if (type == STL_ITEM_SURFACE_SUB_CONTOUR)
            _InitOwned<SubContour>();
        else
            _type = type;
    }
    // Releases an owned copy; the type becomes 0.
    void _Destroy()
    {
        if (_ops != nullptr && _object != nullptr)
            _ops->destroy(_object);
        if (_ops != nullptr)
            _object = nullptr;
        _ops = nullptr;
        _type = STL_ITEM_NONE;
    }

    // Same type and the same object (equal value objects for the owned kinds).
    bool operator==(MStlItem const& other) const
    {
        if (_type != other._type)
            return false;
        if (_ops != nullptr && other._ops == _ops)
            return _ops->equal(_object, other._object);
        return _object == other._object;
    }
    bool operator!=(MStlItem const& other) const { return !(*this == other); }

    // The marked (unmarked) triangles of the mesh; an owned copy held before is released, so that it is
    // not taken for the mesh when the item goes.
    void SetMarkedTriangles(MStlBase* mesh)
    {
        _Destroy();
        _object = mesh;
        _type = STL_ITEM_MARKED_TRIANGLES;
    }
    void SetUnmarkedTriangles(MStlBase* mesh)
    {
        _Destroy();
        _object = mesh;
        _type = STL_ITEM_UNMARKED_TRIANGLES;
    }

    MStlItemType GetType() const { return _type; }
    // The mesh for types 1, 12 and 13, else null.
    MStlBase* GetStl() const
    {
        return _type == STL_ITEM_STL || _type == STL_ITEM_MARKED_TRIANGLES ||
                       _type == STL_ITEM_UNMARKED_TRIANGLES
                   ? static_cast<MStlBase*>(_object)
                   : nullptr;
    }
    DLIST_ELEMENT<MStlTriangle>* GetTriangleElement() const
    {
        return _As<DLIST_ELEMENT<MStlTriangle>>(STL_ITEM_TRIANGLE_ELEMENT);
    }
    MStlTriangleList* GetTriangleList() const { return _As<MStlTriangleList>(STL_ITEM_TRIANGLE_LIST); }
    MStlPoint* GetPoint() const { return _As<MStlPoint>(STL_ITEM_POINT); }
    MStlPointList* GetPointList() const { return _As<MStlPointList>(STL_ITEM_POINT_LIST); }
    MStlSurface* GetSurface() const { return _As<MStlSurface>(STL_ITEM_SURFACE); }
    MStlSurfaceList* GetSurfaceList() const { return _As<MStlSurfaceList>(STL_ITEM_SURFACE_LIST); }
    MStlSurfaceBorder* GetSurfaceBorder() const { return _As<MStlSurfaceBorder>(STL_ITEM_SURFACE_BORDER); }
    MStlSurfaceBorderContour* GetSurfaceContour() const
    {
        return _As<MStlSurfaceBorderContour>(STL_ITEM_SURFACE_CONTOUR);
    }
    MStlSurfaceFin* GetFin() const { return _As<MStlSurfaceFin>(STL_ITEM_FIN); }
    MStlFeature* GetFeature() const { return _As<MStlFeature>(STL_ITEM_FEATURE); }
    MStlSurfaceSubContour* GetSurfaceSubContour() const
    {
        return _As<MStlSurfaceSubContour>(STL_ITEM_SURFACE_SUB_CONTOUR);
    }
    MStlSubContour const* GetSubContour() const { return _As<MStlSubContour>(STL_ITEM_SUB_CONTOUR); }
    MStlFeatureItemCurveSet* GetCurveSet() const { return _As<MStlFeatureItemCurveSet>(STL_ITEM_CURVE_SET); }
    MStlFeatureItemCurve* GetSingleCurve() const { return _As<MStlFeatureItemCurve>(STL_ITEM_SINGLE_CURVE); }
    MStlSurfaceSubContour const* GetConstSubContour() const
    {
        return _As<MStlSurfaceSubContour>(STL_ITEM_CONST_SURFACE_SUB_CONTOUR);
    }

private:
    struct Ops
    {
        void* (*clone)(void const*);
        void (*destroy)(void*);
        bool (*equal)(void const*, void const*);
    };
    template <class T> struct _OwnedOps
    {
        static void* Clone(void const* p) { return new T(*static_cast<T const*>(p)); }
        static void Destroy(void* p) { delete static_cast<T*>(p); }
        static bool Equal(void const* a, void const* b)
        {
            return !(*static_cast<T const*>(a) != *static_cast<T const*>(b));
        }
        static constexpr Ops ops{&Clone, &Destroy, &Equal};
    };
    template <class T> T* _As(MStlItemType type) const
    {
        return _type == type ? static_cast<T*>(_object) : nullptr;
    }
    void _Assign(MStlItem const& other)
    {
        _type = other._type;
        _ops = other._ops;
        _object = _ops != nullptr && other._object != nullptr ? _ops->clone(other._object) : other._object;
    }

    void* _object = nullptr;
    MStlItemType _type = STL_ITEM_NONE;
    Ops const* _ops = nullptr; // set for the owned kinds only
};
