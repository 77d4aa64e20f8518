#pragma once

class MStlBase;

namespace TrevSDK::Triangles::Data::Conversions
{
// Replaces the mesh's content by a triangle soup: `vertices` holds vertex_count triples x, y, z in
// millimetres, `indices` triangle_count triples of vertex positions in the triangles' orientation. Equal
// vertices stay separate points. Returns false, leaving the mesh unchanged, when an index is not below
// vertex_count or an array is null while its count is not 0; true otherwise.
bool ConstructStl(MStlBase& mesh, unsigned long const& vertex_count, double const* vertices,
                  unsigned long const& triangle_count, unsigned long const* indices);
} // namespace TrevSDK::Triangles::Data::Conversions
