#include "app/scene/TextureResourceLoader.h"

#include <QImage>
#include <QString>

using namespace TrevSDK::Rendering;

namespace
{

/// The pixels of one resource image, converted once to 32-bit ARGB.
class TextureSourceFromResourceQt final : public IPixelRgbaSource2d
{
public:
    explicit TextureSourceFromResourceQt(std::wstring const& path)
        : _image(QImage(QStringLiteral(":/") + QString::fromStdWString(path)).convertToFormat(QImage::Format_ARGB32))
    {
    }

    Size GetSize() const override
    {
        return Size{static_cast<std::uint32_t>(_image.width()), static_cast<std::uint32_t>(_image.height())};
    }

    std::uint64_t ExtractLine(unsigned long row, PixelRGBA* out) override
    {
        if (row >= static_cast<unsigned long>(_image.height()))
            return 0;
        // The renderer stores the first row it is given at texture coordinate v = 1 (as OpenGL keeps the
        // bottom row first): the picture's bottom row comes first, so that v = 0 is its top row.
        int const source = _image.height() - 1 - static_cast<int>(row);
        auto const* line = reinterpret_cast<QRgb const*>(_image.constScanLine(source));
        for (int x = 0; x < _image.width(); ++x)
            out[x] = PixelRGBA{static_cast<unsigned char>(qRed(line[x])), static_cast<unsigned char>(qGreen(line[x])),
                               static_cast<unsigned char>(qBlue(line[x])), static_cast<unsigned char>(qAlpha(line[x]))};
        return static_cast<std::uint64_t>(_image.width());
    }

private:
    QImage _image;
};

class TextureResourceLoaderImpl final : public ITextureResourceLoader
{
public:
    std::shared_ptr<IPixelRgbaSource2d> Load(std::wstring const& path) override
    {
        return std::make_shared<TextureSourceFromResourceQt>(path);
    }
};

} // namespace

std::unique_ptr<ITextureResourceLoader> CreateTextureResourceLoader()
{
    return std::make_unique<TextureResourceLoaderImpl>();
}
