#pragma once

#include "am/sliceio/GCodeProfile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class M2DSliceVectorBlock;

// The machine program of an InssTek metal deposition machine: G-code-like text with CR LF line ends. Every
// continuous chain of vectors is one path between the machine's start and end M-code sequences, every
// travel lifts to a jump height, and a slice container may start with a rotation of the C and A axes.
// Internal units become millimetres by a fixed division by 10000. A writer only (no file-type code).
//
// A write that falls short fails the file (GetLastError says so); a vector block without vectors is
// skipped.
class M2DSliceIO_insstek : public I2DSliceIO_gcode
{
public:
    // The settings of one slice container.
    struct AdditionalSliceInfo
    {
        enum EZCompensation : std::int32_t
        {
            Absolute = 0,
            Relative = 1
        };

        // Angles 0, relative compensation, jump value 0, rotation written.
        AdditionalSliceInfo() = default;
        AdditionalSliceInfo(double c, double a, bool rotation, std::int64_t z, EZCompensation compensation)
            : angleC(c), angleA(a), zCompensation(compensation), zValue(z), writeRotation(rotation)
        {
        }

        std::int32_t reserved = 0;             // always 0, not read
        double angleC = 0;                     // C-axis value written at the container start
        double angleA = 0;                     // A-axis value written at the container start
        EZCompensation zCompensation = Relative; // Relative: above the layer; any other: absolute height
        std::int64_t zValue = 0;               // jump height value, internal units
        bool writeRotation = true;             // write the two axis lines at the container start
    };

    M2DSliceIO_insstek();
    ~M2DSliceIO_insstek() override;

    // Stores the settings of a container, replacing earlier ones.
    void AddAdditionalSliceInfo(unsigned long index, AdditionalSliceInfo const& info);

    // The layer height reached (mm); Unset before the first layer with vectors.
    static constexpr float Unset = 3.4028235e38f;
    float GetCurrentZ() const { return m_currentZ; }
    std::uint64_t GetLayerCounter() const { return m_layerCounter; }

protected:
    bool _OpenFile(std::string const& name, MOpenMode mode) override;
    bool _CloseFile() override;
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteHeaderPerSliceContainer(unsigned long index) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) override;
    bool _ReadHeader(ITarget2DSlices* target) override;
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) override;
    bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) override;
    bool _ReadFooter(ITarget2DSlices* target) override;

    // --- Lines; each returns whether its text was written completely ---
    bool _WriteZValue(float z);
    bool _CalculateAndWriteZValue(float z);
    bool _WriteMoveTo(float x, float y);
    bool _WriteJumpLine(float x, float y);
    bool _WriteJumpTo(float x, float y);
    bool _MoveToStartPoint(float x, float y);
    bool _WritePreContour();
    bool _WritePostContour();
    bool _WriteLayerNumber(unsigned long n);
    bool _WriteMoveTo(float x, float y, float e);
    // The jump height for a layer height (mm).
    float _GetZvalueForJump(float z) const;
    static float _ConvertUnits(std::int64_t v) { return float(double(v) / 10000.0); }
    // Every block of the list as paths between start and end sequences, with jumps between them.
    bool _WriteAllVectorBlocks(std::vector<M2DSliceVectorBlock const*> const& blocks);
    // Blocks without the start and end sequences: a jump to the first start, a move to each end and a jump
    // wherever two vectors do not touch.
    bool _WriteContour(M2DSliceVectorBlock const& block);
    bool _WriteContours(std::vector<M2DSliceVectorBlock const*> const& blocks);
    bool _WriteHatches(std::vector<M2DSliceVectorBlock const*> const& blocks);
    // Length (mm) from the last point, or between two points.
    float _GetJumpLength(float x, float y) const;
    static float _GetJumpLength(float x1, float y1, float x2, float y2);
    static bool _CheckLastCoordinate(float x1, float y1, float x2, float y2) { return x1 == x2 && y1 == y2; }
    void _UpdateLastCoords(float x, float y)
    {
        m_lastX = x;
        m_lastY = y;
    }

private:
    // Writes text; a short write fails the file.
    bool _Write(std::string const& text);
    bool _Line(char const* format, ...) __attribute__((format(printf, 2, 3)));

    std::uint64_t m_containerIndex = 0;
    std::uint64_t m_layerCounter = 0;
    float m_currentZ = Unset;
    float m_lastX = 0, m_lastY = 0;
    std::unordered_map<std::uint64_t, AdditionalSliceInfo> m_additionalInfo;
};
