/*
 * Stores a mesh as a stream of codes that replay how a border grows over it triangle by triangle,
 * and rebuilds the mesh from such a stream. Operate takes the direction from the way SetFile found
 * the file open. When writing, DetermineExpandType chooses each step, SaveExpansion writes it, and
 * the border is then expanded or moved on; LoadExpansion reads one code and makes the same move.
 * Both sides have to go through the same contours and current edges, because most codes name
 * points relative to them.
 */
#include "triangles/data/persistence/MStlCompressor.h"

#include "common/filesystem/MFile.h"
#include "common/progress/ProgressReporters.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
bool FitsInt32(long v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}
} // namespace

MStlCompressor::MStlCompressor() = default;

MStlCompressor::~MStlCompressor()
{
    DeleteAllContours();
}

void MStlCompressor::SetStl(MStlBase* mesh)
{
    // The mesh has to be handed to both bases, as each has a setter of its own.
    MStlBaseOperator::SetStl(mesh);
    MStlGrowBorder::SetStl(mesh);
}

void MStlCompressor::SetFile(MFile& file)
{
    _file = &file;
    // A file open both ways is written; reading is chosen only when the file is not open for
    // writing.
    _write = file.IS_OPEN_WRITE();
    _read = !_write && file.IS_OPEN_READ();
}

// Once _failed is set nothing more goes out through here. The end byte is then withheld too, and a
// reader of the stream does not report success.
bool MStlCompressor::_Write(unsigned char const* bytes, unsigned long n)
{
    if (!_failed && _file->WRITE(bytes, n) != n)
        _failed = true;
    return !_failed;
}

bool MStlCompressor::_Read(unsigned char* bytes, unsigned long n)
{
    return _file->READ(bytes, n) == n;
}

// Looks for GetFoundPoint(), not for the argument, and numbers the points through all contours in
// list order. With contours of 5 and 4 points, the second point of the second contour has index 6.
// The result is 0xFFFFFFFF when no contour holds the point.
unsigned long MStlCompressor::INDEX_OF_POINT(MStlGrowBorderPoint*) const
{
    unsigned long index = 0;
    for (MStlGrowBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlGrowBorderPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next, ++index)
            if (p == GetFoundPoint())
                return index;
    }
    return 0xFFFFFFFFul;
}

MStlGrowBorderPoint* MStlCompressor::POINT_WITH_INDEX(unsigned long index,
                                                      MStlGrowBorderContour*& contour) const
{
    return _GetPointWithIndex(index, contour);
}

void MStlCompressor::DetermineExpandType()
{
    // A nonzero status marks a triangle the border has already taken, so the edge gets no
    // expansion and the border only moves on.
    if (FindExpansionTriangleAndPoint() && GetExpansionTriangle()->GetStatus() == 0)
        DetermineExpansionType();
    else
        _expansionType = eExpandNone;
}

bool MStlCompressor::SaveExpansion()
{
    unsigned char type = static_cast<unsigned char>(_expansionType);
    switch (_expansionType)
    {
    case eExpandNone:
    case eExpandNextPoint:
    case eExpandPreviousPoint:
    case eExpandClose:
        return _Write(&type, 1);
    case eExpandSeed: {
        long xyz[9];
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = _expansionTriangle->GetPoint(k);
            xyz[3 * k] = p->GetX();
            xyz[3 * k + 1] = p->GetY();
            xyz[3 * k + 2] = p->GetZ();
        }
        if (!_Write(&type, 1))
            return false;
        // The count is in elements of type long, not bytes: three corners with three coordinates
        // each.
        if (_file->WRITE(xyz, 9) != 9)
            _failed = true;
        return !_failed;
    }
    case eExpandNewPoint: {
        MStlPoint const* h = _currentPoint->data.meshPoint;
        MStlPoint const* x = _expansionPoint;
        // Offsets start from the first point of the current edge, which the reader also has at
        // this step.
        long const d[3] = {x->GetX() - h->GetX(), x->GetY() - h->GetY(), x->GetZ() - h->GetZ()};
        unsigned long largest = 0;
        for (long v : d)
            largest = std::max(largest, static_cast<unsigned long>(std::labs(v)));
        // 0xFFFFFF is the largest magnitude that fits the three bytes an offset may take.
        if (largest > 0xFFFFFFul)
        {
            // Far points go with their absolute coordinates in 32 bits each.
            if (!FitsInt32(x->GetX()) || !FitsInt32(x->GetY()) || !FitsInt32(x->GetZ()))
            {
                _failed = true;
                return false;
            }
            // 0x1A carries kind 2 in its low three bits and 3 in the two width bits above them.
            // Offsets use only 0 to 2 there, so the two forms cannot be confused.
            unsigned char bytes[13] = {0x1A};
            long const c[3] = {x->GetX(), x->GetY(), x->GetZ()};
            for (int a = 0; a < 3; ++a)
                for (int i = 0; i < 4; ++i)
                    bytes[1 + 4 * a + i] =
                        static_cast<unsigned char>(static_cast<std::uint32_t>(c[a]) >> (8 * i));
            return _Write(bytes, 13);
        }
        unsigned long const w = largest < 256ul ? 1 : (largest < 65536ul ? 2 : 3);
        unsigned char bytes[10];
        // The first byte packs the kind, the byte width less one and a sign bit for each axis;
        // magnitudes follow, lowest byte first. For d = (-300, 5, 0) the largest is 300, so w = 2,
        // the code is 2 + 0x80 + 8 = 0x8A, and the bytes 2C 01 05 00 00 00 follow.
        bytes[0] = static_cast<unsigned char>(2 + (d[0] < 0 ? 0x80 : 0) + (d[1] < 0 ? 0x40 : 0) +
                                              (d[2] < 0 ? 0x20 : 0) + 8 * (w - 1));
        unsigned long n = 1;
        for (long v : d)
        {
            unsigned long const magnitude = static_cast<unsigned long>(std::labs(v));
            for (unsigned long i = 0; i < w; ++i)
                bytes[n++] = static_cast<unsigned char>(magnitude >> (8 * i));
        }
        return _Write(bytes, n);
    }
    case eExpandSplit:
    case eExpandMerge: {
        if (!_Write(&type, 1))
            return false;
        unsigned long const index = INDEX_OF_POINT(nullptr);
        if (_file->WRITE(&index, 1) != 1)
            _failed = true;
        return !_failed;
    }
    }
    return false;
}

bool MStlCompressor::_Write(TrevSDK::Common::IncrementalProgressReporter& reporter)
{
    MStlBase* mesh = GetStl();
    InitialisePointStatus(0);
    InitialiseTriangleStatus(0);
    bool const keep = mesh->GetKeepNeighbourInfo();
    // Neighbour information is switched on for the run, and the mesh's own setting is put back
    // after the last triangle.
    if (!keep)
        mesh->SetKeepNeighbourInfo(true);
    _failed = false;
    mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle* seed = &node->element;
        // Triangles taken from an earlier seed are skipped, so a new seed starts only where no
        // border has been.
        if (_failed || seed->GetStatus() != 0)
            return;
        DeleteAllContours();
        _SetExpansion(seed, nullptr, eExpandSeed);
        StartWithTriangle(seed);
        SaveExpansion();
        ++reporter;
        while (!_failed && _currentPoint != nullptr)
        {
            DetermineExpandType();
            // Saved before Expand, because offsets and point indices refer to the border as it
            // stands before the step.
            SaveExpansion();
            if (_expansionType >= eExpandNewPoint)
            {
                Expand();
                ++reporter;
            }
            else
                ShiftCurrentEdge();
        }
    });
    DeleteAllContours();
    if (!keep)
        mesh->SetKeepNeighbourInfo(false);
    unsigned char const end = 0xFF;
    _Write(&end, 1);
    if (!_file->FLUSH())
        _failed = true;
    return !_failed;
}

// Reads one code and applies it. The result is false at the end byte as well as on unusable input;
// _end tells the two apart.
bool MStlCompressor::LoadExpansion()
{
    MStlBase* mesh = GetStl();
    unsigned char type = 0;
    if (!_Read(&type, 1))
        return false;
    if (type == 0xFF)
    {
        _end = true;
        return false;
    }
    unsigned const kind = type & 7u;
    if (kind == eExpandNone)
    {
        // Every kind but a seed acts on a current edge, so a stream that has not opened a border
        // is refused.
        if (_currentPoint == nullptr)
            return false;
        ShiftCurrentEdge();
        return true;
    }
    if (kind == eExpandSeed)
    {
        long xyz[9];
        if (_file->READ(xyz, 9) != 9)
            return false;
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = mesh->AddPoint(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2], false);
        auto* node = mesh->AddTriangle(p[0], p[1], p[2], static_cast<MStlSurface*>(nullptr));
        if (node == nullptr)
            return false;
        StartWithTriangle(&node->element);
        return true;
    }
    if (_currentPoint == nullptr)
        return false;
    MStlGrowBorderPoint* const h = _currentPoint;
    MStlGrowBorderPoint* const n = h->next;
    std::uint64_t const size = _currentContour->GetNumPoints();
    MStlPoint* x = nullptr;
    _foundPoint = nullptr;
    _foundContour = nullptr;
    if (kind == eExpandNewPoint)
    {
        long c[3];
        if (type == 0x1A)
        {
            unsigned char bytes[12];
            if (!_Read(bytes, 12))
                return false;
            for (int a = 0; a < 3; ++a)
            {
                std::uint32_t u = 0;
                for (int i = 0; i < 4; ++i)
                    u |= static_cast<std::uint32_t>(bytes[4 * a + i]) << (8 * i);
                // The conversion through int32 brings negative coordinates back: 0xFFFFFFFE
                // becomes -2.
                c[a] = static_cast<std::int32_t>(u);
            }
        }
        else
        {
            // Undoes the packing of SaveExpansion: 0x8A gives w = 2 and a negative first axis,
            // with six bytes to read.
            unsigned long const w = ((type >> 3) & 3u) + 1;
            unsigned char bytes[9];
            if (!_Read(bytes, 3 * w))
                return false;
            unsigned char const signs[3] = {0x80, 0x40, 0x20};
            for (int a = 0; a < 3; ++a)
            {
                long magnitude = 0;
                for (unsigned long i = 0; i < w; ++i)
                    magnitude |= static_cast<long>(bytes[a * w + i]) << (8 * i);
                c[a] = h->data.meshPoint->Get(a) + ((type & signs[a]) != 0 ? -magnitude : magnitude);
            }
        }
        x = mesh->AddPoint(c[0], c[1], c[2], false);
    }
    else if (kind == eExpandNextPoint || kind == eExpandClose)
    {
        // On a contour of three points the point after the edge is also the one before it, so the
        // step closes the contour. Close is accepted for that size alone, and a next point for any
        // other.
        if ((kind == eExpandClose) != (size == 3))
            return false;
        x = n->next->data.meshPoint;
    }
    else if (kind == eExpandPreviousPoint)
    {
        if (size < 4)
            return false;
        x = h->prev->data.meshPoint;
    }
    else
    {
        unsigned long index = 0;
        if (_file->READ(&index, 1) != 1)
            return false;
        MStlGrowBorderContour* contour = nullptr;
        MStlGrowBorderPoint* found = POINT_WITH_INDEX(index, contour);
        bool const split = kind == eExpandSplit;
        // A split needs a point of the current contour away from the edge; a merge one of another contour.
        if (found == nullptr ||
            (split && (contour != _currentContour || found == h || found == n || found == n->next ||
                       found == h->prev)) ||
            (!split && contour == _currentContour))
            return false;
        x = found->data.meshPoint;
        _foundPoint = found;
        _foundContour = contour;
    }
    // Stops triangles with a repeated corner. On a contour of two points, for example, n->next is
    // h again.
    if (x == nullptr || x == h->data.meshPoint || x == n->data.meshPoint)
        return false;
    // The new triangle takes the shared edge from n to h, against the border's own direction from
    // h to n.
    auto* node = mesh->AddTriangle(n->data.meshPoint, h->data.meshPoint, x, static_cast<MStlSurface*>(nullptr));
    // The found point and contour are kept across _SetExpansion and put back, so Expand works with
    // those chosen above for a split or merge.
    MStlGrowBorderPoint* const found = _foundPoint;
    MStlGrowBorderContour* const foundContour = _foundContour;
    _SetExpansion(node != nullptr ? &node->element : nullptr, x, static_cast<MExpansionType>(kind));
    _foundPoint = found;
    _foundContour = foundContour;
    Expand();
    return true;
}

bool MStlCompressor::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    MStlBase* mesh = GetStl();
    // Having no mesh, no file or no open direction counts as success and leaves everything
    // untouched.
    if (mesh == nullptr || _file == nullptr || (!_write && !_read))
        return true;
    if (_write)
    {
        IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlCompressor.Operate",
                                             mesh->GetMainFeature()->GetNumTriangles(), false);
        return _Write(reporter);
    }
    MStlGrowBorder::SetStl(mesh);
    _end = false;
    while (LoadExpansion())
    {
    }
    DeleteAllContours();
    // True only if the end byte was met; triangles added before a bad code stay in the mesh.
    return _end;
}
