#pragma once

struct Vector3;

/// The camera of the 3D scene as the view's mouse and wheel input moves it.
/// The scene owns it and guards the camera with its own lock.
class ICameraInteraction
{
public:
    enum EInteractionMode
    {
        None = 0,
        Rotating = 3,
        Panning = 4,
    };

    virtual ~ICameraInteraction() = default;
    /// Zooms about the screen point: by 0.9 for a positive delta, 1.1 otherwise.
    virtual void Zoom(float x, float y, float delta) = 0;
    /// With `start` enters panning at the point; without it, while panning, pans by the movement since the start.
    virtual void Pan(bool start, float x, float y) = 0;
    /// With `start` enters rotating at the point; without it, while rotating, rotates by the movement since the last point.
    virtual void Rotate(bool start, float x, float y) = 0;
    /// The view's size in pixels; a width or height that is not above 0 leaves the camera as it was.
    virtual void SetViewportSize(float width, float height) = 0;
    /// The point the view turns about (world millimetres).
    virtual void SetRotationCenter(Vector3 const& centre) = 0;
    /// 0 none, 3 rotating, 4 panning.
    virtual int GetState() const = 0;
    /// Back to mode 0.
    virtual void EndInteraction() = 0;
};
