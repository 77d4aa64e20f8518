#include "MeshStlBaseHandlers.h"

#include "MarkupPieces.h"

#include "am/3mf/ModelFile.h"
#include "am/3mf/ModelFileStlBase.h"
#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Format_3MF
{
namespace
{

// The triangles and points are gone through in batches of this many: the table slots of a whole
// batch are prefetched before any of them is used, so their cache misses overlap.
constexpr std::size_t PrefetchBatch = 64;

// Every triangle of the mesh's main feature, surface after surface.
void CollectTriangles(MStlBase const& mesh, std::vector<MStlTriangle const*>& triangles)
{
    triangles.clear();
    triangles.reserve(mesh.GetNumTriangles());
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface const* surface : surfaces)
        for (auto const* element = surface->GetBeginTriangleConst(); element != nullptr; element = element->next)
            triangles.push_back(&element->element);
}

// The elements of a long vertex or triangle list are laid out in pieces of this many on worker threads.
constexpr std::size_t MarkupPiece = 16384;
// The bytes of a vertex or a triangle without properties, about: a piece's markup is reserved with it.
constexpr std::size_t TypicalMarkup = 64;

// Calls `visit` for triangles `begin` to `end` (not included) of `triangles`, batch after batch.
template <class Visit>
void ForEachTriangle(std::vector<MStlTriangle const*> const& triangles, PointNumbering const& numbering,
                     Visit&& visit, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    std::size_t const n = std::min(end, triangles.size());
    for (std::size_t from = begin; from < n; from += PrefetchBatch)
    {
        std::size_t const to = std::min(n, from + PrefetchBatch);
        for (std::size_t i = from; i < to; ++i)
            for (int k = 0; k < 3; ++k)
                numbering.Prefetch(triangles[i]->GetPoint(k));
        for (std::size_t i = from; i < to; ++i)
            visit(*triangles[i]);
    }
}

// The number of a point that the vertices were numbered with.
std::int32_t Number(PointNumbering& numbering, MStlPoint const* point)
{
    std::int32_t const* const number = numbering.Find(point);
    if (number == nullptr || *number == PointNumbering::kUnnumbered)
        throw Exception("3mf mesh: a triangle corner is not among the mesh's points");
    return *number;
}

// Appends `text` at `out`; answers its end.
char* Put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Appends the decimal digits of `value` at `out`, as std::to_string writes them; answers their end.
char* PutNumber(char* out, std::int32_t value)
{
    return std::to_chars(out, out + 16, value).ptr;
}

// Appends the markup of the vertices of `points` from `from` to `to` to `out`: the bytes that the
// element and attribute calls write for them.
void LayOutVertices(std::vector<MStlPoint const*> const& points, double perMm, tUnits const& units,
                    std::size_t from, std::size_t to, std::string& out)
{
    constexpr std::size_t Markup = 40; // '<vertex x="" y="" z=""></vertex>' and a little more
    std::size_t at = out.size();
    out.reserve(at + (to - from) * TypicalMarkup + Markup + 3 * FormatValueMMRoom);
    for (std::size_t i = from; i < to; ++i)
    {
        out.resize(at + Markup + 3 * FormatValueMMRoom);
        MStlPoint const& point = *points[i];
        char* end = out.data() + at;
        end = Put(end, "<vertex x=\"");
        end = FormatValueMM(end, point.GetX() / perMm, units);
        end = Put(end, "\" y=\"");
        end = FormatValueMM(end, point.GetY() / perMm, units);
        end = Put(end, "\" z=\"");
        end = FormatValueMM(end, point.GetZ() / perMm, units);
        end = Put(end, "\"></vertex>");
        at = static_cast<std::size_t>(end - out.data());
    }
    out.resize(at);
}

} // namespace

MeshStlBaseWrite::MeshStlBaseWrite(MeshStlBase const* mesh, PackageWriteContext* ctx)
    : XMLWriteHandler(ctx), _mesh(mesh)
{
}

MeshStlBaseWrite::~MeshStlBaseWrite() = default;

MFile* MeshStlBaseWrite::_BinaryFile() const
{
    if (_ctx == nullptr || !_ctx->unofficial.binaryMesh)
        return nullptr;
    ModelFileBinary* const binary = _mesh->GetModelFile()->GetBinaryFile();
    return binary != nullptr ? &binary->GetDataFile() : nullptr;
}

bool MeshStlBaseWrite::Write(MSAXWriter& writer) const
{
    bool const vertices = _WriteVertices(writer);
    return _WriteTriangles(writer) && vertices;
}

bool MeshStlBaseWrite::_WriteVertices(MSAXWriter& writer) const
{
    MSAXTagWriter tag(writer, "vertices");
    MStlBase const* const mesh = _mesh->GetMesh();
    if (mesh == nullptr)
        return true;
    // Only points that triangles use are written; they are numbered in the mesh's point order.
    _numbering.Reset(mesh->GetNumTriangles() / 2 + 16); // a closed mesh has about half as many points
    CollectTriangles(*mesh, _triangles);
    ForEachTriangle(_triangles, _numbering, [&](MStlTriangle const& triangle) {
        for (int k = 0; k < 3; ++k)
            _numbering.Add(triangle.GetPoint(k));
    });
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    tUnits const& units = _mesh->GetModelFile()->units;
    MFile* const binary = _BinaryFile();
    bool ok = true;
    if (binary != nullptr)
    {
        ok = writer.WriteAttribute("binpos", std::to_string(binary->TELL())) && ok;
        ok = writer.WriteAttribute("bincount", std::to_string(_numbering.Size())) && ok;
    }
    // A long list is laid out on worker threads once its points are numbered.
    unsigned const threads = binary != nullptr ? 1 : MarkupThreads(writer, _numbering.Size(), MarkupPiece);
    std::vector<MStlPoint const*> points;
    if (threads > 1)
        points.reserve(_numbering.Size());
    std::int32_t next = 0;
    std::size_t inBatch = 0, used = 0;
    for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
    {
        // The points go in batches too; a point's slot was prefetched with its batch.
        if (used == inBatch)
        {
            inBatch = used = 0;
            for (auto ahead = it; ahead != mesh->EndPoint() && inBatch < PrefetchBatch; ++ahead, ++inBatch)
                _numbering.Prefetch(&*ahead);
        }
        ++used;
        std::int32_t* const number = _numbering.Find(&*it);
        if (number == nullptr)
            continue;
        *number = next++;
        if (binary != nullptr)
        {
            float const xyz[3] = {static_cast<float>(it->GetX() / perMm / units.factor),
                                  static_cast<float>(it->GetY() / perMm / units.factor),
                                  static_cast<float>(it->GetZ() / perMm / units.factor)};
            ok = binary->WRITE(xyz, 3) == 3 && ok;
            continue;
        }
        if (threads > 1)
        {
            points.push_back(&*it);
            continue;
        }
        MSAXTagWriter vertex(writer, "vertex");
        ok = writer.WriteAttribute("x", FormatValueMM(it->GetX() / perMm, units)) && ok;
        ok = writer.WriteAttribute("y", FormatValueMM(it->GetY() / perMm, units)) && ok;
        ok = writer.WriteAttribute("z", FormatValueMM(it->GetZ() / perMm, units)) && ok;
    }
    if (threads > 1)
        ok = WriteMarkupInPieces(writer, points.size(), MarkupPiece, threads,
                                 [&](std::size_t from, std::size_t to, std::string& out) {
                                     LayOutVertices(points, perMm, units, from, to, out);
                                 }) &&
             ok;
    return ok;
}

void MeshStlBaseWrite::_LayOutTriangles(std::size_t from, std::size_t to, std::string& out) const
{
    // '<triangle v1="" v2="" v3=""></triangle>', ' pid="" p1="" p2="" p3=""', seven numbers and more
    constexpr std::size_t Room = 192;
    std::size_t at = out.size();
    out.reserve(at + (to - from) * TypicalMarkup + Room);
    ForEachTriangle(
        _triangles, _numbering,
        [&](MStlTriangle const& triangle) {
            out.resize(at + Room);
            char* end = out.data() + at;
            end = Put(end, "<triangle v1=\"");
            end = PutNumber(end, Number(_numbering, triangle.GetPoint(0)));
            end = Put(end, "\" v2=\"");
            end = PutNumber(end, Number(_numbering, triangle.GetPoint(1)));
            end = Put(end, "\" v3=\"");
            end = PutNumber(end, Number(_numbering, triangle.GetPoint(2)));
            if (auto const* properties = _mesh->GetTriangleProperties(&triangle))
            {
                MeshStlBase::TriangleProperty const& first = properties->front();
                end = Put(end, "\" pid=\"");
                end = PutNumber(end, first.group != nullptr ? first.group->GetID() : -1);
                end = Put(end, "\" p1=\"");
                end = PutNumber(end, first.p1);
                end = Put(end, "\" p2=\"");
                end = PutNumber(end, first.p2);
                end = Put(end, "\" p3=\"");
                end = PutNumber(end, first.p3);
            }
            end = Put(end, "\"></triangle>");
            at = static_cast<std::size_t>(end - out.data());
        },
        from, to);
    out.resize(at);
}

bool MeshStlBaseWrite::_WriteTriangles(MSAXWriter& writer) const
{
    MSAXTagWriter tag(writer, "triangles");
    MStlBase const* const mesh = _mesh->GetMesh();
    if (mesh == nullptr)
        return true;
    MFile* const binary = _BinaryFile();
    bool ok = true;
    if (binary != nullptr)
    {
        ok = writer.WriteAttribute("binpos", std::to_string(binary->TELL())) && ok;
        ok = writer.WriteAttribute("bincount", std::to_string(_triangles.size())) && ok;
        ForEachTriangle(_triangles, _numbering, [&](MStlTriangle const& triangle) {
            long long corners[3];
            for (int k = 0; k < 3; ++k)
                corners[k] = Number(_numbering, triangle.GetPoint(k));
            ok = binary->WRITE(corners, 3) == 3 && ok;
        });
        std::vector<MStlTriangle const*>().swap(_triangles);
        return ok;
    }
    if (unsigned const threads = MarkupThreads(writer, _triangles.size(), MarkupPiece); threads > 1)
    {
        ok = WriteMarkupInPieces(
            writer, _triangles.size(), MarkupPiece, threads,
            [&](std::size_t from, std::size_t to, std::string& out) { _LayOutTriangles(from, to, out); });
        std::vector<MStlTriangle const*>().swap(_triangles);
        return ok;
    }
    ForEachTriangle(_triangles, _numbering, [&](MStlTriangle const& triangle) {
        MSAXTagWriter element(writer, "triangle");
        static char const* const names[3] = {"v1", "v2", "v3"};
        for (int k = 0; k < 3; ++k)
            ok = writer.WriteAttribute(names[k], std::to_string(Number(_numbering, triangle.GetPoint(k)))) && ok;
        if (auto const* properties = _mesh->GetTriangleProperties(&triangle))
        {
            MeshStlBase::TriangleProperty const& first = properties->front();
            ok = writer.WriteAttribute("pid", FormatID(first.group != nullptr ? first.group->GetID() : -1)) && ok;
            ok = writer.WriteAttribute("p1", std::to_string(first.p1)) && ok;
            ok = writer.WriteAttribute("p2", std::to_string(first.p2)) && ok;
            ok = writer.WriteAttribute("p3", std::to_string(first.p3)) && ok;
        }
    });
    std::vector<MStlTriangle const*>().swap(_triangles);
    return ok;
}

} // namespace Format_3MF
