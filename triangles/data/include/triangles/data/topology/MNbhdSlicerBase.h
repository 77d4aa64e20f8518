#pragma once

#include <cstdint>

class ISurfaceEquation3d;

// The settings of a neighbourhood slicer: the base class keeps them for a slicer built on it; nothing in
// this library slices with them. Each setter stores its argument and does nothing else.
class MNbhdSlicerBase
{
public:
    // Whether the slicer may change its walking direction.
    enum DirChangePermission : std::uint32_t
    {
        DirChangeForbidden = 0,
        DirChangeAllowed = 1
    };
    // Accepts or refuses a slice step (supplied by the user of the slicer; not owned).
    class IValidator
    {
    public:
        virtual ~IValidator() = default;
    };
    // Orders candidate steps (supplied by the user of the slicer; not owned).
    class IComparator
    {
    public:
        virtual ~IComparator() = default;
    };

    MNbhdSlicerBase() = default;
    virtual ~MNbhdSlicerBase() = default;

    void SetCheckTolerance(double tolerance) { _checkTolerance = tolerance; }
    // The surface to slice along (not owned; null slices along planes).
    void SetSurfaceSliceMode(ISurfaceEquation3d const* surface) { _surface = surface; }
    void SetCheckForInterval(bool check) { _checkForInterval = check; }
    void SetAllowDirectionChange(DirChangePermission permission) { _dirChange = permission; }
    void SetValidator(IValidator* validator) { _validator = validator; }
    void SetComparator(IComparator* comparator) { _comparator = comparator; }

    double GetCheckTolerance() const { return _checkTolerance; }
    ISurfaceEquation3d const* GetSurfaceSliceMode() const { return _surface; }
    bool GetCheckForInterval() const { return _checkForInterval; }
    DirChangePermission GetAllowDirectionChange() const { return _dirChange; }
    IValidator* GetValidator() const { return _validator; }
    IComparator* GetComparator() const { return _comparator; }

private:
    double _checkTolerance = 0.0;
    ISurfaceEquation3d const* _surface = nullptr;
    bool _checkForInterval = false;
    DirChangePermission _dirChange = DirChangeForbidden;
    IValidator* _validator = nullptr;
    IComparator* _comparator = nullptr;
};
