#pragma once

#include "LayerFormatTestSupport.h"
#include "SectionBytes.h"
#include "SliceIOTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceio/M2DSectionedLayerFile.h"

#include <polyclipping/clipper.hpp>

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
inline M2DSliceVectorBlock* Block(M2DSlice& slice, std::vector<Seg> const& segs, e2DSliceVectorType type,
                                  long model, long style)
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

inline std::vector<ParsedSection> ChildrenWithId(std::string const& bytes, ParsedSection const& s,
                                                 long long id)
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

// The even-odd area of a slice's border chains (touching vectors; a vector starting elsewhere begins the next
// ring), by Clipper.
inline double BorderChainArea(M2DSlice const& slice)
{
    ClipperLib::Paths paths;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        if (b->GetTypeInfo().GetTypeID() != e2DSliceVectorTypeBorder)
            continue;
        for (std::size_t i = 0; i < b->size(); ++i)
        {
            M2DSliceVector const& v = (*b)[i];
            if (i == 0 || v.x1 != (*b)[i - 1].x2 || v.y1 != (*b)[i - 1].y2)
                paths.emplace_back();
            paths.back().emplace_back(v.x1, v.y1);
        }
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    for (ClipperLib::Path const& p : solution)
        area += ClipperLib::Area(p);
    return area;
}

inline std::vector<Seg> Ring(std::vector<std::pair<long, long>> const& points)
{
    std::vector<Seg> ring;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        auto const& a = points[i];
        auto const& b = points[(i + 1) % points.size()];
        ring.push_back({a.first, a.second, b.first, b.second});
    }
    return ring;
}

// Rewrites the checksum of a plain image after a test changed it.
inline std::string WithChecksum(std::string bytes)
{
    M2DSectionedLayerFile::CRC32 crc;
    crc.update(reinterpret_cast<unsigned char const*>(bytes.data()),
               static_cast<unsigned long>(bytes.size() - 4));
    std::uint32_t const v = crc.GetValue();
    bytes.replace(bytes.size() - 4, 4, U32(v));
    return bytes;
}
} // namespace MttTest

namespace MttTest
{
// A hand-built plain file: header (identification, version, z unit, seek offset, one model 1, extra items),
// the given layer contents with their z values, the seek table and the checksum.
struct Image
{
    std::string text = "MTT-Layerfile";
    unsigned long long zUnit = 10000;
    std::string extraHeaderItems;
    std::string extraModelItems;                                    // after the model's name and top slice
    std::string leadingHeaderItems;                                 // placed before the identification
    bool entryOrder2423 = false;                                    // the entry's items as 24, then 23
    std::string extraEntryItem;                                     // placed between the entry's two items
    std::string extraSeekTableItem;                                 // after the seek table's entries
    std::vector<std::pair<std::string, unsigned long long>> layers; // content, z

    std::string Build() const
    {
        std::string model =
            Section(6, LF(1)) + Section(7, std::string("m\0", 2)) + Section(22, LF(1)) + extraModelItems;
        auto const header = [&](unsigned long long seek) {
            return leadingHeaderItems + Section(2, text + std::string(1, '\0')) + Section(3, LF(1) + LF(0)) +
                   Section(27, LF(zUnit)) + Section(4, LF(seek, true)) + extraHeaderItems +
                   Section(5, model, true);
        };
        std::string const head = Section(1, header(0), true);
        std::string body;
        std::string entries;
        for (auto const& [content, z] : layers)
        {
            std::string const offset = Section(23, LF(head.size() + body.size()));
            std::string const zItem = Section(24, LF(z));
            entries += Section(9, entryOrder2423 ? zItem + extraEntryItem + offset
                                                 : offset + extraEntryItem + zItem);
            body += Section(10, content);
        }
        std::string bytes = Section(1, header(head.size() + body.size()), true) + body +
                            Section(8, entries + extraSeekTableItem, true);
        bytes += Section(21, U32(0));
        return WithChecksum(bytes);
    }
};

// A polygon (11) or hatch (12) section: item 18 (model, style) and the floats.
inline std::string Piece(bool polygon, unsigned long long model, unsigned long long style,
                         std::vector<float> const& v)
{
    return Section(polygon ? 11 : 12,
                   Section(18, LF(model) + LF(style)) + Section(polygon ? 19 : 20, F32s(v)));
}
} // namespace MttTest
