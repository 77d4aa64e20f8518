#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "rendering/utilities/VertexDescription.h"

#include <array>
#include <utility>

namespace TrevSDK::Rendering
{

// Reading and writing one attribute of one vertex inside an interleaved buffer laid out by a
// description: all positions, then normals, then texture coordinates, then colours, without padding.
// No index is checked against the description's counts; keeping it below them is the caller's duty.

void* GetVertexAt(unsigned int index, void* data, VertexDescription const& description);
void const* GetVertexAt(unsigned int index, void const* data, VertexDescription const& description);

MMPoint3d<float> GetPosition(unsigned char i, void const* vertex, VertexDescription const& description);
void SetPosition(unsigned char i, void* vertex, VertexDescription const& description, MMPoint3d<float> const& p);

MMPoint3d<float> GetNormal(unsigned char i, void const* vertex, VertexDescription const& description);
void SetNormal(unsigned char i, void* vertex, VertexDescription const& description, MMPoint3d<float> const& n);

std::pair<float, float> GetTextureCoordinate(unsigned char i, void const* vertex, VertexDescription const& description);
void SetTextureCoordinate(unsigned char i, void* vertex, VertexDescription const& description,
                          std::pair<float, float> const& uv);

std::array<unsigned char, 4> GetRgba(unsigned char i, void const* vertex, VertexDescription const& description);
void SetRgba(unsigned char i, void* vertex, VertexDescription const& description,
             std::array<unsigned char, 4> const& rgba);

} // namespace TrevSDK::Rendering
