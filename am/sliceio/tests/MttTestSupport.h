#pragma once

#include "LayerFormatTestSupport.h"
#include "SectionBytes.h"
#include "SliceIOTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceio/M2DSectionedLayerFile.h"

#include <string>
#include <vector>

// Sources and byte helpers of the MTT layer-file tests.
namespace MttTest
{
// A source of part `id`: kind 0 part, 1 wall support, 2 volume support; build styles by ID (every property
// set, so the style's values are derived from the ID).
inline std::unique_ptr<M2DSliceStack> Source(long id, int kind, std::vector<long> const& styles,
                                             std::string const& name = "part")
{
    auto stack = NewStack();
    PersistentProperties& p = *stack->GetProperties();
    p.SetProperty<long>("PartID", id);
    p.SetProperty<bool>("IsSupport", kind != 0);
    p.SetProperty<bool>("IsVolumeSupport", kind == 2);
    if (kind == 0)
        p.SetProperty<std::string>("PartName", name);
    auto& list = p._AddProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles", false);
    for (long s : styles)
    {
        PersistentProperties& set = *list.AddProperty();
        set.SetProperty<long>("SLMBuildStyleID", s);
        set.SetProperty<long>("PointDistance", 10 + s);
        set.SetProperty<long>("ExposureTime", 20 + s);
        set.SetProperty<long>("LaserIndex", 1);
        set.SetProperty<float>("LaserFocus", 0.5f);
        set.SetProperty<float>("LaserPower", 100.0f + float(s));
        set.SetProperty<float>("LaserSpeed", 800.0f);
        set.SetProperty<float>("LaserPowerFactor", 1.0f);
        set.SetProperty<float>("LaserSpeedFactor", 1.0f);
    }
    return stack;
}

// A block typed by vector type, model and build style (IndexProcessParameters).
inline M2DSliceVectorBlock* Block(M2DSlice& slice, std::vector<Seg> const& segs, e2DSliceVectorType type, long model,
                                  long style)
{
    M2DSliceVectorBlock* b = AddBlock(slice, segs, BlockType{type});
    M2DSliceVectorTypeInfo info = b->GetTypeInfo();
    info.SetIndex(e2DSliceVectorTypeIndexModel, model);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, style);
    b->SetTypeInfo(info);
    return b;
}

// The top-level sections of a file image.
inline std::vector<ParsedSection> Top(std::string const& bytes)
{
    return ParseSections(bytes, 0, bytes.size());
}

inline std::vector<ParsedSection> ChildrenWithId(std::string const& bytes, ParsedSection const& s, long long id)
{
    std::vector<ParsedSection> out;
    for (ParsedSection const& c : Children(bytes, s))
        if (c.id == id)
            out.push_back(c);
    return out;
}

// The LF number at the start of a section's content.
inline long long NumberOf(std::string const& bytes, ParsedSection const& s)
{
    unsigned char const first = static_cast<unsigned char>(bytes[s.content]);
    int const n = first >> 5;
    unsigned long long v = first & 0x1F;
    for (int i = 1; i <= n; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[s.content + i]);
    return static_cast<long long>(v);
}

// Rewrites the checksum of a plain image after a test changed it.
inline std::string WithChecksum(std::string bytes)
{
    M2DSectionedLayerFile::CRC32 crc;
    crc.update(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<unsigned long>(bytes.size() - 4));
    std::uint32_t const v = crc.GetValue();
    bytes.replace(bytes.size() - 4, 4, U32(v));
    return bytes;
}
} // namespace MttTest
