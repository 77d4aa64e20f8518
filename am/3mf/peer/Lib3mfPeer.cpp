// A second 3MF implementation for the package tests and the benchmark, built on Debian's lib3mf:
//
//   lib3mf-peer dump FILE        prints unit, objects (type, UUID, vertices, triangles, components) and items
//   lib3mf-peer write FILE       writes a fixed scene of meshes, components, transforms and UUIDs
//   lib3mf-peer time FILE OUT    reads FILE and writes it again to OUT; prints both times and the peak memory
//   lib3mf-peer properties FILE DIR  prints every mesh triangle's property (colour, texture coordinates, base
//                                material) and stores every texture stream in DIR as <id>.png
//   lib3mf-peer slices FILE      prints the objects (type, slice stack, mesh resolution, UUID), the items'
//                                UUIDs and every slice of every slice stack with its polygons' points
//   lib3mf-peer writeslices FILE writes a box whose slice stack holds three slices of a closed square and
//                                a closed triangle

#include <Model/COM/NMR_DLLInterfaces.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NMR;

namespace
{

// Turns a lib3mf result code into an exception, so the commands can run call after call without
// testing each one. Anything other than LIB3MF_OK throws with the name of the failed step. The
// handles already filled are released while the stack unwinds, and main prints the message and
// returns 1.
void Check(LIB3MFRESULT result, char const* what)
{
    if (result != LIB3MF_OK)
        throw std::runtime_error(std::string("lib3mf: ") + what + " failed");
}

/// Releases a lib3mf handle when it goes out of scope.
class Handle
{
public:
    Handle() = default;
    // Two copies would hold the same pointer and release it twice, so a handle can only be passed
    // by reference.
    Handle(Handle const&) = delete;
    Handle& operator=(Handle const&) = delete;
    ~Handle()
    {
        // The pointer is still null when Out was never used or the call that should have filled it
        // left it alone, and then there is nothing to release.
        if (_p != nullptr)
            lib3mf_release(_p);
    }
    // Gives lib3mf the place to store a new pointer. A pointer already held is overwritten without
    // being released, so fill each handle only once. This is why the loops below declare their
    // handles inside the body: every round starts with an empty one and releases it at the end.
    PLib3MFBase** Out() { return &_p; }
    PLib3MFBase* Get() const { return _p; }

private:
    PLib3MFBase* _p = nullptr;
};

// Prints the prefix and twelve numbers on one line. The outer loop runs over the columns while the
// fields are indexed row first. The turned placement in Write, with rows (0 -1 0 100), (1 0 0 50),
// (0 0 1 0), therefore comes out as 0 1 0, -1 0 0, 0 0 1, 100 50 0, each with four decimals.
void PrintTransform(char const* prefix, MODELTRANSFORM const& t)
{
    std::printf("%s", prefix);
    // The 3MF column order: m00 m01 m02 m10 ... with the translation last.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            std::printf(" %.4f", static_cast<double>(t.m_fFields[r][c]));
    std::printf("\n");
}

// The getter is a parameter because objects, components and build items each have their own
// function with this same signature. An element without a UUID gives "-", which keeps the number
// of words on the printed line the same. The buffer has room for the 36 characters of a UUID and
// the terminating zero.
std::string Uuid(LIB3MFRESULT (*get)(PLib3MFBase*, BOOL*, LPSTR), PLib3MFBase* of)
{
    BOOL has = false;
    char buffer[64] = {};
    Check(get(of, &has, buffer), "uuid");
    return has ? buffer : "-";
}

// Fills the caller's handle, which must still be empty, with a new model and loads the file into
// it. The reader is released on return, while the model lives as long as the caller's handle.
void ReadModel(Handle& model, char const* path)
{
    Check(lib3mf_createmodel(model.Out()), "createmodel");
    Handle reader;
    Check(lib3mf_model_queryreader(model.Get(), "3mf", reader.Out()), "queryreader");
    Check(lib3mf_reader_readfromfileutf8(reader.Get(), path), "read");
}

void WriteModel(Handle const& model, char const* path)
{
    Handle writer;
    Check(lib3mf_model_querywriter(model.Get(), "3mf", writer.Out()), "querywriter");
    Check(lib3mf_writer_writetofileutf8(writer.Get(), path), "write");
}

int Dump(char const* path)
{
    // Declared before every other handle of the function. Locals are destroyed in reverse order,
    // so the iterators go first and the model is released last.
    Handle model;
    ReadModel(model, path);
    DWORD unit = 0;
    Check(lib3mf_model_getunit(model.Get(), &unit), "getunit");
    std::printf("unit %u\n", static_cast<unsigned>(unit));
    Handle objects;
    Check(lib3mf_model_getobjects(model.Get(), objects.Out()), "getobjects");
    BOOL more = false;
    // The iterator has to be advanced once before the first getcurrent, so movenext stands both in
    // the loop's start and in its step. A model without objects sets `more` to false at once and
    // the body never runs.
    for (Check(lib3mf_resourceiterator_movenext(objects.Get(), &more), "movenext"); more;
         Check(lib3mf_resourceiterator_movenext(objects.Get(), &more), "movenext"))
    {
        Handle object;
        Check(lib3mf_resourceiterator_getcurrent(objects.Get(), object.Out()), "getcurrent");
        DWORD id = 0, type = 0;
        Check(lib3mf_resource_getresourceid(object.Get(), &id), "getresourceid");
        Check(lib3mf_object_gettype(object.Get(), &type), "gettype");
        std::printf("object %u %u %s\n", static_cast<unsigned>(id), static_cast<unsigned>(type),
                    Uuid(lib3mf_object_getuuidutf8, object.Get()).c_str());
        BOOL isMesh = false;
        Check(lib3mf_object_ismeshobject(object.Get(), &isMesh), "ismeshobject");
        // Objects are handled as one of two kinds. A mesh prints its geometry and ends in
        // `continue`, because the component calls further down are meant for components objects
        // only.
        if (isMesh)
        {
            DWORD vertexCount = 0, triangleCount = 0;
            Check(lib3mf_meshobject_getvertexcount(object.Get(), &vertexCount), "getvertexcount");
            Check(lib3mf_meshobject_gettrianglecount(object.Get(), &triangleCount), "gettrianglecount");
            // The counts fetched just before size these buffers and are passed again as their
            // capacity. An empty mesh skips the fetch, since data() of an empty vector may be
            // null.
            std::vector<MODELMESHVERTEX> vertices(vertexCount);
            std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
            if (vertexCount > 0)
                Check(lib3mf_meshobject_getvertices(object.Get(), vertices.data(), vertexCount, nullptr), "getvertices");
            if (triangleCount > 0)
                Check(lib3mf_meshobject_gettriangleindices(object.Get(), triangles.data(), triangleCount, nullptr),
                      "gettriangleindices");
            std::printf("mesh %u %u\n", static_cast<unsigned>(vertexCount), static_cast<unsigned>(triangleCount));
            for (MODELMESHVERTEX const& v : vertices)
                std::printf("v %.4f %.4f %.4f\n", static_cast<double>(v.m_fPosition[0]),
                            static_cast<double>(v.m_fPosition[1]), static_cast<double>(v.m_fPosition[2]));
            for (MODELMESHTRIANGLE const& t : triangles)
                std::printf("t %u %u %u\n", static_cast<unsigned>(t.m_nIndices[0]), static_cast<unsigned>(t.m_nIndices[1]),
                            static_cast<unsigned>(t.m_nIndices[2]));
            continue;
        }
        DWORD count = 0;
        Check(lib3mf_componentsobject_getcomponentcount(object.Get(), &count), "getcomponentcount");
        for (DWORD i = 0; i < count; ++i)
        {
            Handle component;
            Check(lib3mf_componentsobject_getcomponent(object.Get(), i, component.Out()), "getcomponent");
            DWORD target = 0;
            MODELTRANSFORM transform;
            Check(lib3mf_component_getobjectresourceid(component.Get(), &target), "component id");
            Check(lib3mf_component_gettransform(component.Get(), &transform), "component transform");
            // The text up to the UUID is built first because PrintTransform finishes the line: the
            // word, the target's id, the UUID or "-", then the twelve numbers.
            std::string const line = "component " + std::to_string(target) + " " +
                                     Uuid(lib3mf_component_getuuidutf8, component.Get());
            PrintTransform(line.c_str(), transform);
        }
    }
    Handle items;
    Check(lib3mf_model_getbuilditems(model.Get(), items.Out()), "getbuilditems");
    // `more` still holds false from the object loop. The movenext in the loop's start sets it
    // afresh before it is tested.
    for (Check(lib3mf_builditemiterator_movenext(items.Get(), &more), "movenext"); more;
         Check(lib3mf_builditemiterator_movenext(items.Get(), &more), "movenext"))
    {
        Handle item;
        Check(lib3mf_builditemiterator_getcurrent(items.Get(), item.Out()), "getcurrent");
        DWORD target = 0;
        MODELTRANSFORM transform;
        Check(lib3mf_builditem_getobjectresourceid(item.Get(), &target), "item id");
        Check(lib3mf_builditem_getobjecttransform(item.Get(), &transform), "item transform");
        std::string const line = "item " + std::to_string(target) + " " + Uuid(lib3mf_builditem_getuuidutf8, item.Get());
        PrintTransform(line.c_str(), transform);
    }
    return 0;
}

// Works in two passes: first every texture is stored and listed, then the triangles of every mesh,
// so a "tex" line can name a texture id that has already been printed. The folder must exist,
// because fopen creates files but no directories.
int Properties(char const* path, std::string const& folder)
{
    Handle model;
    ReadModel(model, path);
    Handle textures;
    Check(lib3mf_model_get2dtextures(model.Get(), textures.Out()), "get2dtextures");
    BOOL more = false;
    for (Check(lib3mf_resourceiterator_movenext(textures.Get(), &more), "movenext"); more;
         Check(lib3mf_resourceiterator_movenext(textures.Get(), &more), "movenext"))
    {
        Handle texture;
        Check(lib3mf_resourceiterator_getcurrent(textures.Get(), texture.Out()), "getcurrent");
        DWORD id = 0;
        Check(lib3mf_resource_getresourceid(texture.Get(), &id), "getresourceid");
        char name[1024] = {};
        ULONG needed = 0;
        Check(lib3mf_texture2d_getpathutf8(texture.Get(), name, sizeof name, &needed), "getpath");
        ULONG64 size = 0;
        Check(lib3mf_texture2d_getstreamsize(texture.Get(), &size), "getstreamsize");
        std::vector<BYTE> bytes(size);
        if (size > 0)
            Check(lib3mf_texture2d_writetobuffer(texture.Get(), bytes.data(), size), "writetobuffer");
        // The file is named after the resource id, not after the path inside the package, so that
        // path needs no subfolders here. The bytes are stored as they are; the ending does not
        // depend on what they contain.
        std::string const file = folder + "/" + std::to_string(id) + ".png";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        // The result of fclose counts as well, because stdio buffers the data and a full disk may
        // only show when the rest is flushed. A texture of size 0 passes: fwrite returns 0, which
        // equals bytes.size(), and an empty file remains.
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
            throw std::runtime_error("cannot write " + file);
        std::printf("texture %u %s %llu\n", static_cast<unsigned>(id), name, static_cast<unsigned long long>(size));
    }
    Handle objects;
    // Only mesh objects are visited, so a components object has no line in this output.
    Check(lib3mf_model_getmeshobjects(model.Get(), objects.Out()), "getmeshobjects");
    for (Check(lib3mf_resourceiterator_movenext(objects.Get(), &more), "movenext"); more;
         Check(lib3mf_resourceiterator_movenext(objects.Get(), &more), "movenext"))
    {
        Handle object, handler;
        Check(lib3mf_resourceiterator_getcurrent(objects.Get(), object.Out()), "getcurrent");
        DWORD id = 0, count = 0;
        Check(lib3mf_resource_getresourceid(object.Get(), &id), "getresourceid");
        Check(lib3mf_meshobject_gettrianglecount(object.Get(), &count), "gettrianglecount");
        std::printf("mesh %u %u\n", static_cast<unsigned>(id), static_cast<unsigned>(count));
        // The handler belongs to one mesh. The triangle numbers passed to it and printed start
        // again from 0 for each mesh.
        Check(lib3mf_meshobject_createpropertyhandler(object.Get(), handler.Out()), "createpropertyhandler");
        for (DWORD i = 0; i < count; ++i)
        {
            eModelPropertyType type = MODELPROPERTYTYPE_NONE;
            // Each triangle gives exactly one line. A kind that none of the branches handles is
            // printed as "none" together with its enum number, so it still shows in the output.
            Check(lib3mf_propertyhandler_getpropertytype(handler.Get(), i, &type), "getpropertytype");
            if (type == MODELPROPERTYTYPE_COLOR)
            {
                MODELMESH_TRIANGLECOLOR_SRGB c;
                Check(lib3mf_propertyhandler_getcolor(handler.Get(), i, &c), "getcolor");
                // Only the colour of the first corner is printed, so a triangle with a gradient
                // shows just that one. Red 255, green 128 and blue 0 give "ff8000".
                std::printf("color %u %02x%02x%02x\n", static_cast<unsigned>(i), c.m_Colors[0].m_Red,
                            c.m_Colors[0].m_Green, c.m_Colors[0].m_Blue);
            }
            else if (type == MODELPROPERTYTYPE_TEXCOORD2D)
            {
                MODELMESHTEXTURE2D t;
                Check(lib3mf_propertyhandler_gettexture(handler.Get(), i, &t), "gettexture");
                std::printf("tex %u %u", static_cast<unsigned>(i), static_cast<unsigned>(t.m_nTextureID));
                // One u v pair per corner, which makes six numbers after the texture id.
                for (int k = 0; k < 3; ++k)
                    std::printf(" %.4f %.4f", static_cast<double>(t.m_fU[k]), static_cast<double>(t.m_fV[k]));
                std::printf("\n");
            }
            else if (type == MODELPROPERTYTYPE_BASEMATERIALS)
            {
                DWORD group = 0, index = 0;
                Check(lib3mf_propertyhandler_getbasematerial(handler.Get(), i, &group, &index), "getbasematerial");
                std::printf("base %u %u %u\n", static_cast<unsigned>(i), static_cast<unsigned>(group),
                            static_cast<unsigned>(index));
            }
            else
                std::printf("none %u %d\n", static_cast<unsigned>(i), static_cast<int>(type));
        }
    }
    return 0;
}

// Prints one stack: a head line with its id and slice count, then for each slice its top height
// and counts, followed by a line per polygon. Polygons hold indices into the vertices of their own
// slice, so the vertices are fetched before the polygons are walked.
void PrintSliceStack(Handle const& model, DWORD id)
{
    Handle stack;
    Check(lib3mf_model_getslicestackById(model.Get(), id, stack.Out()), "getslicestackById");
    DWORD count = 0;
    Check(lib3mf_slicestack_getslicecount(stack.Get(), &count), "getslicecount");
    std::printf("stack %u %u\n", static_cast<unsigned>(id), static_cast<unsigned>(count));
    for (DWORD i = 0; i < count; ++i)
    {
        Handle slice;
        Check(lib3mf_slicestack_getslice(stack.Get(), i, slice.Out()), "getslice");
        float top = 0.0f;
        DWORD vertexCount = 0, polygonCount = 0;
        Check(lib3mf_slice_gettopz(slice.Get(), &top), "gettopz");
        Check(lib3mf_slice_getvertexcount(slice.Get(), &vertexCount), "getvertexcount");
        Check(lib3mf_slice_getpolygoncount(slice.Get(), &polygonCount), "getpolygoncount");
        std::printf("slice %.4f %u %u\n", static_cast<double>(top), static_cast<unsigned>(vertexCount),
                    static_cast<unsigned>(polygonCount));
        std::vector<MODELSLICEVERTEX> vertices(vertexCount);
        if (vertexCount > 0)
            Check(lib3mf_slice_getvertices(slice.Get(), vertices.data(), vertexCount), "getvertices");
        for (DWORD p = 0; p < polygonCount; ++p)
        {
            DWORD n = 0;
            Check(lib3mf_slice_getpolygonindexcount(slice.Get(), p, &n), "getpolygonindexcount");
            std::vector<DWORD> indices(n);
            if (n > 0)
                Check(lib3mf_slice_getpolygonindices(slice.Get(), p, indices.data(), n), "getpolygonindices");
            // A closed polygon repeats its first index at the end: the square of WriteSlices, 0 1
            // 2 3 0, has n = 5 and equal ends. The test n > 1 comes first because front() must not
            // be called on an empty vector, and because a single index would always equal itself.
            bool const closed = n > 1 && indices.front() == indices.back();
            std::printf("polygon %u %s", static_cast<unsigned>(n), closed ? "closed" : "open");
            // The repeated end point is printed too, so the closed square gives five points, the
            // last the same as the first.
            for (DWORD k = 0; k < n; ++k)
            {
                // at() throws for an index beyond the slice's vertices, which ends the run with
                // exit code 1 instead of reading outside the vector.
                MODELSLICEVERTEX const& v = vertices.at(indices[k]);
                std::printf(" %.4f %.4f", static_cast<double>(v.m_fPosition[0]), static_cast<double>(v.m_fPosition[1]));
            }
            std::printf("\n");
        }
    }
}

// Prints the objects, then the items, then the slice stacks. The stacks are found through the
// meshes that refer to them, so their ids are gathered in the first loop and printed last.
int Slices(char const* path)
{
    Handle model;
    ReadModel(model, path);
    Handle objects;
    Check(lib3mf_model_getmeshobjects(model.Get(), objects.Out()), "getmeshobjects");
    BOOL more = false;
    std::vector<DWORD> stacks;
    for (Check(lib3mf_resourceiterator_movenext(objects.Get(), &more), "movenext"); more;
         Check(lib3mf_resourceiterator_movenext(objects.Get(), &more), "movenext"))
    {
        Handle object;
        Check(lib3mf_resourceiterator_getcurrent(objects.Get(), object.Out()), "getcurrent");
        DWORD id = 0, type = 0, stack = 0;
        Check(lib3mf_resource_getresourceid(object.Get(), &id), "getresourceid");
        Check(lib3mf_object_gettype(object.Get(), &type), "gettype");
        Check(lib3mf_meshobject_getslicestackid(object.Get(), &stack), "getslicestackid");
        eModelSlicesMeshResolution resolution = MODELSLICESMESHRESOLUTION_FULL;
        Check(lib3mf_meshobject_getslicesmeshresolution(object.Get(), &resolution), "getslicesmeshresolution");
        std::printf("object %u %u %u %s %s\n", static_cast<unsigned>(id), static_cast<unsigned>(type),
                    static_cast<unsigned>(stack), resolution == MODELSLICESMESHRESOLUTION_LOW ? "lowres" : "fullres",
                    Uuid(lib3mf_object_getuuidutf8, object.Get()).c_str());
        // Id 0 stands for a mesh without a slice stack. Ids are added once per mesh, so a stack
        // that two meshes share is printed twice.
        if (stack != 0)
            stacks.push_back(stack);
    }
    Handle items;
    Check(lib3mf_model_getbuilditems(model.Get(), items.Out()), "getbuilditems");
    for (Check(lib3mf_builditemiterator_movenext(items.Get(), &more), "movenext"); more;
         Check(lib3mf_builditemiterator_movenext(items.Get(), &more), "movenext"))
    {
        Handle item;
        Check(lib3mf_builditemiterator_getcurrent(items.Get(), item.Out()), "getcurrent");
        DWORD target = 0;
        Check(lib3mf_builditem_getobjectresourceid(item.Get(), &target), "item id");
        std::printf("item %u %s\n", static_cast<unsigned>(target), Uuid(lib3mf_builditem_getuuidutf8, item.Get()).c_str());
    }
    for (DWORD stack : stacks)
        PrintSliceStack(model, stack);
    return 0;
}

// Takes the rows as one would write the matrix, with the translation as the fourth number of each
// row. The parameter is a reference to an array on purpose: sizeof gives all twelve floats, where
// a plain pointer parameter would give only the size of a pointer.
MODELTRANSFORM Transform(float const (&rows)[3][4])
{
    MODELTRANSFORM t;
    std::memcpy(t.m_fFields, rows, sizeof rows);
    return t;
}

// The scene of the read tests: a box of 10 x 20 x 30 mm, placed turned by 90 degrees about z and moved
// by (100, 50, 0); a components object holding the box moved by (5, 0, 0), placed moved by (0, 0, 10).
int Write(char const* path)
{
    Handle model;
    Check(lib3mf_createmodel(model.Out()), "createmodel");
    Check(lib3mf_model_setunit(model.Get(), MODELUNIT_MILLIMETER), "setunit");
    Handle box;
    Check(lib3mf_model_addmeshobject(model.Get(), box.Out()), "addmeshobject");
    std::vector<MODELMESHVERTEX> vertices;
    // The bits of i choose the corner: bit 0 the far x, bit 1 the far y, bit 2 the far z. Corner 5
    // is binary 101 and becomes (10, 0, 30). The triangle list relies on this numbering.
    for (int i = 0; i < 8; ++i)
        vertices.push_back({{(i & 1) ? 10.0f : 0.0f, (i & 2) ? 20.0f : 0.0f, (i & 4) ? 30.0f : 0.0f}});
    // Two triangles for each of the six faces, wound so that their normals point out of the box.
    // The first, 0 2 1, lies in the bottom face and its normal points down. Swapping two indices
    // would turn a face inside out.
    std::vector<MODELMESHTRIANGLE> triangles = {{{0, 2, 1}}, {{1, 2, 3}}, {{4, 5, 6}}, {{5, 7, 6}},
                                                {{0, 1, 4}}, {{1, 5, 4}}, {{2, 6, 3}}, {{3, 6, 7}},
                                                {{0, 4, 2}}, {{2, 4, 6}}, {{1, 3, 5}}, {{3, 7, 5}}};
    // The counts 8 and 12 are written out and must match the sizes of the two vectors above.
    Check(lib3mf_meshobject_setgeometry(box.Get(), vertices.data(), 8, triangles.data(), 12), "setgeometry");
    // The box, the components object, the component, the two items and the build get fixed UUIDs
    // ending in 01 to 06, so each can be told apart in the output and stays the same from run to
    // run.
    Check(lib3mf_object_setuuidutf8(box.Get(), "6f0c5d1e-2a3b-4c5d-8e9f-0a1b2c3d4e01"), "object uuid");
    Handle group;
    Check(lib3mf_model_addcomponentsobject(model.Get(), group.Out()), "addcomponentsobject");
    Check(lib3mf_object_setuuidutf8(group.Get(), "6f0c5d1e-2a3b-4c5d-8e9f-0a1b2c3d4e02"), "object uuid");
    // This shift combines with the one of the item that places the components object: the box
    // corner (0, 0, 0) goes to (5, 0, 0) and then to (5, 0, 10).
    MODELTRANSFORM moved = Transform({{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}});
    Handle component;
    Check(lib3mf_componentsobject_addcomponent(group.Get(), box.Get(), &moved, component.Out()), "addcomponent");
    Check(lib3mf_component_setuuidutf8(component.Get(), "6f0c5d1e-2a3b-4c5d-8e9f-0a1b2c3d4e03"), "component uuid");
    // The rows give x' = 100 - y and y' = x + 50. The corner (10, 20, 30) goes to (80, 60, 30),
    // and the placed box spans 80 to 100 in x and 50 to 60 in y.
    MODELTRANSFORM turned = Transform({{0, -1, 0, 100}, {1, 0, 0, 50}, {0, 0, 1, 0}});
    MODELTRANSFORM raised = Transform({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 10}});
    Handle first, second;
    Check(lib3mf_model_addbuilditem(model.Get(), box.Get(), &turned, first.Out()), "addbuilditem");
    Check(lib3mf_model_addbuilditem(model.Get(), group.Get(), &raised, second.Out()), "addbuilditem");
    Check(lib3mf_builditem_setuuidutf8(first.Get(), "6f0c5d1e-2a3b-4c5d-8e9f-0a1b2c3d4e04"), "item uuid");
    Check(lib3mf_builditem_setuuidutf8(second.Get(), "6f0c5d1e-2a3b-4c5d-8e9f-0a1b2c3d4e05"), "item uuid");
    Check(lib3mf_model_setbuilduuidutf8(model.Get(), "6f0c5d1e-2a3b-4c5d-8e9f-0a1b2c3d4e06"), "build uuid");
    WriteModel(model, path);
    return 0;
}

int WriteSlices(char const* path)
{
    Handle model;
    Check(lib3mf_createmodel(model.Out()), "createmodel");
    Check(lib3mf_model_setunit(model.Get(), MODELUNIT_MILLIMETER), "setunit");
    Handle stack;
    Check(lib3mf_model_addslicestack(model.Get(), 0.0f, stack.Out()), "addslicestack");
    // Counting from 1 puts the slice tops at 0.2, 0.4 and 0.6, above the stack's bottom at 0. The
    // last one meets the top of the box built below.
    for (int i = 1; i <= 3; ++i)
    {
        Handle slice;
        Check(lib3mf_slicestack_addslice(stack.Get(), 0.2f * static_cast<float>(i), slice.Out()), "addslice");
        // The first four points are the square and the last three the triangle. Each slice gets
        // its own copy of all seven.
        MODELSLICEVERTEX vertices[7] = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}, {{20, 0}}, {{25, 0}}, {{20, 5}}};
        DWORD start = 0, index = 0;
        Check(lib3mf_slice_addvertices(slice.Get(), vertices, 7, &start), "addvertices");
        // `start` is the index lib3mf gave to the first added vertex, so the polygons are written
        // relative to it. Both repeat their first index at the end, which is what makes Slices
        // report them as closed.
        DWORD square[5] = {start, start + 1, start + 2, start + 3, start};
        DWORD triangle[4] = {start + 4, start + 5, start + 6, start + 4};
        Check(lib3mf_slice_addpolygon(slice.Get(), square, 5, &index), "addpolygon");
        Check(lib3mf_slice_addpolygon(slice.Get(), triangle, 4, &index), "addpolygon");
    }
    Handle box;
    Check(lib3mf_model_addmeshobject(model.Get(), box.Out()), "addmeshobject");
    std::vector<MODELMESHVERTEX> vertices;
    // The corners follow the same bit scheme as in Write, so the same triangle list fits. The box
    // of 25 x 10 x 0.6 just encloses the slices: the triangle reaches x = 25 and the square y =
    // 10.
    for (int i = 0; i < 8; ++i)
        vertices.push_back({{(i & 1) ? 25.0f : 0.0f, (i & 2) ? 10.0f : 0.0f, (i & 4) ? 0.6f : 0.0f}});
    std::vector<MODELMESHTRIANGLE> triangles = {{{0, 2, 1}}, {{1, 2, 3}}, {{4, 5, 6}}, {{5, 7, 6}},
                                                {{0, 1, 4}}, {{1, 5, 4}}, {{2, 6, 3}}, {{3, 6, 7}},
                                                {{0, 4, 2}}, {{2, 4, 6}}, {{1, 3, 5}}, {{3, 7, 5}}};
    Check(lib3mf_meshobject_setgeometry(box.Get(), vertices.data(), 8, triangles.data(), 12), "setgeometry");
    // The stack belongs to the model and the mesh only refers to it, so it has to exist before
    // this call.
    Check(lib3mf_meshobject_setslicestack(box.Get(), stack.Get()), "setslicestack");
    Check(lib3mf_meshobject_setslicesmeshresolution(box.Get(), MODELSLICESMESHRESOLUTION_LOW), "meshresolution");
    MODELTRANSFORM identity = Transform({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});
    Handle item;
    Check(lib3mf_model_addbuilditem(model.Get(), box.Get(), &identity, item.Out()), "addbuilditem");
    WriteModel(model, path);
    return 0;
}

// Measures one read and one write of the same model in a single process. Creating the model,
// reader and writer falls inside the timed spans. Releasing the model does not, because its handle
// lives until the function returns.
int Time(char const* path, char const* out)
{
    using Clock = std::chrono::steady_clock;
    Handle model;
    auto const start = Clock::now();
    ReadModel(model, path);
    auto const read = Clock::now();
    WriteModel(model, out);
    auto const written = Clock::now();
    rusage usage{};
    // On Linux ru_maxrss is the largest resident size of the whole process so far, in KiB. It
    // therefore covers reading and writing together and cannot be split between them.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("read_ms %.1f write_ms %.1f peak_kib %ld\n",
                std::chrono::duration<double, std::milli>(read - start).count(),
                std::chrono::duration<double, std::milli>(written - read).count(), usage.ru_maxrss);
    return 0;
}

} // namespace

// The exit code tells the outcome: 0 for success, 1 for a failure inside a command, 2 for wrong
// usage. Lines printed before a failure stay on standard output, so a caller has to look at the
// code and not only at the text.
int main(int argc, char** argv)
{
    try
    {
        // Without arguments the command is an empty text that matches none of the names, and the
        // run ends at the usage line. The same happens to a known command with too few or too many
        // arguments, since each test asks for an exact count.
        std::string const command = argc > 1 ? argv[1] : "";
        if (command == "dump" && argc == 3)
            return Dump(argv[2]);
        if (command == "write" && argc == 3)
            return Write(argv[2]);
        if (command == "time" && argc == 4)
            return Time(argv[2], argv[3]);
        if (command == "slices" && argc == 3)
            return Slices(argv[2]);
        if (command == "writeslices" && argc == 3)
            return WriteSlices(argv[2]);
        if (command == "properties" && argc == 4)
            return Properties(argv[2], argv[3]);
        std::fprintf(stderr, "usage: lib3mf-peer dump FILE | write FILE | time FILE OUT | properties FILE DIR | slices FILE | writeslices FILE\n");
        return 2;
    }
    catch (std::exception const& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
