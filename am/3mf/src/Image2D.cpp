#include "am/3mf/Materials.h"

#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace Format_3MF
{
namespace
{

// An image larger than this many pixels is refused (a 8192 x 8192 texture fits).
constexpr std::uint64_t PixelLimit = std::uint64_t(1) << 26;
// Deflate cannot expand data by more than about 1032 to 1; the slack covers headers and interlacing.
constexpr std::uint64_t DeflateRatio = 1032;
constexpr std::uint64_t DeflateSlack = 1 << 16;

struct LodeBuffer
{
    ~LodeBuffer() { std::free(data); }
    unsigned char* data = nullptr;
};

std::vector<unsigned char> ReadAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("3mf texture part \"" + path + "\" could not be opened");
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Why the PNG cannot become an image, or empty when it can be decoded within the limits.
std::string CheckPng(std::vector<unsigned char> const& bytes, unsigned& width, unsigned& height)
{
    LodePNGState state;
    lodepng_state_init(&state);
    unsigned const error = lodepng_inspect(&width, &height, &state, bytes.data(), bytes.size());
    std::string problem;
    if (error != 0)
        problem = lodepng_error_text(error);
    else
    {
        std::uint64_t const pixels = std::uint64_t(width) * height;
        std::uint64_t const rowBytes = (std::uint64_t(width) * lodepng_get_bpp(&state.info_png.color) + 7) / 8 + 1;
        std::uint64_t const raw = rowBytes * height;
        if (pixels == 0 || pixels > PixelLimit)
            problem = "its size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
        else if (raw > bytes.size() * DeflateRatio + DeflateSlack)
            problem = "its size " + std::to_string(width) + " x " + std::to_string(height) +
                      " does not fit the part's " + std::to_string(bytes.size()) + " bytes";
    }
    lodepng_state_cleanup(&state);
    return problem;
}

} // namespace

void Image2D::Create(std::uint64_t w, std::uint64_t h)
{
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    pixels.resize(w * h, 0);
}

void Image2D::MakePlaceholder()
{
    Create(2, 2);
    SetPixel(0, 0, 0);
    SetPixel(1, 1, 0);
    SetPixel(1, 0, 0xFFFFFFFFu);
    SetPixel(0, 1, 0xFFFFFFFFu);
}

void Image2D::_OnRead(std::string const& path, PackageReadContext* ctx)
{
    std::vector<unsigned char> const bytes = ReadAll(path);
    if (bytes.empty())
    {
        MakePlaceholder();
        return;
    }
    // The material extension allows JPEG textures too; this reader decodes PNG only.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    {
        if (ctx != nullptr)
            ctx->Warn("3mf texture \"" + GetName() +
                      "\" is a JPEG image: JPEG textures are not supported, a placeholder is used");
        MakePlaceholder();
        return;
    }
    unsigned w = 0, h = 0;
    std::string problem = CheckPng(bytes, w, h);
    LodeBuffer rgba;
    if (problem.empty())
        if (unsigned const error = lodepng_decode32(&rgba.data, &w, &h, bytes.data(), bytes.size()); error != 0)
            problem = lodepng_error_text(error);
    if (!problem.empty())
    {
        // Older writers stored empty or foreign pictures; the texture still reads, with a placeholder.
        if (ctx != nullptr)
            ctx->warnings.push_back({"3mf texture \"" + GetName() + "\" is no readable PNG (" + problem + ")"});
        MakePlaceholder();
        return;
    }
    width = 0;
    height = 0;
    pixels.clear();
    Create(w, h);
    unsigned char const* p = rgba.data;
    for (std::uint64_t i = 0; i < pixels.size(); ++i, p += 4)
        pixels[i] = std::uint64_t(p[0]) | (std::uint64_t(p[1]) << 8) | (std::uint64_t(p[2]) << 16) |
                    (std::uint64_t(p[3]) << 24);
}

bool Image2D::_OnWrite(std::string const& path, PackageWriteContext*)
{
    std::vector<unsigned char> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int k = 0; k < 4; ++k)
            rgba[4 * i + k] = static_cast<unsigned char>(pixels[i] >> (8 * k));
    LodeBuffer png;
    std::size_t size = 0;
    // An empty picture is stored as an empty part, which reads back as the placeholder.
    if (width != 0 && height != 0 &&
        lodepng_encode32(&png.data, &size, rgba.data(), static_cast<unsigned>(width), static_cast<unsigned>(height)) != 0)
        return false;
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = size == 0 || std::fwrite(png.data, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace Format_3MF
