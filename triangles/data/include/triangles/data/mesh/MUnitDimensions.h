#pragma once

// The power of millimetres that a stored quantity carries: 0 unitless (default), 1 length, 2 area,
// 3 volume, negative for quantities per length.
class MUnitDimensions
{
public:
    MUnitDimensions() = default;
    explicit MUnitDimensions(int powerMm) : _power(powerMm) {}

    void Reset() { _power = 0; }
    void SetDimensionsMm(int power) { _power = power; }
    int GetDimensionMm() const { return _power; }
    bool IsUnitless() const { return _power == 0; }
    // The dimensions of a product (powers added) and of a quotient (subtracted).
    void Multiply(MUnitDimensions const& other) { _power += other._power; }
    void Divide(MUnitDimensions const& other) { _power -= other._power; }

    // A value in millimetres to the power, as internal units (the current internal units per millimetre
    // to that power); unitless values are returned unchanged.
    double ConvertToInternalUnits(double value) const;
    // The inverse of ConvertToInternalUnits.
    double ConvertFromInternalUnits(double value) const;

    bool operator==(MUnitDimensions const& other) const { return _power == other._power; }

private:
    int _power = 0;
};
