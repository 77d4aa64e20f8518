#pragma once

namespace TrevSDK::Rendering
{

/// A rectangle of a render target, either absolute (pixels) or normalised (fractions of the target's
/// width and height); left and bottom are measured from the target's lower-left corner.
/// A normalised view port keeps its four values negated (so a 0 is kept as -0.0), which makes its stored
/// width negative; an absolute one keeps a width of at least one pixel.
class ViewPort
{
public:
    /// The normalised view port (0, 0, 1, 1) covering the whole target.
    ViewPort() = default;
    /// An absolute view port in pixels; left and bottom are at least 0, width and height at least 1.
    static ViewPort CreateAbsoluteViewPort(double left, double bottom, double width, double height);
    /// A normalised view port in fractions of the target, clamped so that it stays inside the target.
    static ViewPort CreateNormalizedViewPort(double left, double bottom, double width, double height);

    bool IsAbsolute() const { return _width > 0.0; }
    bool IsNormalized() const { return _width < 0.0; }
    /// The magnitudes: pixels for an absolute view port, fractions for a normalised one.
    double GetLeft() const;
    double GetBottom() const;
    double GetWidth() const;
    double GetHeight() const;

private:
    ViewPort(double left, double bottom, double width, double height)
        : _left(left), _bottom(bottom), _width(width), _height(height)
    {
    }

    double _left = -0.0;
    double _bottom = -0.0;
    double _width = -1.0;
    double _height = -1.0;
};

/// Equal magnitudes and the same kind.
bool operator==(ViewPort const& a, ViewPort const& b);
bool operator!=(ViewPort const& a, ViewPort const& b);
/// A view port that is not absolute comes before an absolute one; otherwise left, bottom, width, height.
bool operator<(ViewPort const& a, ViewPort const& b);

} // namespace TrevSDK::Rendering
