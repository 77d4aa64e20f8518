#pragma once

// The 32-bit colour of the mesh model: red in bits 0 to 7, green 8 to 15, blue 16 to 23, bits 24 to 30
// carried along, bit 31 set when the colour is undefined (no colour).
class MStlColor
{
public:
    // Undefined white, 0x80FFFFFF.
    MStlColor() = default;

    unsigned int GetValue() const { return m_value; }
    void SetValue(unsigned int value) { m_value = value; }

    // Marks the colour undefined / defined; the other bits stay.
    void Reset() { m_value |= 0x80000000u; }
    void Set() { m_value &= 0x7FFFFFFFu; }
    bool IsDefined() const { return (m_value & 0x80000000u) == 0; }

    // All undefined colours are equal; defined colours compare their 32 bits.
    bool operator==(MStlColor const& other) const
    {
        if (!IsDefined())
            return !other.IsDefined();
        return m_value == other.m_value;
    }
    bool operator!=(MStlColor const& other) const { return !(*this == other); }

    // A defined colour of the low 24 bits (bits 24 to 31 cleared).
    void SetRGB(unsigned int rgb) { m_value = rgb & 0xFFFFFFu; }
    unsigned int GetRGB() const { return m_value & 0xFFFFFFu; }

    // A defined colour from hue (fraction of a turn), lightness and saturation (0 to 1).
    void SetHLS(float hue, float lightness, float saturation);
    // SetHLS of three successive rand() values: hue in [0, 1), lightness and saturation in [0.5, 0.75).
    void MakeRandomColor();
    static MStlColor GetRandomColor();

private:
    unsigned int m_value = 0x80FFFFFFu;
};

// The channel function of the HLS model; hue in degrees.
float _RGBValue(float m1, float m2, float hue);

// The 16-bit facet colour of binary STL: 5 bits per channel (red low), bit 15 set when undefined.
unsigned short ConvertTo16BitValue(MStlColor color);
// The colour of a 16-bit facet colour; the low three bits of each channel are 0.
MStlColor ConvertFrom16BitValue(unsigned short value);
