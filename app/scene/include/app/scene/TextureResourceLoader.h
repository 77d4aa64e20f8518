#pragma once

#include "rendering/utilities/VertexSource.h"

#include <memory>
#include <string>

/// Turns an image compiled into the program as a Qt resource into pixels for the renderer.
class ITextureResourceLoader
{
public:
    virtual ~ITextureResourceLoader() = default;
    /// The pixels of the resource ":/" + `path`, bottom row first, so that texture coordinate v = 0 is the
    /// picture's top row; a source of size 0 x 0 when the image is missing or cannot be read.
    virtual std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> Load(std::wstring const& path) = 0;
};

std::unique_ptr<ITextureResourceLoader> CreateTextureResourceLoader();
