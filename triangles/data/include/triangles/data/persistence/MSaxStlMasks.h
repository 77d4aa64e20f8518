#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/mesh/MUnitDimensions.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IAmANamedStlMask;
class MSAXStreamBinaryIn;
class MSAXStreamBinaryOut;
class MStlBase;
class MSaxStlNamedMaskBase;
class MStlColorMaskPoints;
class MStlColorMaskSurfaces;
class MStlColorMaskTrianglePoints;
class MStlColorMaskTriangles;
class MStlIndexMaskPoints;
class MStlIndexMaskTriangles;
class MStlPoint;
class MStlTriangle;
class MStlScalarMaskPoints;
class MStlScalarMaskTriangles;
class MStlVectorMaskPoints;
class MStlVectorMaskTriangles;

// How the masks are written.
struct MSaxStlMaskWriteOptions
{
    bool withoutData = false; // each mask's description with "Count" 0 and no data blob
    // When set (not owned, outlives the write): the points in the order the reader's point list will
    // hold them, used instead of the point list; a compressed mesh stream rebuilds the points in
    // another order than the writer's list.
    std::vector<MStlPoint*> const* pointOrder = nullptr;
    // When set (not owned): the main feature's triangles in the order the reader's triangle iteration
    // will meet them, used instead of the writer's iteration by the triangle index masks.
    std::vector<MStlTriangle*> const* triangleIterationOrder = nullptr;
};

// Writes a mesh's colour masks (under "ColorMasks") and data masks (under "DataMasks") and, reading,
// makes one persister per stored mask. Point masks follow the point list, triangle masks the mesh's
// index-to-triangle array and surface masks its index-to-surface array, which the mesh persister keeps
// while it writes and reads; without those arrays the mesh's own triangle and surface order is used.
class MSaxStlMasks : public ISAXPersistHelper
{
public:
    // `mesh` is not owned and outlives the persister.
    explicit MSaxStlMasks(MStlBase* mesh) : _mesh(mesh) {}

    void SetWriteOptions(MSaxStlMaskWriteOptions const& options) { _options = options; }
    // The content of "ColorMasks": the main triangle colour mask as "MainTrianglesColorMask", then each
    // other saved colour mask in a "ColorMask" element. False when the writer or a blob failed.
    virtual bool WriteColorMasks(MSAXWriter& writer) const;
    // The content of "DataMasks": each saved data mask in a "DataMask" element (standard storage only).
    virtual bool WriteDataMasks(MSAXWriter& writer) const;
    // Takes "ColorMask", "DataMask" and the type elements of the mask kinds (pushing their persisters);
    // refuses anything else.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

    // The persister of a mask by its concrete type (null for null and for types that are not persisted);
    // the caller owns it.
    MSaxStlNamedMaskBase* _GetNewSAXHelper(IAmANamedStlMask* mask) const;

private:
    bool _WriteList(MSAXWriter& writer, bool colors) const;

    MStlBase* _mesh;
    MSaxStlMaskWriteOptions _options;
};

// The persister of one named mask: "MaskID", "Label", the data element ("Dim", "DataType", "Count",
// "Data") and, for kinds with unit dimensions, "UnitDimensions"/"Millimeters". Each kind gives the blob
// layout. Reading creates the mask on the mesh under its identifier (its label when the identifier is
// empty) when "Data" is met; a "Count" that differs from the mesh's element count refuses the data, and a
// count beyond the blob is a TrevSDK::FileIO::MSAXError::MGenericRead.
class MSaxStlNamedMaskBase : public ISAXPersistHelper
{
public:
    // `mask` may be null (reading); its identifier and label are copied.
    MSaxStlNamedMaskBase(IAmANamedStlMask const* mask, int dim, std::string tag, std::string dataType,
                         std::string dataTag, bool isMain);

    void SetStlInfo(MStlBase* mesh) { _stl = mesh; }
    void SetWriteOptions(MSaxStlMaskWriteOptions const& options)
    {
        _withoutData = options.withoutData;
        _pointOrder = options.pointOrder;
        _triangleIterationOrder = options.triangleIterationOrder;
    }
    std::string const& GetTag() const { return _tag; }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void InitAfterLoading() override { _InitAfterLoadingUnitDimensions(); }
    // The mask content; false when the writer or the blob failed, or the kind wrote no data.
    bool Write(MSAXWriter& writer) const override;

protected:
    // Reads the records into the mask (made first when missing); false refuses the data.
    virtual bool _ReadBlob(MSAXStreamBinaryIn& in) = 0;
    // Writes the records and sets _count; false when there is nothing to write.
    virtual bool _WriteBlob(MSAXStreamBinaryOut& out) const = 0;
    virtual bool _HasUnitDimensions() const { return false; }
    virtual bool _WriteUnitDimensionsTag(MSAXWriter&) const { return true; }
    virtual bool _HandleTagUnitDimensionsTag(std::string const&, MSAXReader&) { return false; }
    virtual void _InitAfterLoadingUnitDimensions() {}

    // The identifier a read mask is made under: the identifier, else the label, else empty.
    std::string _GetMaskID() const;
    bool _WriteUnitDimensions(MSAXWriter& writer, MUnitDimensions const& dimensions) const;
    bool _HandleTagUnitDimensions(std::string const& tag, MSAXReader& reader, MUnitDimensions& dimensions);

    int _dim;
    std::string _tag;
    std::string _dataType;
    std::string _dataTag;
    MStlBase* _stl = nullptr;
    std::string _maskID;
    std::string _label;
    mutable std::uint64_t _count = 0;
    bool _isMain;
    MUnitDimensions _unitDimensions;
    bool _withoutData = false;
    std::vector<MStlPoint*> const* _pointOrder = nullptr;
    std::vector<MStlTriangle*> const* _triangleIterationOrder = nullptr;
};

// A persister over one concrete mask type; `_mask` may be null (reading: the kind makes the mask when its
// data is met). Not owned.
template <class TMask> class MSaxStlMaskOf : public MSaxStlNamedMaskBase
{
public:
    MSaxStlMaskOf(TMask* mask, int dim, std::string tag, std::string dataType, std::string dataTag,
                  bool isMain)
        : MSaxStlNamedMaskBase(mask, dim, std::move(tag), std::move(dataType), std::move(dataTag), isMain),
          _mask(mask)
    {
    }

protected:
    TMask* _mask;
};

// The same for kinds with unit dimensions ("UnitDimensions"): written from the mask (the read values
// while there is none), read into _unitDimensions and set on the mask after loading.
template <class TMask> class MSaxStlMaskWithUnitsOf : public MSaxStlMaskOf<TMask>
{
public:
    using MSaxStlMaskOf<TMask>::MSaxStlMaskOf;

protected:
    bool _HasUnitDimensions() const override { return true; }
    bool _WriteUnitDimensionsTag(MSAXWriter& writer) const override
    {
        return this->_WriteUnitDimensions(writer, this->_mask != nullptr ? this->_mask->GetUnitDimensions()
                                                                         : this->_unitDimensions);
    }
    bool _HandleTagUnitDimensionsTag(std::string const& tag, MSAXReader& reader) override
    {
        return this->_HandleTagUnitDimensions(tag, reader, this->_unitDimensions);
    }
    void _InitAfterLoadingUnitDimensions() override
    {
        if (this->_mask != nullptr)
            this->_mask->SetUnitDimensions(this->_unitDimensions);
    }
};

// Triangle colours ("ColorMaskTriangle"); as the main mask also "MainTrianglesColorMask" content.
class MSaxStlColorMaskTriangles : public MSaxStlMaskOf<MStlColorMaskTriangles>
{
public:
    MSaxStlColorMaskTriangles();
    explicit MSaxStlColorMaskTriangles(MStlColorMaskTriangles* mask);
    MSaxStlColorMaskTriangles(MStlColorMaskTriangles* mask, bool isMain);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// Point colours ("ColorMaskPoints"), in point-list order.
class MSaxStlColorMaskPoints : public MSaxStlMaskOf<MStlColorMaskPoints>
{
public:
    explicit MSaxStlColorMaskPoints(MStlColorMaskPoints* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// Three corner colours per triangle ("ColorMaskTrianglePoints").
class MSaxStlColorMaskTrianglePoints : public MSaxStlMaskOf<MStlColorMaskTrianglePoints>
{
public:
    explicit MSaxStlColorMaskTrianglePoints(MStlColorMaskTrianglePoints* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// Surface colours ("ColorMaskSurfaces"), in index-to-surface order.
class MSaxStlColorMaskSurfaces : public MSaxStlMaskOf<MStlColorMaskSurfaces>
{
public:
    explicit MSaxStlColorMaskSurfaces(MStlColorMaskSurfaces* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// One float per triangle ("ScalarMaskTriangles"), with unit dimensions.
class MSaxStlScalarMaskTriangles : public MSaxStlMaskWithUnitsOf<MStlScalarMaskTriangles>
{
public:
    explicit MSaxStlScalarMaskTriangles(MStlScalarMaskTriangles* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// One float per point ("ScalarMaskPoints"), with unit dimensions.
class MSaxStlScalarMaskPoints : public MSaxStlMaskWithUnitsOf<MStlScalarMaskPoints>
{
public:
    explicit MSaxStlScalarMaskPoints(MStlScalarMaskPoints* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// Three floats per point ("VectorMaskPoints"), with unit dimensions.
class MSaxStlVectorMaskPoints : public MSaxStlMaskWithUnitsOf<MStlVectorMaskPoints>
{
public:
    explicit MSaxStlVectorMaskPoints(MStlVectorMaskPoints* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// Three floats per triangle ("VectorMaskTriangles", "Dim" 1), with unit dimensions. The dispatcher
// does not create it, so such masks are not persisted.
class MSaxStlVectorMaskTriangles : public MSaxStlMaskWithUnitsOf<MStlVectorMaskTriangles>
{
public:
    explicit MSaxStlVectorMaskTriangles(MStlVectorMaskTriangles* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// The low 32 bits of each point's index ("IndexMaskPoints").
class MSaxStlIndexMaskPoints : public MSaxStlMaskOf<MStlIndexMaskPoints>
{
public:
    explicit MSaxStlIndexMaskPoints(MStlIndexMaskPoints* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// Triangle indices ("IndexMaskTriangles"), in the main feature's triangle order.
class MSaxStlIndexMaskTriangles : public MSaxStlMaskOf<MStlIndexMaskTriangles>
{
public:
    static constexpr char const* SAX_TAG = "IndexMaskTriangles";
    explicit MSaxStlIndexMaskTriangles(MStlIndexMaskTriangles* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};
