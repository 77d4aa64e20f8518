#pragma once

namespace TrevSDK::Rendering
{

/// A rectangle of a render target, either absolute (pixels) or normalised (fractions of the target's
/// width and height); left and bottom are measured from the target's lower-left corner.
class ViewPort
{
public:
    /// The normalised view port covering the whole target.
    ViewPort() = default;
    /// An absolute view port in pixels.
    static ViewPort CreateAbsoluteViewPort(double left, double bottom, double width, double height)
    {
        return ViewPort(true, left, bottom, width, height);
    }
    /// A normalised view port in fractions of the target.
    static ViewPort CreateNormalizedViewPort(double left, double bottom, double width, double height)
    {
        return ViewPort(false, left, bottom, width, height);
    }

    bool IsAbsolute() const { return _absolute; }
    double GetLeft() const { return _left; }
    double GetBottom() const { return _bottom; }
    double GetWidth() const { return _width; }
    double GetHeight() const { return _height; }

    /// Same kind and the same four values.
    friend bool operator==(ViewPort const&, ViewPort const&) = default;

private:
    ViewPort(bool absolute, double left, double bottom, double width, double height)
        : _absolute(absolute), _left(left), _bottom(bottom), _width(width), _height(height)
    {
    }

    bool _absolute = false;
    double _left = 0.0;
    double _bottom = 0.0;
    double _width = 1.0;
    double _height = 1.0;
};

} // namespace TrevSDK::Rendering
