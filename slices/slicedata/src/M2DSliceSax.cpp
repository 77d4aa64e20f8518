/*
 * Reads and writes contours, point blocks, vector blocks and z areas as SAX elements. A layer
 * handler reacts to each child element by creating the item and pushing a handler that fills it.
 * Contours and blocks have two handlers each: one works on the object in memory, the other passes
 * values to the component by index, and the layer handler chooses with IsDataValid. Both use the
 * same tags and value order, so data written in one mode can be read in the other. Failures travel
 * back as false.
 */
#include "slices/slicedata/M2DSliceSax.h"

#include "SaxSupport.h"

#include "fileio/sax/MSAXTagWriter.h"

using namespace SliceSax;

namespace
{
bool WriteTypeInfo(MSAXWriter& writer, M2DSliceVectorTypeInfo const& info)
{
    // The tag object lives until the function returns, so the type info is written while the
    // element is open.
    MSAXTagWriter element(writer, "VectorTypeInfo");
    return info.Write(writer);
}

// "Closed", "Outer" and "VectorTypeInfo" of a contour; empty for other tags.
template <class SetClosed, class SetOuter>
std::optional<bool> HandleContourFlags(std::string const& tag, MSAXReader& reader, SetClosed setClosed, SetOuter setOuter,
                                       M2DSliceVectorTypeInfo& info)
{
    // The result has three states: no value means the tag is not one of these, false means its
    // content could not be read, and true means it is handled. The setter is not called when
    // reading fails.
    bool flag = false;
    if (tag == "Closed")
    {
        if (!ReadBool(reader, flag))
            return false;
        setClosed(flag);
        return true;
    }
    if (tag == "Outer")
    {
        if (!ReadBool(reader, flag))
            return false;
        setOuter(flag);
        return true;
    }
    if (tag == "VectorTypeInfo")
    {
        // The type info is its own handler and is passed by address, since it stays part of the
        // item being read.
        reader.PushTagHandler(&info);
        return true;
    }
    return std::nullopt;
}
} // namespace

// ---- contours ----

MSaxM2DSliceContour::MSaxM2DSliceContour(M2DSliceContour* contour, char const* blobName)
    : m_contour(contour), m_blob(blobName != nullptr ? blobName : "")
{
}

// Points are appended while reading, so the contour has to be emptied first or old points would
// remain in front.
void MSaxM2DSliceContour::SetDefaults() { m_contour->MakeEmpty(); }

bool MSaxM2DSliceContour::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The condition asks whether the tag was recognised, not whether reading worked; a failed read
    // also enters the branch and returns false. Values come as x, y pairs, and a last value
    // without partner is dropped: 5 values give 2 points.
    if (auto r = HandleCoordinates(tag, reader, "Points", 2, 2, m_coords, [this](std::vector<std::int64_t> const& v) {
            for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                m_contour->AppendPoint(v[i], v[i + 1]);
        }))
        return *r;
    auto r = HandleContourFlags(
        tag, reader, [this](bool f) { m_contour->SetClosed(f); }, [this](bool f) { m_contour->SetOuter(f); },
        m_contour->GetTypeInfo());
    // A tag that neither helper knows ends up as false.
    return r.value_or(false);
}

bool MSaxM2DSliceContour::Write(MSAXWriter& writer) const
{
    // The points are laid out flat as x0, y0, x1, y1, the order in which HandleTag takes them
    // apart.
    std::vector<std::int64_t> values;
    values.reserve(2 * m_contour->GetNumPoints());
    M2DSliceContourPoint const* p = m_contour->GetFirstPoint();
    // The walk goes by count rather than by a null successor, as the point list need not end in
    // null.
    for (std::uint64_t i = 0; i < m_contour->GetNumPoints(); ++i, p = p->next)
        values.insert(values.end(), {p->x, p->y});
    bool ok = WriteCoordinates(writer, "Points", 2, 2, values, m_blob);
    // After the first failure nothing more of this contour is written.
    ok = ok && WriteBool(writer, "Closed", m_contour->IsClosed());
    ok = ok && WriteBool(writer, "Outer", m_contour->IsOuter());
    return ok && WriteTypeInfo(writer, m_contour->GetTypeInfo());
}

MSaxM2DSliceContourOnDisk::MSaxM2DSliceContourOnDisk(M2DSliceComponentContours* component, std::uint64_t index,
                                                     char const* blobName)
    : m_component(component), m_index(index), m_blob(blobName != nullptr ? blobName : "")
{
}

// Same tags as for the contour in memory, but the points go to the component one by one.
// PushContourPoint takes no index, unlike the flag setters, which is why the layer handler pushes
// the contour right before it creates this handler.
bool MSaxM2DSliceContourOnDisk::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (auto r = HandleCoordinates(tag, reader, "Points", 2, 2, m_coords, [this](std::vector<std::int64_t> const& v) {
            for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                m_component->PushContourPoint(v[i], v[i + 1]);
        }))
        return *r;
    auto r = HandleContourFlags(
        tag, reader, [this](bool f) { m_component->SetIsClosed(m_index, f); },
        [this](bool f) { m_component->SetIsOuter(m_index, f); }, m_component->GetTypeInfo(m_index));
    return r.value_or(false);
}

bool MSaxM2DSliceContourOnDisk::Write(MSAXWriter& writer) const
{
    // The const view selects the const overloads of the component's getters, so writing only reads
    // from it.
    auto const* c = static_cast<M2DSliceComponentContours const*>(m_component);
    std::uint64_t const n = c->GetNumPoints(m_index);
    // The vector gets its full size at once because GetContourPoint writes into the elements by
    // reference: point j goes to 2j and 2j + 1.
    std::vector<std::int64_t> values(2 * n);
    for (std::uint64_t j = 0; j < n; ++j)
        c->GetContourPoint(m_index, j, values[2 * j], values[2 * j + 1]);
    bool ok = WriteCoordinates(writer, "Points", 2, 2, values, m_blob);
    ok = ok && WriteBool(writer, "Closed", c->GetIsClosed(m_index));
    ok = ok && WriteBool(writer, "Outer", c->GetIsOuter(m_index));
    return ok && WriteTypeInfo(writer, c->GetTypeInfo(m_index));
}

MSaxM2DSliceContourLayer::MSaxM2DSliceContourLayer(M2DSliceComponentContours* component, char const* blobName)
    : m_component(component), m_blob(blobName != nullptr ? blobName : "")
{
}

// Empties the layer before reading, since every Contour element adds to what is there, and
// discards values cached from the old contents.
void MSaxM2DSliceContourLayer::SetDefaults()
{
    m_component->GetData().Clear();
    m_component->InvalidateCachedData();
}

bool MSaxM2DSliceContourLayer::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Contour")
        return false;
    // The contents are about to change in either mode, so cached values go first.
    m_component->InvalidateCachedData();
    if (m_component->IsDataValid())
    {
        // The contour joins the layer while still empty; its handler then fills it through the
        // same pointer.
        M2DSliceContour* c = m_component->GetData().CreateNewContour();
        m_component->GetData().AppendContour(c);
        // The new handler is handed to the reader and not kept here.
        reader.PushTagHandlerHelper(new MSaxM2DSliceContour(c, NameOrNull(m_blob)));
    }
    else
    {
        // The index returned for the new contour ties the flags and type info read later to it.
        std::uint64_t const i = m_component->PushContour();
        reader.PushTagHandlerHelper(new MSaxM2DSliceContourOnDisk(m_component, i, NameOrNull(m_blob)));
    }
    return true;
}

bool MSaxM2DSliceContourLayer::Write(MSAXWriter& writer) const
{
    // In both modes the loop condition includes ok, so the first contour that fails ends the
    // output.
    bool ok = true;
    if (m_component->IsDataValid())
    {
        for (M2DSliceContour* c = m_component->GetData().GetFirstContour(); c != nullptr && ok; c = c->GetNextContour())
        {
            MSAXTagWriter element(writer, "Contour");
            // The temporary handler serves only to write this one contour; it is given the layer's
            // blob name.
            ok = MSaxM2DSliceContour(c, NameOrNull(m_blob)).Write(writer);
        }
        return ok;
    }
    // The number of contours is fetched once, before the loop.
    std::uint64_t const n = static_cast<M2DSliceComponentContours const*>(m_component)->GetNumContours();
    for (std::uint64_t i = 0; i < n && ok; ++i)
    {
        MSAXTagWriter element(writer, "Contour");
        ok = MSaxM2DSliceContourOnDisk(m_component, i, NameOrNull(m_blob)).Write(writer);
    }
    return ok;
}

// ---- point blocks ----

MSaxM2DSlicePointBlock::MSaxM2DSlicePointBlock(M2DSlicePointBlock* block, char const* blobName)
    : m_block(block), m_blob(blobName != nullptr ? blobName : "")
{
}

bool MSaxM2DSlicePointBlock::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Unlike contour points, which are appended, the coordinates replace the block's contents: it
    // is resized and each entry overwritten. The integer division drops an odd last value, so 7
    // values give 3 points.
    if (auto r = HandleCoordinates(tag, reader, "Coordinates", 1, 2, m_coords, [this](std::vector<std::int64_t> const& v) {
            m_block->resize(static_cast<unsigned long>(v.size() / 2), M2DSlicePoint());
            for (std::size_t i = 0; i < v.size() / 2; ++i)
            {
                (*m_block)[i].x = v[2 * i];
                (*m_block)[i].y = v[2 * i + 1];
            }
        }))
        return *r;
    if (tag == "VectorTypeInfo")
    {
        // The block's own type info takes over the nested element and is filled in place.
        reader.PushTagHandler(&m_block->GetTypeInfo());
        return true;
    }
    return false;
}

bool MSaxM2DSlicePointBlock::Write(MSAXWriter& writer) const
{
    std::vector<std::int64_t> values;
    // Two values per point are reserved up front.
    values.reserve(2 * m_block->size());
    for (unsigned long i = 0; i < m_block->size(); ++i)
        values.insert(values.end(), {(*m_block)[i].x, (*m_block)[i].y});
    // The type info is written only if the coordinates succeeded.
    return WriteCoordinates(writer, "Coordinates", 1, 2, values, m_blob) && WriteTypeInfo(writer, m_block->GetTypeInfo());
}

MSaxM2DSlicePointBlockOnDisk::MSaxM2DSlicePointBlockOnDisk(M2DSliceComponentPoints* component, std::uint64_t index,
                                                           char const* blobName)
    : m_component(component), m_index(index), m_blob(blobName != nullptr ? blobName : "")
{
}

bool MSaxM2DSlicePointBlockOnDisk::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Points are added one at a time and without a block index, so the block must be the one just
    // pushed. The condition i + 1 < size also holds up for an empty list, where size - 1 would
    // wrap around.
    if (auto r = HandleCoordinates(tag, reader, "Coordinates", 1, 2, m_coords, [this](std::vector<std::int64_t> const& v) {
            for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                m_component->PushPoint(v[i], v[i + 1]);
        }))
        return *r;
    if (tag == "VectorTypeInfo")
    {
        reader.PushTagHandler(&m_component->GetTypeInfo(m_index));
        return true;
    }
    return false;
}

bool MSaxM2DSlicePointBlockOnDisk::Write(MSAXWriter& writer) const
{
    auto const* c = static_cast<M2DSliceComponentPoints const*>(m_component);
    std::uint64_t const n = c->GetNumPoints(m_index);
    // Sized, not just reserved, because GetPoint stores into existing elements.
    std::vector<std::int64_t> values(2 * n);
    for (std::uint64_t j = 0; j < n; ++j)
        c->GetPoint(m_index, j, values[2 * j], values[2 * j + 1]);
    return WriteCoordinates(writer, "Coordinates", 1, 2, values, m_blob) && WriteTypeInfo(writer, c->GetTypeInfo(m_index));
}

MSaxM2DSlicePointLayer::MSaxM2DSlicePointLayer(M2DSliceComponentPoints* component, char const* blobName)
    : m_component(component), m_blob(blobName != nullptr ? blobName : "")
{
}

// Clears old blocks, because reading only ever adds new ones.
void MSaxM2DSlicePointLayer::SetDefaults()
{
    m_component->GetData().Clear();
    m_component->InvalidateCachedData();
}

bool MSaxM2DSlicePointLayer::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "PointBlock")
        return false;
    m_component->InvalidateCachedData();
    // In memory the new block lives in the layer and the handler gets its address; otherwise the
    // handler gets the component and the index of the pushed block.
    if (m_component->IsDataValid())
        reader.PushTagHandlerHelper(new MSaxM2DSlicePointBlock(m_component->GetData().AddNewBlock(), NameOrNull(m_blob)));
    else
        reader.PushTagHandlerHelper(
            new MSaxM2DSlicePointBlockOnDisk(m_component, m_component->PushPointBlock(), NameOrNull(m_blob)));
    return true;
}

bool MSaxM2DSlicePointLayer::Write(MSAXWriter& writer) const
{
    bool ok = true;
    if (m_component->IsDataValid())
    {
        // The data is walked directly when it is in memory; otherwise the blocks are fetched by
        // index below, under the same tag.
        for (M2DSlicePointBlock* b = m_component->GetData().GetFirstBlock(); b != nullptr && ok; b = b->next)
        {
            MSAXTagWriter element(writer, "PointBlock");
            ok = MSaxM2DSlicePointBlock(b, NameOrNull(m_blob)).Write(writer);
        }
        return ok;
    }
    std::uint64_t const n = static_cast<M2DSliceComponentPoints const*>(m_component)->GetNumPointBlocks();
    for (std::uint64_t i = 0; i < n && ok; ++i)
    {
        MSAXTagWriter element(writer, "PointBlock");
        ok = MSaxM2DSlicePointBlockOnDisk(m_component, i, NameOrNull(m_blob)).Write(writer);
    }
    return ok;
}

// ---- vector blocks ----

MSaxM2DSliceVectorBlock::MSaxM2DSliceVectorBlock(M2DSliceVectorBlock* block, char const* blobName)
    : m_block(block), m_blob(blobName != nullptr ? blobName : "")
{
}

bool MSaxM2DSliceVectorBlock::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Each vector takes four values in the order x1, y1, x2, y2. The block is replaced as a whole,
    // and an incomplete vector at the end is dropped: 10 values give 2 vectors.
    if (auto r = HandleCoordinates(tag, reader, "Coordinates", 1, 4, m_coords, [this](std::vector<std::int64_t> const& v) {
            m_block->resize(v.size() / 4);
            for (std::size_t i = 0; i < v.size() / 4; ++i)
                (*m_block)[i] = M2DSliceVector(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
        }))
        return *r;
    if (tag == "VectorTypeInfo")
    {
        reader.PushTagHandler(&m_block->GetTypeInfo());
        return true;
    }
    return false;
}

bool MSaxM2DSliceVectorBlock::Write(MSAXWriter& writer) const
{
    std::vector<std::int64_t> values;
    values.reserve(4 * m_block->size());
    // This order has to match the one in HandleTag, or start and end points would be mixed up on
    // reading.
    for (auto const& v : *m_block)
        values.insert(values.end(), {v.x1, v.y1, v.x2, v.y2});
    return WriteCoordinates(writer, "Coordinates", 1, 4, values, m_blob) && WriteTypeInfo(writer, m_block->GetTypeInfo());
}

MSaxM2DSliceVectorBlockOnDisk::MSaxM2DSliceVectorBlockOnDisk(M2DSliceComponentVectors* component, std::uint64_t index,
                                                             char const* blobName)
    : m_component(component), m_index(index), m_blob(blobName != nullptr ? blobName : "")
{
}

bool MSaxM2DSliceVectorBlockOnDisk::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The condition i + 3 < size admits only complete groups of four, which matches the division
    // in the handler for blocks in memory.
    if (auto r = HandleCoordinates(tag, reader, "Coordinates", 1, 4, m_coords, [this](std::vector<std::int64_t> const& v) {
            for (std::size_t i = 0; i + 3 < v.size(); i += 4)
                m_component->PushVector(v[i], v[i + 1], v[i + 2], v[i + 3]);
        }))
        return *r;
    if (tag == "VectorTypeInfo")
    {
        reader.PushTagHandler(&m_component->GetTypeInfo(m_index));
        return true;
    }
    return false;
}

bool MSaxM2DSliceVectorBlockOnDisk::Write(MSAXWriter& writer) const
{
    auto const* c = static_cast<M2DSliceComponentVectors const*>(m_component);
    std::uint64_t const n = c->GetNumVectors(m_index);
    std::vector<std::int64_t> values(4 * n);
    // Vector j fills the four elements from 4j on, so vector 2 goes to 8 through 11.
    for (std::uint64_t j = 0; j < n; ++j)
        c->GetVector(m_index, j, values[4 * j], values[4 * j + 1], values[4 * j + 2], values[4 * j + 3]);
    return WriteCoordinates(writer, "Coordinates", 1, 4, values, m_blob) && WriteTypeInfo(writer, c->GetTypeInfo(m_index));
}

MSaxM2DSliceVectorLayer::MSaxM2DSliceVectorLayer(M2DSliceComponentVectors* component, char const* blobName)
    : m_component(component), m_blob(blobName != nullptr ? blobName : "")
{
}

// Starts from an empty layer, as the blocks read afterwards are added to it.
void MSaxM2DSliceVectorLayer::SetDefaults()
{
    m_component->GetData().Clear();
    m_component->InvalidateCachedData();
}

bool MSaxM2DSliceVectorLayer::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "VectorBlock")
        return false;
    // Done before the block is added, for both storage modes.
    m_component->InvalidateCachedData();
    if (m_component->IsDataValid())
        reader.PushTagHandlerHelper(new MSaxM2DSliceVectorBlock(m_component->GetData().AddNewBlock(), NameOrNull(m_blob)));
    else
        reader.PushTagHandlerHelper(
            new MSaxM2DSliceVectorBlockOnDisk(m_component, m_component->PushVectorBlock(), NameOrNull(m_blob)));
    return true;
}

bool MSaxM2DSliceVectorLayer::Write(MSAXWriter& writer) const
{
    bool ok = true;
    // Chooses the source of the blocks as HandleTag chooses their destination.
    if (m_component->IsDataValid())
    {
        for (M2DSliceVectorBlock* b = m_component->GetData().GetFirstBlock(); b != nullptr && ok; b = b->next)
        {
            MSAXTagWriter element(writer, "VectorBlock");
            ok = MSaxM2DSliceVectorBlock(b, NameOrNull(m_blob)).Write(writer);
        }
        return ok;
    }
    std::uint64_t const n = static_cast<M2DSliceComponentVectors const*>(m_component)->GetNumVectorBlocks();
    for (std::uint64_t i = 0; i < n && ok; ++i)
    {
        MSAXTagWriter element(writer, "VectorBlock");
        ok = MSaxM2DSliceVectorBlockOnDisk(m_component, i, NameOrNull(m_blob)).Write(writer);
    }
    return ok;
}

// ---- z areas ----

bool MSax2DSliceZAreaTypeInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The number is read directly from the reader, before the text is fetched for the remaining
    // tags.
    if (tag == "Thickness")
        return ReadNumber(reader, m_info->Thickness);
    std::string const t = Text(reader);
    // An unknown word leaves the field as it was and still counts as handled, so it does not make
    // reading fail.
    if (tag == "Type")
    {
        if (t == "Below")
            m_info->Type = 0;
        else if (t == "Symmetric")
            m_info->Type = 1;
        else if (t == "Above")
            m_info->Type = 2;
        return true;
    }
    // The words differ from those of Type but are also numbered from 0: "Middle" gives 1.
    if (tag == "TypeEffective")
    {
        if (t == "Top")
            m_info->TypeEffective = 0;
        else if (t == "Middle")
            m_info->TypeEffective = 1;
        else if (t == "Bottom")
            m_info->TypeEffective = 2;
        return true;
    }
    return false;
}

bool MSax2DSliceZAreaTypeInfo::Write(MSAXWriter& writer) const
{
    // The position in each array is the number HandleTag assigns to the word, so both places have
    // to change together: "Above" is 2 here and there.
    static char const* const types[] = {"Below", "Symmetric", "Above"};
    static char const* const effective[] = {"Top", "Middle", "Bottom"};
    bool ok = WriteNumber(writer, "Thickness", m_info->Thickness);
    // A value outside 0 to 2 has no word and would index past the array, so its element is left
    // out. The write stands before && ok, so it takes place even after an earlier failure, which
    // is still reported.
    if (m_info->Type >= 0 && m_info->Type <= 2)
        ok = writer.WriteValue("Type", std::string(types[m_info->Type])) && ok;
    if (m_info->TypeEffective >= 0 && m_info->TypeEffective <= 2)
        ok = writer.WriteValue("TypeEffective", std::string(effective[m_info->TypeEffective])) && ok;
    return ok;
}

bool MSax2DSliceZArea::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Stores z directly in the field; SetZ is called only once the type info is complete.
    if (tag == "Z")
        return ReadNumber(reader, m_area->z);
    if (tag == "TypeInfo")
    {
        // The area itself serves as the type info that the nested handler fills.
        reader.PushTagHandlerHelper(new MSax2DSliceZAreaTypeInfo(m_area));
        return true;
    }
    return false;
}

// SetZ runs again with the stored z, now that thickness and types have been read. This relies on Z
// coming before TypeInfo, the order that Write produces.
void MSax2DSliceZArea::HandleEndTag(std::string const& tag)
{
    if (tag == "TypeInfo")
        m_area->SetZ(m_area->z);
}

bool MSax2DSliceZArea::Write(MSAXWriter& writer) const
{
    bool ok = WriteNumber(writer, "Z", m_area->z);
    MSAXTagWriter element(writer, "TypeInfo");
    // The type info is written even if Z failed, and the result is true only if both succeeded.
    return MSax2DSliceZAreaTypeInfo(m_area).Write(writer) && ok;
}
