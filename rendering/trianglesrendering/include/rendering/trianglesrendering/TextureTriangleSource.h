#pragma once

#include "rendering/trianglesrendering/TriangleSelectors.h"
#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <cstdint>
#include <vector>

namespace TrevSDK::Rendering
{

/// The triangles a texture covers that the selector accepts: the texture's triangle list in standard
/// storage, its index list in compact storage, nothing on disk. The lists are brought up to date when the
/// walk restarts (at construction and at every pass); the mesh and its textures do not change during a
/// pass, and an entry past the current end of a list is never read.
template <class TriangleSelector> class TextureTriangleSource
{
public:
    explicit TextureTriangleSource(MStlTexture const& texture)
        : _texture(&texture), _context(*texture.GetStl())
    {
        Reset();
    }

    void Reset()
    {
        _standardPosition = _standardCount = _compactPosition = _compactCount = 0;
        _triangles = nullptr;
        _indices = nullptr;
        MStlHybrid::MState const state = _context.HybridStl()->GetState();
        if (state == MStlHybrid::Compact)
        {
            _indices = &_texture->GetTriangleIndices();
            _compactCount = _indices->size();
            MoveUntilValidCompactTriangle();
        }
        else if (state == MStlHybrid::Standard)
        {
            _triangles = &_texture->GetTriangles();
            _standardCount = _triangles->size();
            MoveUntilValidTriangle();
        }
    }

    MStlTriangle const* GetCurrentTriangle() const
    {
        return HasStandardEntry() ? (*_triangles)[_standardPosition] : nullptr;
    }
    void MoveToNextTriangle()
    {
        ++_standardPosition;
        MoveUntilValidTriangle();
    }
    void MoveUntilValidTriangle()
    {
        while (HasStandardEntry() && !_selector.IsSelected(*(*_triangles)[_standardPosition]))
            ++_standardPosition;
    }

    bool HasCompactTriangle() const
    {
        return _compactPosition < _compactCount && _compactPosition < _indices->size();
    }
    unsigned long GetCurrentCompactIndex() const { return (*_indices)[_compactPosition]; }
    void MoveToNextCompactTriangle()
    {
        ++_compactPosition;
        MoveUntilValidCompactTriangle();
    }
    void MoveUntilValidCompactTriangle()
    {
        if constexpr (!TriangleSelector::kSelectsCompact)
            _compactPosition = _compactCount;
    }

    VertexCalculationContext const& GetContext() const { return _context; }
    MStlBase const& GetStl() const { return *_context.Stl(); }
    /// Three vertices per entry of the list of the mesh's current storage; 0 on disk.
    std::uint64_t GetVertexCountUpperBound() const
    {
        switch (_context.HybridStl()->GetState())
        {
        case MStlHybrid::Standard:
            return 3ull * _texture->GetTriangles().size();
        case MStlHybrid::Compact:
            return 3ull * _texture->GetTriangleIndices().size();
        default:
            return 0;
        }
    }

private:
    bool HasStandardEntry() const
    {
        return _standardPosition < _standardCount && _standardPosition < _triangles->size();
    }

    MStlTexture const* _texture;
    std::vector<MStlTriangle const*> const* _triangles = nullptr;
    std::vector<unsigned long> const* _indices = nullptr;
    VertexCalculationContext _context;
    TriangleSelector _selector;
    std::uint64_t _standardPosition = 0;
    std::uint64_t _standardCount = 0;
    std::uint64_t _compactPosition = 0;
    std::uint64_t _compactCount = 0;
};

/// The texture's coordinates of each corner, unchanged, or (0, 0), (1, 0), (0, 1) when the texture has
/// none for the triangle. While the texture presents its stored coordinates as they are, a pass reads the
/// stored entries through the factory's slots in place; otherwise every triangle asks the texture.
class StlTriangleTextureCoordinate
{
public:
    explicit StlTriangleTextureCoordinate(MStlTexture const& texture) : _texture(&texture) {}

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        if (_slots != nullptr)
        {
            WriteStored(vertices, triangle.GetMaskIndex());
            return;
        }
        MStlTextureCoordinates c;
        Write(vertices, _texture->GetCoordinates(&triangle, c, true), c);
    }
    template <class V> void Calculate(V* vertices, unsigned long index, VertexCalculationContext const&)
    {
        if (_slots != nullptr)
        {
            WriteStored(vertices, index);
            return;
        }
        MStlTextureCoordinates c;
        Write(vertices, _texture->GetCoordinates(index, c, true), c);
    }
    /// Takes the factory's slots for this pass when the stored coordinates are the presented ones.
    void Prepare()
    {
        _slots = nullptr;
        MStlTextureFactory const* factory = _texture->GetFactory();
        if (factory != nullptr && _texture->GetNumTriangles() != 0 && _texture->PresentsStoredCoordinates())
            _slots = &factory->GetCoordinatesMask();
    }
    void CleanUp() { _slots = nullptr; }

private:
    template <class V> void WriteStored(V* vertices, unsigned long index) const
    {
        MStlTextureCoordinatesEx const* e = index < _slots->GetSize() ? _slots->GetInfo(index) : nullptr;
        while (e != nullptr && e->texture != _texture)
            e = e->next;
        if (e != nullptr)
            Write(vertices, true, *e);
        else
            Write(vertices, false, MStlTextureCoordinates());
    }
    template <class V> void Write(V* vertices, bool found, MStlTextureCoordinates const& c) const
    {
        for (int k = 0; k < 3; ++k)
        {
            vertices[k].u = found ? c.u[k] : _defaults[2 * k];
            vertices[k].v = found ? c.v[k] : _defaults[2 * k + 1];
        }
    }

    float _defaults[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    MStlTexture const* _texture;
    MStlTextureFactory::MMaskCoordinates const* _slots = nullptr;
};

} // namespace TrevSDK::Rendering
