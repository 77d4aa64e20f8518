/*
 * Checks the vertex and index buffer manager by looking at the GL state it leaves behind. Tests
 * create and fill buffers through the manager, select them, and then query attribute settings,
 * bindings, sizes and usage from the context. The suite runs twice, once with vertex-array objects
 * and once with them disabled, and the expected attribute state is the same in both. Stale ids are
 * used on purpose, to pin down that they are ignored or reported without raising a GL error.
 */
#include "rendering/ogl2/VertexBufferManager.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

using TrevSDK::Rendering::IndexBufferId;
using TrevSDK::Rendering::MappedVertexBuffer;
using TrevSDK::Rendering::VertexBufferId;
using TrevSDK::Rendering::VertexDescription;
using TrevSDK::Rendering::Ogl2::VertexBufferManager;

struct Attribute
{
    GLint enabled, buffer, size, stride, type, normalized;
    std::uintptr_t offset;
};

// Reports the attribute state of whichever vertex array is bound now, so select a buffer with
// SetVertexBuffer first. With a buffer bound, the attribute "pointer" is a byte offset into that
// buffer, hence the cast to an integer.
Attribute Read(GLuint location)
{
    Attribute a{};
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    a.offset = reinterpret_cast<std::uintptr_t>(pointer);
    return a;
}

// Runs with and without vertex-array objects.
class VertexBufferManagerTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        _buffers = std::make_unique<VertexBufferManager>();
        // Vertex arrays are switched off before any buffer exists, so no buffer of the run is made
        // with one.
        if (!GetParam())
            _buffers->DisableVertexArraysForTesting();
        else if (!_buffers->UsesVertexArrays())
            GTEST_SKIP() << "no vertex-array objects";
    }

    // Goes through Map and Unmap rather than only creating the buffer, since Unmap is where the
    // vertex-array object is made. The contents are zeros; the tests that use it look at layout
    // and lifetime, not at vertex data.
    VertexBufferId Filled(std::uint32_t description, unsigned vertices)
    {
        VertexBufferId const id = _buffers->CreateVertexBuffer(vertices, VertexDescription{description}, false);
        MappedVertexBuffer const mapped = _buffers->Map(id);
        EXPECT_NE(mapped.data, nullptr);
        std::memset(mapped.data, 0, vertices * GetStride(VertexDescription{description}));
        _buffers->Unmap(mapped);
        return id;
    }

    // Members are destroyed in reverse order, so the manager, declared second, frees its GL
    // objects while the context still exists.
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
    std::unique_ptr<VertexBufferManager> _buffers;
};

TEST_P(VertexBufferManagerTest, InterleavedLayoutAtFixedLocations)
{
    EXPECT_EQ(_buffers->GetMaximumNumberOfVerticesPerBuffer(), 65532u);
    // Position takes 12 bytes and the packed colour 4, which gives the stride of 16 and the colour
    // offset of 12 expected below.
    VertexBufferId const colored = Filled(0x1000001, 3);
    _buffers->SetVertexBuffer(colored);
    Attribute const position = Read(0), color = Read(3);
    EXPECT_EQ(position.enabled, 1);
    EXPECT_EQ(position.size, 3);
    EXPECT_EQ(position.type, GL_FLOAT);
    EXPECT_EQ(position.stride, 16);
    EXPECT_EQ(position.offset, 0u);
    EXPECT_EQ(color.enabled, 1);
    EXPECT_EQ(color.size, 4);
    EXPECT_EQ(color.type, GL_UNSIGNED_BYTE);
    EXPECT_EQ(color.normalized, 1);
    EXPECT_EQ(color.offset, 12u);
    EXPECT_EQ(color.buffer, position.buffer);

    // Here 12 bytes of position are followed by two sets of 8 bytes, at offsets 12 and 20, for a
    // stride of 28.
    VertexBufferId const textured = Filled(0x00020001, 3);
    _buffers->SetVertexBuffer(textured);
    EXPECT_EQ(Read(2).enabled, 1);
    EXPECT_EQ(Read(2).offset, 12u);
    EXPECT_EQ(Read(6).enabled, 1);
    EXPECT_EQ(Read(6).offset, 20u);
    EXPECT_EQ(Read(6).stride, 28);
    EXPECT_EQ(Read(1).enabled, 0);
    EXPECT_EQ(Read(3).enabled, 0); // the colour of the first buffer is off again

    // Selecting the first buffer again reads it with its own layout.
    _buffers->SetVertexBuffer(colored);
    EXPECT_EQ(Read(3).enabled, 1);
    EXPECT_EQ(Read(2).enabled, 0);
    EXPECT_EQ(Read(0).stride, 16);
}

// The two layouts differ by one colour set, at location 7. Without vertex-array objects the enable
// flags belong to the context and survive a change of buffer, so the manager has to turn the extra
// one off itself.
TEST_P(VertexBufferManagerTest, FewerColourSetsDisableOnlyTheSurplus)
{
    VertexBufferId const two = Filled(0x02000001, 2);
    VertexBufferId const one = Filled(0x01000001, 2);
    _buffers->SetVertexBuffer(two);
    EXPECT_EQ(Read(7).enabled, 1);
    _buffers->SetVertexBuffer(one);
    EXPECT_EQ(Read(7).enabled, 0);
    EXPECT_EQ(Read(3).enabled, 1);
}

TEST_P(VertexBufferManagerTest, MapGivesFreshStorageOfEveryVertex)
{
    VertexBufferId const id = _buffers->CreateVertexBuffer(10, VertexDescription{0x01000101}, true);
    GLint firstVertexArray = -1;
    for (int round = 0; round < 2; ++round)
    {
        MappedVertexBuffer const mapped = _buffers->Map(id);
        ASSERT_NE(mapped.data, nullptr);
        EXPECT_EQ(mapped.id, id);
        // Starting from -1, a query that wrote nothing could not pass for the expected 0.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << "nothing left bound by the mapping";
        _buffers->Unmap(mapped);
        GLint size = 0, usage = 0;
        _buffers->SetVertexBuffer(id);
        // The vertex-array object is made at the first Unmap and kept at the next.
        GLint vertexArray = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        if (round == 0)
            firstVertexArray = vertexArray;
        // In the run without objects both rounds read 0, so this check only has weight in the
        // other run.
        EXPECT_EQ(vertexArray, firstVertexArray);
        // The size and usage queries work on the bound array buffer, so the buffer behind
        // attribute 0 is bound here explicitly.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(Read(0).buffer));
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        EXPECT_EQ(size, 10 * 28);
        EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
    }
    _buffers->DestroyVertexBuffer(id);
    // The id is stale from here on. Map answers with null data and an invalid id, and passing that
    // result to Unmap, or the old id to the other calls, must do nothing.
    MappedVertexBuffer const gone = _buffers->Map(id);
    EXPECT_EQ(gone.data, nullptr);
    EXPECT_FALSE(gone.id.IsValid());
    _buffers->Unmap(gone);
    _buffers->SetVertexBuffer(id);
    _buffers->DestroyVertexBuffer(id);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(VertexBufferManagerTest, IndexBuffersHoldTheirNumbersAndGoWithTheirVertexBuffer)
{
    VertexBufferId const vertices = Filled(0x1, 4);
    std::uint16_t const numbers[] = {0, 1, 2, 0, 2, 3};
    IndexBufferId const indices = _buffers->CreateIndexBuffer(numbers, 6);
    ASSERT_TRUE(indices.IsValid());
    GLint bound = -1;
    // The element-array binding is part of the vertex array's state, so a leftover binding could
    // end up in a vertex array that has nothing to do with this index buffer.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "nothing left bound after the upload";

    ASSERT_TRUE(_buffers->SetIndexedBuffers(vertices, indices));
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    ASSERT_NE(bound, 0);
    std::uint16_t stored[6] = {};
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof stored, stored);
    EXPECT_EQ(std::memcmp(stored, numbers, sizeof stored), 0);
    GLint usage = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GL_STATIC_DRAW);
    EXPECT_EQ(Read(0).enabled, 1);

    // Either buffer gone: nothing is selected for the draw.
    _buffers->DestroyIndexBuffer(indices);
    EXPECT_FALSE(_buffers->SetIndexedBuffers(vertices, indices));
    // A fresh index buffer makes the destroyed vertex buffer the only possible reason for the next
    // refusal.
    IndexBufferId const again = _buffers->CreateIndexBuffer(numbers, 6);
    _buffers->DestroyVertexBuffer(vertices);
    EXPECT_FALSE(_buffers->SetIndexedBuffers(vertices, again));
    _buffers->DestroyIndexBuffer(indices); // a second time: ignored
    _buffers->Clear();
    // The vertex buffer is new, made after Clear, so a refusal can only come from the old index
    // id.
    EXPECT_FALSE(_buffers->SetIndexedBuffers(Filled(0x1, 4), again)) << "Clear frees the index buffers too";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(VertexBufferManagerTest, TheManagersEndReleasesItsBuffers)
{
    // A destroyed buffer takes its vertex-array object with it, the very first one (name 1) too.
    VertexBufferId const first = Filled(0x01000001, 3);
    _buffers->SetVertexBuffer(first);
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(vertexArray != 0, GetParam());
    _buffers->DestroyVertexBuffer(first);
    // Name 0 is the default vertex array, not an object, so there is nothing to ask about in the
    // run without objects.
    if (vertexArray != 0)
        EXPECT_FALSE(glIsVertexArray(static_cast<GLuint>(vertexArray)));

    VertexBufferId const id = Filled(0x01000001, 3);
    _buffers->SetVertexBuffer(id);
    // The buffer the position attribute (location 0) reads, with or without a vertex-array object.
    GLint name = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &name);
    ASSERT_NE(name, 0);
    // Confirms that the name is a live buffer beforehand; otherwise the final check could pass
    // without the manager having freed anything.
    ASSERT_TRUE(glIsBuffer(static_cast<GLuint>(name)));
    // Only the manager goes; the context stays so that GL can still be asked about the name.
    _buffers.reset();
    EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(name)));
}

// Bool() supplies false and true, and the lambda turns them into readable test name suffixes.
INSTANTIATE_TEST_SUITE_P(VertexArrays, VertexBufferManagerTest, ::testing::Bool(),
                         [](auto const& info) { return info.param ? "WithObjects" : "WithoutObjects"; });

} // namespace
