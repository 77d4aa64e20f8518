/*
 * Moves per-element mask values of a triangle mesh to and from a tagged SAX stream, as a small
 * header plus a binary blob of 32-bit words. The common base handles identifier, label, layout and
 * count, and leaves the blob to the _WriteBlob and _ReadBlob of the concrete kind. Records carry
 * no element numbers: the n-th record belongs to the n-th element of an Order, so writing and
 * reading must walk the elements in the same sequence. On reading, the count has to arrive before
 * the data, because it is compared with the number of elements. Apart from the main triangle
 * colours and the surface colours, values are moved only while the mesh is in standard storage.
 */
#include "triangles/data/persistence/MSaxStlMasks.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <bit>
#include <vector>

namespace
{
// The elements of one kind in the order its masks are stored: for triangles and surfaces the mesh
// persister's index array while it exists, otherwise the mesh's own order.
template <class E> struct Order
{
    // Borrowed from the mesh and not copied, so it must neither disappear nor change while the
    // Order is in use. When it is set it wins over own, even if it is empty.
    MBlockArray<E*> const* array = nullptr;
    // Filled only when array is null. It holds plain pointers, so the elements must stay where
    // they are while the Order lives.
    std::vector<E*> own;

    // Has to choose its source by the same test as operator[], otherwise a loop up to size() could
    // index the wrong container.
    std::uint64_t size() const { return array != nullptr ? array->size() : own.size(); }
    // There is no range check; callers stay below size(). A const Order still gives out mutable
    // elements, which the mask setters need.
    E& operator[](std::uint64_t i) const { return *(array != nullptr ? (*array)[i] : own[i]); }
};

// Points follow the point list: a read keeps it in vertex record order while the file is parsed, and a
// compressed stream inserts its points in sorted order (the writer stores its masks in that order).
Order<MStlPoint> PointOrder(MStlBase& mesh)
{
    Order<MStlPoint> order;
    // Reserving only saves reallocations; the number of entries comes from the walk itself.
    order.own.reserve(mesh.GetPointList().GetNumberOfPoints());
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        order.own.push_back(&*it);
    return order;
}

// The order in which a write stores point masks: the reader's order when the mesh persister knows it
// differs from the point list (compressed stream), else the point list.
Order<MStlPoint> PointWriteOrder(MStlBase& mesh, std::vector<MStlPoint*> const* explicitOrder)
{
    if (explicitOrder == nullptr)
        return PointOrder(mesh);
    Order<MStlPoint> order;
    // Copies the pointers, so the result has the same form as PointOrder and both cases can be
    // returned by value.
    order.own = *explicitOrder;
    return order;
}

// Follows the mesh's own traversal and ignores the index array. The triangle index mask uses this
// sequence directly, the other triangle masks only through TriangleOrder.
Order<MStlTriangle> MeshTriangleOrder(MStlBase& mesh)
{
    Order<MStlTriangle> order;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { order.own.push_back(&node->element); });
    return order;
}

Order<MStlTriangle> TriangleOrder(MStlBase& mesh)
{
    // An array that exists but is empty still decides the order; its size is then 0, and only a
    // count of 0 matches on reading.
    if (MBlockArray<MStlTriangle*> const* array = mesh.GetIndexed().GetTriangleArray())
    {
        Order<MStlTriangle> order;
        order.array = array;
        return order;
    }
    return MeshTriangleOrder(mesh);
}

Order<MStlSurface> SurfaceOrder(MStlBase& mesh)
{
    Order<MStlSurface> order;
    // The pointer itself makes the choice: if it is null, array stays unset and the surfaces are
    // gathered from the main feature into own.
    order.array = mesh.GetIndexed().GetSurfaceArray();
    if (order.array == nullptr)
        mesh.GetMainFeature()->_CollectSurfaces(order.own);
    return order;
}

// One record of `perRecord` words per element; false when the stream failed.
template <class E, class Get>
bool WriteRecords(Order<E> const& order, MSAXStreamBinaryOut& out, std::uint64_t& count, Get get)
{
    MSaxStlIO::Words32Out words(&out);
    for (std::uint64_t i = 0; i < order.size(); ++i)
        get(order[i], words);
    // Flush comes before IsGood so that the answer also covers the last words put.
    words.Flush();
    // Counts elements, not words: 10 triangles with three corner colours put 30 words but give a
    // count of 10. It is set even when the stream failed, so the caller must look at the result as
    // well.
    count = order.size();
    return words.IsGood();
}

// Gives each record of perRecord words to set, together with the next element of the order. The
// count must equal order.size() before the call: the running index is not checked, so a larger
// count would read past the end of the order. Each caller compares the two first.
template <class E, class Set>
void ReadRecords(MSAXStreamBinaryIn& in, Order<E> const& order, std::uint64_t count, int perRecord, Set set)
{
    std::uint64_t i = 0;
    MSaxStlIO::ReadRecords32(
        in, count, perRecord, "mask data",
        [&](std::uint32_t const* v) {
            set(order[i++], v);
            // Neither this callback nor the one for cancelling ever stops the read, so it runs
            // over the full count unless the stream itself fails.
            return true;
        },
        [](std::uint64_t) { return false; });
}

// Takes over the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
// Fractions therefore survive in a 32-bit word.
std::uint32_t FloatWord(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// The inverse of FloatWord: 0x3F800000 gives 1.0f again.
float WordFloat(std::uint32_t word)
{
    return std::bit_cast<float>(word);
}

// A new mask of the kind made by its named construction; a taken identifier is made unique first, so the
// factory always owns what a file creates.
template <class M> M* ConstructMask(MStlBase& mesh, std::string id, std::string const& label)
{
    // Works on the by-value copy of the identifier, so a change made here does not reach the
    // caller's string. The label is passed on as the file gave it.
    mesh.GetMaskFactory()._AdjustToUniqueID(id);
    return M::_Construct(&mesh, id, label);
}

// The same for kinds that are constructed and then registered.
template <class M> M* ConstructAndRegister(MStlBase& mesh, std::string id, std::string const& label)
{
    mesh.GetMaskFactory()._AdjustToUniqueID(id);
    M* mask = new M(&mesh, id, label);
    // For these kinds construction and registration are separate steps. The identifier has to be
    // unique before the constructor sees it, hence the order of the three calls.
    IAmANamedStlMask::_RegisterMask(mask, &mesh);
    return mask;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The common part

MSaxStlNamedMaskBase::MSaxStlNamedMaskBase(IAmANamedStlMask const* mask, int dim, std::string tag,
                                           std::string dataType, std::string dataTag, bool isMain)
    : _dim(dim), _tag(std::move(tag)), _dataType(std::move(dataType)), _dataTag(std::move(dataTag)),
      _isMain(isMain)
{
    // A helper made for reading starts without a mask; both strings then stay empty until the tags
    // "MaskID" and "Label" fill them.
    if (mask != nullptr)
    {
        _maskID = mask->GetMaskID();
        _label = mask->GetLabel();
    }
}

// The label stands in when there is no identifier: an empty identifier with the label "Wear" gives
// "Wear". The result is empty only if both are, and HandleTag uses that to refuse nameless masks.
std::string MSaxStlNamedMaskBase::_GetMaskID() const
{
    return !_maskID.empty() ? _maskID : _label;
}

// Each step is called before the earlier result is combined with it, so a failure does not skip
// the later tags and the end tag still follows its start tag. The answer is true only if all steps
// succeeded.
bool MSaxStlNamedMaskBase::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteValue("MaskID", _maskID);
    ok = writer.WriteValue("Label", _label) && ok;
    ok = writer.WriteStartTag(_dataTag.c_str()) && ok;
    ok = MSaxStlIO::WriteSigned(writer, "Dim", _dim) && ok;
    ok = writer.WriteValue("DataType", _dataType) && ok;
    // Reset because _WriteBlob leaves the count alone when it has nothing to store; "Count" then
    // comes out as 0 instead of the value of an earlier write.
    _count = 0;
    if (_withoutData)
        ok = MSaxStlIO::WriteUnsigned(writer, "Count", 0) && ok;
    else if (ISAXBlobWrite* blob = writer.GetBlob(); blob != nullptr && blob->GetOutputStream() != nullptr)
    {
        // The blob is filled first because the number of records is known only afterwards. "Count"
        // still precedes "Data" in the output, which is the order the reader needs.
        ok = _WriteBlob(*blob->GetOutputStream()) && ok;
        ok = MSaxStlIO::WriteUnsigned(writer, "Count", _count) && ok;
        ok = writer.WriteValue("Data", blob) && ok;
    }
    else
        ok = false;
    ok = writer.WriteEndTag(_dataTag.c_str()) && ok;
    // The units follow the end tag of the data block, so they are its sibling and not part of it.
    if (_HasUnitDimensions())
        ok = _WriteUnitDimensionsTag(writer) && ok;
    return ok;
}

// Needs _stl to be set, otherwise every tag is refused. Identifier, label and count must come
// before "Data", since _ReadBlob names the new mask with the first two and checks the third. A tag
// that no branch knows is accepted only if the kind has units and the units handler takes it.
bool MSaxStlNamedMaskBase::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (_stl == nullptr)
        return false;
    if (tag == "MaskID")
        _maskID = MSaxStlIO::Text(reader);
    else if (tag == "Label")
        _label = MSaxStlIO::Text(reader);
    else if (tag == _dataTag)
        return true;
    else if (auto const layout = MSaxStlIO::CheckLayout(tag, reader, _dataType.c_str(), _dim))
        return *layout;
    else if (tag == "Count")
        MSaxStlIO::ReadCount(reader, _count, "mask \"" + _GetMaskID() + "\"");
    else if (tag == "Data")
    {
        MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "mask data");
        // A mask without identifier and label is not created.
        if (_GetMaskID().empty() && !_isMain)
            return false;
        // The main mask may arrive here without a name, because it is fetched from the mesh by its
        // role and not by its identifier.
        return _ReadBlob(in);
    }
    else
        return _HasUnitDimensions() && _HandleTagUnitDimensionsTag(tag, reader);
    return true;
}

// Stores one signed number, the power of millimetres: an area would have 2, a reciprocal length
// -1.
bool MSaxStlNamedMaskBase::_WriteUnitDimensions(MSAXWriter& writer, MUnitDimensions const& dimensions) const
{
    bool ok = writer.WriteStartTag("UnitDimensions");
    ok = MSaxStlIO::WriteSigned(writer, "Millimeters", dimensions.GetDimensionMm()) && ok;
    return writer.WriteEndTag("UnitDimensions") && ok;
}

bool MSaxStlNamedMaskBase::_HandleTagUnitDimensions(std::string const& tag, MSAXReader& reader,
                                                    MUnitDimensions& dimensions)
{
    // Accepting the enclosing tag lets the reader go on to the value inside it.
    if (tag == "UnitDimensions")
        return true;
    if (tag == "Millimeters")
    {
        std::int64_t power = 0;
        // The limits are tested before the cast to int: -64 and 64 pass, while 65 is refused and
        // leaves the dimensions as they were.
        if (!MSaxStlIO::ReadSigned(reader, power) || power < -64 || power > 64)
            return false;
        dimensions.SetDimensionsMm(static_cast<int>(power));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Triangle colours

MSaxStlColorMaskTriangles::MSaxStlColorMaskTriangles() : MSaxStlColorMaskTriangles(nullptr, false) {}

MSaxStlColorMaskTriangles::MSaxStlColorMaskTriangles(MStlColorMaskTriangles* mask)
    : MSaxStlColorMaskTriangles(mask, false)
{
}

// isMain changes three things: the mask needs no name, reading asks the mesh for its main mask
// instead of constructing one, and the colours are also moved in compact and on-disk storage.
MSaxStlColorMaskTriangles::MSaxStlColorMaskTriangles(MStlColorMaskTriangles* mask, bool isMain)
    : MSaxStlMaskOf(mask, 1, "ColorMaskTriangle", "long", "Colors", isMain)
{
}

bool MSaxStlColorMaskTriangles::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (!MSaxStlIO::IsStandard(*_stl))
    {
        // Compact and on-disk storage hold the main colours only, by triangle index.
        MStlHybrid& storage = _stl->GetHybrid();
        // The test of _isMain comes first, so the storage is not asked to start for another mask.
        // Returning true with a count of 0 makes an empty block, not an error.
        if (!_isMain || !storage.StartGettingTriangleColors())
            return true;
        MSaxStlIO::Words32Out words(&out);
        unsigned long const n = storage.GetNumTriangles();
        for (unsigned long i = 0; i < n; ++i)
        {
            MStlColor color;
            // A triangle without a colour still has to put a word; otherwise all later colours
            // would move down by one triangle.
            if (!storage.GetColor(i, color))
                color = MStlColor();
            words.Put(color.GetValue());
        }
        words.Flush();
        _count = n;
        return words.IsGood();
    }
    if (_mask == nullptr)
        return true;
    return WriteRecords(TriangleOrder(*_stl), out, _count, [&](MStlTriangle& t, MSaxStlIO::Words32Out& w) {
        w.Put(_mask->GetInfo(t).GetValue());
    });
}

bool MSaxStlColorMaskTriangles::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
    {
        // Compact and on-disk storage take the main colours by triangle index; triangles beyond the
        // records get the undefined colour.
        MStlHybrid& storage = _stl->GetHybrid();
        // The colours of a mask that is not the main one are passed over here without making the
        // read fail.
        if (!_isMain || _count == 0)
            return true;
        // Has to precede the SetColor calls below, including those that fill up the rest.
        storage.StartSettingTriangleColors();
        unsigned long const n = storage.GetNumTriangles();
        unsigned long i = 0;
        MSaxStlIO::ReadRecords32(
            in, _count, 1, "mask data",
            [&](std::uint32_t const* v) {
                // Stops at surplus records: with 4 triangles and a count of 6 the fifth record
                // ends the read, so SetColor is not called with index 4.
                if (i >= n)
                    return false;
                MStlColor color;
                color.SetValue(v[0]);
                storage.SetColor(i++, color);
                return true;
            },
            [](std::uint64_t) { return false; });
        // i goes on from where the records ended: with 4 triangles and a count of 2, triangles 2
        // and 3 are filled here.
        for (; i < n; ++i)
            storage.SetColor(i, MStlColor());
        return true;
    }
    Order<MStlTriangle> const order = TriangleOrder(*_stl);
    // A mask that is already set is reused. Creation comes before the count is compared, so after
    // a mismatch the mask exists but has received no colours from the blob.
    if (_mask == nullptr)
        _mask = _isMain ? _stl->GetColorMasks().CreateMainTriangleColorMask()
                        : ConstructMask<MStlColorMaskTriangles>(*_stl, _GetMaskID(), _label);
    // Stricter than the branch above, which tolerates too few or too many records: here each
    // triangle must have exactly one, as ReadRecords relies on it.
    if (_count != order.size())
        return false;
    ReadRecords(in, order, _count, 1, [&](MStlTriangle& t, std::uint32_t const* v) {
        MStlColor color;
        color.SetValue(v[0]);
        _mask->SetInfo(t, color);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Point, corner and surface colours

MSaxStlColorMaskPoints::MSaxStlColorMaskPoints(MStlColorMaskPoints* mask)
    : MSaxStlMaskOf(mask, 1, "ColorMaskPoints", "long", "Colors", false)
{
}

bool MSaxStlColorMaskPoints::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    // Without a mask or outside standard storage the count stays 0, and the write still counts as
    // successful.
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    return WriteRecords(PointWriteOrder(*_stl, _pointOrder), out, _count,
                        [&](MStlPoint& p, MSaxStlIO::Words32Out& w) { w.Put(_mask->GetInfo(p).GetValue()); });
}

bool MSaxStlColorMaskPoints::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    // Always the point list, even if the writer was given _pointOrder: that order is meant to be
    // the one the list has when the file is read.
    Order<MStlPoint> const order = PointOrder(*_stl);
    // Compared before the mask is made, so a mismatch leaves no new mask behind in the mesh.
    if (_count != order.size())
        return false;
    if (_mask == nullptr)
        _mask = ConstructMask<MStlColorMaskPoints>(*_stl, _GetMaskID(), _label);
    ReadRecords(in, order, _count, 1, [&](MStlPoint& p, std::uint32_t const* v) {
        MStlColor color;
        color.SetValue(v[0]);
        _mask->SetInfo(p, color);
    });
    return true;
}

// One record is three words, one per corner. The 3 given here for the header has to agree with the
// 3 words per record in _ReadBlob.
MSaxStlColorMaskTrianglePoints::MSaxStlColorMaskTrianglePoints(MStlColorMaskTrianglePoints* mask)
    : MSaxStlMaskOf(mask, 3, "ColorMaskTrianglePoints", "long", "Colors", false)
{
}

bool MSaxStlColorMaskTrianglePoints::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    return WriteRecords(TriangleOrder(*_stl), out, _count, [&](MStlTriangle& t, MSaxStlIO::Words32Out& w) {
        // The corners go out in array order, and reading assigns them by the same index. Two
        // triangles give six words and a count of 2.
        for (MStlColor const& c : _mask->GetInfo(t).m_colors)
            w.Put(c.GetValue());
    });
}

bool MSaxStlColorMaskTrianglePoints::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    Order<MStlTriangle> const order = TriangleOrder(*_stl);
    if (_count != order.size())
        return false;
    if (_mask == nullptr)
        _mask = ConstructMask<MStlColorMaskTrianglePoints>(*_stl, _GetMaskID(), _label);
    ReadRecords(in, order, _count, 3, [&](MStlTriangle& t, std::uint32_t const* v) {
        // The three corners are collected first because the mask takes them as a single value per
        // triangle.
        MStlColorTrianglePoints corners;
        for (int k = 0; k < 3; ++k)
            corners.m_colors[k].SetValue(v[k]);
        _mask->SetInfo(t, corners);
    });
    return true;
}

MSaxStlColorMaskSurfaces::MSaxStlColorMaskSurfaces(MStlColorMaskSurfaces* mask)
    : MSaxStlMaskOf(mask, 1, "ColorMaskSurfaces", "long", "Colors", false)
{
}

bool MSaxStlColorMaskSurfaces::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr)
        return true;
    return WriteRecords(SurfaceOrder(*_stl), out, _count, [&](MStlSurface& s, MSaxStlIO::Words32Out& w) {
        w.Put(_mask->GetInfo(s).GetValue());
    });
}

// Surfaces keep their colours in every storage state.
bool MSaxStlColorMaskSurfaces::_ReadBlob(MSAXStreamBinaryIn& in)
{
    Order<MStlSurface> const order = SurfaceOrder(*_stl);
    // With three surfaces in the mesh and a count of 2, nothing is read and no mask is created.
    if (_count != order.size())
        return false;
    if (_mask == nullptr)
        _mask = ConstructMask<MStlColorMaskSurfaces>(*_stl, _GetMaskID(), _label);
    ReadRecords(in, order, _count, 1, [&](MStlSurface& s, std::uint32_t const* v) {
        MStlColor color;
        color.SetValue(v[0]);
        _mask->SetInfo(s, color);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Scalars and vectors

MSaxStlScalarMaskTriangles::MSaxStlScalarMaskTriangles(MStlScalarMaskTriangles* mask)
    : MSaxStlMaskWithUnitsOf(mask, 1, "ScalarMaskTriangles", "float", "DataBlock", false)
{
}

bool MSaxStlScalarMaskTriangles::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    return WriteRecords(TriangleOrder(*_stl), out, _count, [&](MStlTriangle& t, MSaxStlIO::Words32Out& w) {
        w.Put(FloatWord(_mask->GetInfo(t)));
    });
}

bool MSaxStlScalarMaskTriangles::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    Order<MStlTriangle> const order = TriangleOrder(*_stl);
    // Created before the count is compared, so a mismatch fails the read with the mask already
    // registered in the mesh.
    if (_mask == nullptr)
        _mask = ConstructAndRegister<MStlScalarMaskTriangles>(*_stl, _GetMaskID(), _label);
    if (_count != order.size())
        return false;
    ReadRecords(in, order, _count, 1,
                [&](MStlTriangle& t, std::uint32_t const* v) { _mask->SetInfo(t, WordFloat(v[0])); });
    return true;
}

MSaxStlScalarMaskPoints::MSaxStlScalarMaskPoints(MStlScalarMaskPoints* mask)
    : MSaxStlMaskWithUnitsOf(mask, 1, "ScalarMaskPoints", "float", "DataBlock", false)
{
}

bool MSaxStlScalarMaskPoints::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    // Uses _pointOrder if it is set. Writing in list order regardless would attach the values to
    // other points once a compressed stream is read back.
    return WriteRecords(PointWriteOrder(*_stl, _pointOrder), out, _count,
                        [&](MStlPoint& p, MSaxStlIO::Words32Out& w) { w.Put(FloatWord(_mask->GetInfo(p))); });
}

bool MSaxStlScalarMaskPoints::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    Order<MStlPoint> const order = PointOrder(*_stl);
    if (_mask == nullptr)
        _mask = ConstructAndRegister<MStlScalarMaskPoints>(*_stl, _GetMaskID(), _label);
    if (_count != order.size())
        return false;
    ReadRecords(in, order, _count, 1,
                [&](MStlPoint& p, std::uint32_t const* v) { _mask->SetInfo(p, WordFloat(v[0])); });
    return true;
}

namespace
{
// Fixes the sequence x, y, z that GetVector expects; one vector takes three words, or 12 bytes.
void PutVector(MSaxStlIO::Words32Out& w, MMPoint3d<float> const& v)
{
    w.Put(FloatWord(v.x));
    w.Put(FloatWord(v.y));
    w.Put(FloatWord(v.z));
}

// Reads three words without a check, so the caller must ask for three words per record.
MMPoint3d<float> GetVector(std::uint32_t const* v)
{
    MMPoint3d<float> p;
    p.x = WordFloat(v[0]);
    p.y = WordFloat(v[1]);
    p.z = WordFloat(v[2]);
    return p;
}
} // namespace

MSaxStlVectorMaskPoints::MSaxStlVectorMaskPoints(MStlVectorMaskPoints* mask)
    : MSaxStlMaskWithUnitsOf(mask, 3, "VectorMaskPoints", "float", "DataBlock", false)
{
}

bool MSaxStlVectorMaskPoints::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    return WriteRecords(PointWriteOrder(*_stl, _pointOrder), out, _count,
                        [&](MStlPoint& p, MSaxStlIO::Words32Out& w) { PutVector(w, _mask->GetInfo(p)); });
}

bool MSaxStlVectorMaskPoints::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    Order<MStlPoint> const order = PointOrder(*_stl);
    if (_mask == nullptr)
        _mask = ConstructMask<MStlVectorMaskPoints>(*_stl, _GetMaskID(), _label);
    if (_count != order.size())
        return false;
    // The record width is three words: 5 points use up 15 words, while the count compared above is
    // 5.
    ReadRecords(in, order, _count, 3,
                [&](MStlPoint& p, std::uint32_t const* v) { _mask->SetInfo(p, GetVector(v)); });
    return true;
}

MSaxStlVectorMaskTriangles::MSaxStlVectorMaskTriangles(MStlVectorMaskTriangles* mask)
    : MSaxStlMaskWithUnitsOf(mask, 1, "VectorMaskTriangles", "float", "DataBlock", false)
{
}

bool MSaxStlVectorMaskTriangles::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    return WriteRecords(TriangleOrder(*_stl), out, _count,
                        [&](MStlTriangle& t, MSaxStlIO::Words32Out& w) { PutVector(w, _mask->GetInfo(t)); });
}

bool MSaxStlVectorMaskTriangles::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    // Works like the point vectors, but follows the triangle index array when there is one.
    Order<MStlTriangle> const order = TriangleOrder(*_stl);
    if (_mask == nullptr)
        _mask = ConstructMask<MStlVectorMaskTriangles>(*_stl, _GetMaskID(), _label);
    if (_count != order.size())
        return false;
    ReadRecords(in, order, _count, 3,
                [&](MStlTriangle& t, std::uint32_t const* v) { _mask->SetInfo(t, GetVector(v)); });
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Indices: the low 32 bits of each index are stored

MSaxStlIndexMaskPoints::MSaxStlIndexMaskPoints(MStlIndexMaskPoints* mask)
    : MSaxStlMaskOf(mask, 1, "IndexMaskPoints", "long", "DataBlock", false)
{
}

bool MSaxStlIndexMaskPoints::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr || !MSaxStlIO::IsStandard(*_stl))
        return true;
    return WriteRecords(PointWriteOrder(*_stl, _pointOrder), out, _count,
                        [&](MStlPoint& p, MSaxStlIO::Words32Out& w) {
                            // The cast keeps the value modulo 2^32: 4294967301 is stored as 5 and
                            // is read back as 5.
                            w.Put(static_cast<std::uint32_t>(_mask->GetInfo(p)));
                        });
}

bool MSaxStlIndexMaskPoints::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    Order<MStlPoint> const order = PointOrder(*_stl);
    if (_mask == nullptr)
        _mask = ConstructAndRegister<MStlIndexMaskPoints>(*_stl, _GetMaskID(), _label);
    if (_count != order.size())
        return false;
    // The word is handed on as an unsigned number; upper bits dropped when writing are not
    // restored.
    ReadRecords(in, order, _count, 1, [&](MStlPoint& p, std::uint32_t const* v) { _mask->SetInfo(p, v[0]); });
    return true;
}

// The type text differs from the "long" of the point indices. It is written to the file and
// compared again on reading, so changing it would affect files already stored.
MSaxStlIndexMaskTriangles::MSaxStlIndexMaskTriangles(MStlIndexMaskTriangles* mask)
    : MSaxStlMaskOf(mask, 1, SAX_TAG, "unsigned long", "DataBlock", false)
{
}

bool MSaxStlIndexMaskTriangles::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    // Without a mask there is nothing the "Count" could describe.
    if (_mask == nullptr)
        return false;
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    Order<MStlTriangle> order;
    // An order given from outside wins and is copied. The fallback is the mesh's own traversal,
    // not the index array that the other triangle masks prefer.
    if (_triangleIterationOrder != nullptr)
        order.own = *_triangleIterationOrder;
    else
        order = MeshTriangleOrder(*_stl);
    return WriteRecords(order, out, _count, [&](MStlTriangle& t, MSaxStlIO::Words32Out& w) {
        w.Put(static_cast<std::uint32_t>(_mask->GetInfo(t)));
    });
}

bool MSaxStlIndexMaskTriangles::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    // Mirrors the writer's fallback. Taking TriangleOrder here would give values to the wrong
    // triangles whenever the two sequences differ.
    Order<MStlTriangle> const order = MeshTriangleOrder(*_stl);
    if (_mask == nullptr)
        _mask = ConstructMask<MStlIndexMaskTriangles>(*_stl, _GetMaskID(), _label);
    if (_count != order.size())
        return false;
    ReadRecords(in, order, _count, 1,
                [&](MStlTriangle& t, std::uint32_t const* v) { _mask->SetInfo(t, v[0]); });
    return true;
}
