#pragma once

// The vector types that laser job files store by name (border, hatching, fill contour, support, each
// possibly up- or down-facing, blocked, additional or core), and their conversion from and to the type
// infos of slice geometry.

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{

struct InternalVectorType
{
    /// Bits: 1 up-facing, 2 down-facing, 4 plain, 8 support, 16 blocked, 32 border, 64 additional
    /// border, 128 hatching, 256 core, 512 fill contour, 1024 wall support.
    enum eVectorType : std::int32_t
    {
        Support = 8,
        BorderUp = 33,
        BorderDown = 34,
        Border = 36,
        BorderSupport = 40,
        BorderBlockedUp = 49,
        BorderBlockedDown = 50,
        BorderBlocked = 52,
        BorderAdditionalUp = 65,
        BorderAdditionalDown = 66,
        BorderAdditional = 68,
        BorderAdditionalSupport = 72,
        HatchingUp = 129,
        HatchingDown = 130,
        Hatching = 132,
        HatchingSupport = 136,
        BorderCore = 292,
        HatchingCore = 388,
        FillContourUp = 513,
        FillContourDown = 514,
        FillContour = 516,
        FillContourSupport = 520,
        WallSupport = 1024,
        /// The value without a name: the result of every conversion that finds nothing.
        NoType = 32,
    };
};

class InternalVectorTypeConversion
{
public:
    /// One entry of the table from slice types: the slice type, the flags that must be set (and no
    /// other), and whether the core index must be set.
    struct CheckData
    {
        e2DSliceVectorType Type = e2DSliceVectorTypeGeneral;
        std::vector<e2DSliceVectorTypeFlag> Flags;
        bool Core3D = false;
    };
    using ConversionMap = std::multimap<InternalVectorType::eVectorType, CheckData>;

    /// The stored name; empty for a value without one.
    static std::string TypeToString(InternalVectorType::eVectorType type);
    /// The value of the exact (case-sensitive) name; NoType for any other text.
    static InternalVectorType::eVectorType StringToType(std::string const& name);
    /// The smallest value whose entry matches; NoType when none does.
    static InternalVectorType::eVectorType GetTypeFromSliceTypeInfo(M2DSliceVectorTypeInfo const& info);
    static InternalVectorType::eVectorType GetTypeFromSliceTypeInfo(M2DSliceVectorTypeInfo const& info,
                                                                    ConversionMap const& map);
    /// Sets the slice type and turns the value's flags and core index on; other values change nothing.
    static void SetSliceType(M2DSliceVectorTypeInfo& info, InternalVectorType::eVectorType type);
    static ConversionMap _GetConversionMap();
};

} // namespace BuildJob
} // namespace TrevAM
