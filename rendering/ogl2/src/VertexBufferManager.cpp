/*
 * Owns vertex and index buffers and sets up the attribute pointers that draw calls read. Vertex
 * data is written between Map and Unmap, and Unmap also records the layout in a vertex-array
 * object where the driver has them. SetVertexBuffer then binds that object, or sets every pointer
 * again when there is none. A manager built from another one creates nothing itself: it looks ids
 * up in its source and takes the path without vertex arrays.
 */
#include "rendering/ogl2/VertexBufferManager.h"

#include "rendering/ogl2/GlHelpers.h"

#include <GL/glew.h>

#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// One kind of attribute: its location offset, its components, type, normalisation and size per set.
struct Kind
{
    unsigned location;
    GLint components;
    GLenum type;
    GLboolean normalized;
    unsigned bytes;
};

// The sets interleave in steps of four locations: texture coordinate set 0 is at location 2 and
// set 1 at location 6. Colors are four normalised bytes, so 255 reaches the shader as 1.0.
constexpr Kind kPositions{0, 3, GL_FLOAT, GL_FALSE, 12};
constexpr Kind kNormals{1, 3, GL_FLOAT, GL_FALSE, 12};
constexpr Kind kTextureCoordinates{2, 2, GL_FLOAT, GL_FALSE, 8};
constexpr Kind kColors{3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4};

// Enables and points the sets of one kind, disables the sets the previous setup had beyond them, and
// returns where the next kind starts.
unsigned EnableKind(Kind const& kind, unsigned count, unsigned previous, int stride, unsigned offset)
{
    for (unsigned set = 0; set < count; ++set)
    {
        GLuint const location = 4 * set + kind.location;
        glEnableVertexAttribArray(location);
        // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset into it,
        // hence the cast from an integer.
        glVertexAttribPointer(location, kind.components, kind.type, kind.normalized, stride,
                              reinterpret_cast<void const*>(static_cast<std::uintptr_t>(offset)));
        offset += kind.bytes;
    }
    // With 1 set now and 3 before, sets 1 and 2 are disabled. Left enabled, they would still read
    // from the earlier buffer at draw time.
    for (unsigned set = count; set < previous; ++set)
        glDisableVertexAttribArray(4 * set + kind.location);
    return offset;
}

} // namespace

VertexBufferManager::VertexBufferManager()
    : _hasArb(glewIsSupported("GL_ARB_vertex_array_object") == GL_TRUE),
      _hasApple(glewIsSupported("GL_APPLE_vertex_array_object") == GL_TRUE)
{
}

// Borrows the source's buffers by pointer, so the source must outlive this manager. Both extension
// flags stay false because vertex-array objects, unlike buffers, are not shared between GL
// contexts. Its own tables stay empty, so destroying or clearing it leaves the source's buffers
// alone.
VertexBufferManager::VertexBufferManager(VertexBufferManager const& source)
    : _source(&source), _hasArb(false), _hasApple(false)
{
}

VertexBufferManager::~VertexBufferManager()
{
    Clear();
}

// Creates the name and the record, but no storage; Map allocates that from the vertex count and
// the stride.
VertexBufferId VertexBufferManager::CreateVertexBuffer(unsigned vertexCount, VertexDescription const& description,
                                                       bool dynamic)
{
    if (_source != nullptr)
        return VertexBufferId();
    VertexBufferData data;
    glGenBuffers(1, &data.buffer);
    data.vertexCount = vertexCount;
    data.description = description;
    data.dynamic = dynamic;
    VertexBufferId const id = _buffers.Insert(data);
    if (!id.IsValid())
        glDeleteBuffers(1, &data.buffer);
    return id;
}

// Gives write access to fresh storage for the whole buffer. Earlier contents are dropped, so the
// caller has to write every vertex again. An empty result stands for a dead id, a borrowing
// manager or a mapping that GL refused.
MappedVertexBuffer VertexBufferManager::Map(VertexBufferId id)
{
    VertexBufferData* data = _source != nullptr ? nullptr : _buffers.Find(id);
    if (data == nullptr)
        return MappedVertexBuffer();
    BindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, data->buffer);
    auto const bytes = static_cast<GLsizeiptr>(data->vertexCount) * GetStride(data->description);
    // Respecifying the storage also lets the driver hand out new memory instead of waiting for
    // draws that still use the old one.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, data->dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    void* memory = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (memory == nullptr)
        return MappedVertexBuffer();
    return MappedVertexBuffer{memory, id};
}

// Ends the mapping and, where vertex arrays exist, records the attribute layout. The vertex-array
// object is created on the first Unmap and reused later, so a buffer must go through Map and Unmap
// once before SetVertexBuffer can bind it.
void VertexBufferManager::Unmap(MappedVertexBuffer const& mapped)
{
    VertexBufferData* data = _source != nullptr ? nullptr : _buffers.Find(mapped.id);
    if (data == nullptr)
        return;
    BindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, data->buffer);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!UsesVertexArrays())
        return;
    if (data->vertexArray == 0)
        data->vertexArray = CreateVertexArray();
    BindVertexArray(data->vertexArray);
    // glVertexAttribPointer stores the buffer bound at the time of the call, so the buffer has to
    // be bound again before the attributes are set.
    glBindBuffer(GL_ARRAY_BUFFER, data->buffer);
    EnableAttributes(*data);
    BindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

VertexBufferManager::VertexBufferData const* VertexBufferManager::FindBuffer(VertexBufferId id) const
{
    return _source != nullptr ? _source->_buffers.Find(id) : _buffers.Find(id);
}

unsigned const* VertexBufferManager::FindIndexBuffer(IndexBufferId id) const
{
    return _source != nullptr ? _source->_indexBuffers.Find(id) : _indexBuffers.Find(id);
}

void VertexBufferManager::SetVertexBuffer(VertexBufferId id)
{
    VertexBufferData const* data = FindBuffer(id);
    if (data == nullptr)
        return;
    if (UsesVertexArrays())
    {
        // The object already holds the pointers and the enabled locations, so nothing else needs
        // setting.
        BindVertexArray(data->vertexArray);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, data->buffer);
    EnableAttributes(*data);
}

void VertexBufferManager::DestroyVertexBuffer(VertexBufferId id)
{
    if (VertexBufferData const* data = _buffers.Find(id))
    {
        // Must precede Remove, as data points into the table.
        DestroyObjects(*data);
        _buffers.Remove(id);
    }
}

IndexBufferId VertexBufferManager::CreateIndexBuffer(std::uint16_t const* indices, unsigned count)
{
    // A borrowing manager looks ids up in its source, so an index buffer stored here could never
    // be found.
    if (_source != nullptr)
        return IndexBufferId();
    unsigned name = 0;
    glGenBuffers(1, &name);
    IndexBufferId const id = _indexBuffers.Insert(name);
    if (!id.IsValid())
    {
        glDeleteBuffers(1, &name);
        return id;
    }
    // The element array binding belongs to the bound vertex-array object: none may be bound here.
    BindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * sizeof(std::uint16_t), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return id;
}

bool VertexBufferManager::SetIndexedBuffers(VertexBufferId vertices, IndexBufferId indices)
{
    unsigned const* name = FindIndexBuffer(indices);
    // Both ids are checked before anything is bound, so a failure leaves the current bindings
    // alone.
    if (name == nullptr || FindBuffer(vertices) == nullptr)
        return false;
    // The vertices go first: binding a vertex-array object also switches the element array
    // binding, which would undo an index buffer bound earlier.
    SetVertexBuffer(vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *name);
    return true;
}

void VertexBufferManager::DestroyIndexBuffer(IndexBufferId id)
{
    if (unsigned const* name = _indexBuffers.Find(id))
    {
        glDeleteBuffers(1, name);
        _indexBuffers.Remove(id);
    }
}

void VertexBufferManager::Clear()
{
    // The GL objects are deleted while the records still carry their names. Running Clear again
    // finds empty tables and does nothing.
    _buffers.ForEachLive([this](VertexBufferData const& data) { DestroyObjects(data); });
    _buffers.Clear();
    _indexBuffers.ForEachLive([](unsigned const& name) { glDeleteBuffers(1, &name); });
    _indexBuffers.Clear();
}

// Sets the pointers for the buffer now bound to GL_ARRAY_BUFFER, passing the running offset from
// kind to kind. One set of each puts positions at 0, normals at 12, texture coordinates at 24 and
// colors at 32.
void VertexBufferManager::EnableAttributes(VertexBufferData const& data)
{
    VertexDescription const d = data.description;
    auto const stride = static_cast<int>(GetStride(d));
    unsigned offset = EnablePositionAttributes(d, stride);
    offset = EnableNormalAttributes(d, stride, offset);
    offset = EnableTextureCoordinateAttributes(d, stride, offset);
    EnableColorAttributes(d, stride, offset);
    // Without vertex arrays the enabled locations are context state, so this layout is remembered
    // for the next call to disable its leftovers. With them, each object keeps its own.
    if (!UsesVertexArrays())
        _enabled = d;
}

unsigned VertexBufferManager::EnablePositionAttributes(VertexDescription description, int stride)
{
    return EnableKind(kPositions, description.GetPositionCount(), _enabled.GetPositionCount(), stride, 0);
}

unsigned VertexBufferManager::EnableNormalAttributes(VertexDescription description, int stride, unsigned offset)
{
    return EnableKind(kNormals, description.GetNormalCount(), _enabled.GetNormalCount(), stride, offset);
}

unsigned VertexBufferManager::EnableTextureCoordinateAttributes(VertexDescription description, int stride,
                                                                unsigned offset)
{
    return EnableKind(kTextureCoordinates, description.GetTextureCoordinateCount(),
                      _enabled.GetTextureCoordinateCount(), stride, offset);
}

unsigned VertexBufferManager::EnableColorAttributes(VertexDescription description, int stride, unsigned offset)
{
    return EnableKind(kColors, description.GetColorCount(), _enabled.GetColorCount(), stride, offset);
}

// Does nothing when neither extension is present, so callers need not check first. ARB wins when
// both exist, and creation and deletion choose in the same order so that an object stays with one
// extension.
void VertexBufferManager::BindVertexArray(unsigned name)
{
    if (_hasArb)
        SetArbVAO(name);
    else if (_hasApple)
        SetAppleVAO(name);
}

unsigned VertexBufferManager::CreateVertexArray()
{
    if (_hasArb)
        return CreateArbVAO();
    if (_hasApple)
        return CreateAppleVAO();
    return 0;
}

void VertexBufferManager::DestroyObjects(VertexBufferData const& data)
{
    glDeleteBuffers(1, &data.buffer);
    if (data.vertexArray != 0)
    {
        if (_hasArb)
            DestroyArbVAO(data.vertexArray);
        else if (_hasApple)
            DestroyAppleVAO(data.vertexArray);
    }
}

} // namespace TrevSDK::Rendering::Ogl2
