#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class MStlPoint;

// Open-addressing table from corner coordinates to the point made for them, for the reader that makes
// one point of equal corners. A slot holds the coordinates as 32-bit numbers and the number of the point
// (16 bytes, four to a cache line); corners beyond the 32-bit range go to a side map, so every corner is
// compared exactly. Large tables ask for huge pages, since their lookups land all over the table.
class MStlCornerTable
{
public:
    MStlCornerTable();
    ~MStlCornerTable();
    MStlCornerTable(MStlCornerTable const&) = delete;
    MStlCornerTable& operator=(MStlCornerTable const&) = delete;

    // Frees everything.
    void Clear();
    // Makes room for n corner places in all without growing (keeps what the table holds).
    void Reserve(std::size_t n);
    // The point of the coordinates; when there is none yet, make() gives it and the table keeps it.
    template <class Make> MStlPoint* FindOrAdd(MMPoint3dIntegerTypes<long> const& p, Make&& make)
    {
        if (!_Fits(p))
            return _FindOrAddWide(p, make);
        if (_used + 1 > _limit)
            _Grow();
        Slot* slot = _Probe(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                            static_cast<std::int32_t>(p.z));
        if (slot->index != Free)
            return _points[slot->index];
        MStlPoint* point = make();
        slot->index = static_cast<std::uint32_t>(_points.size());
        _points.push_back(point);
        ++_used;
        return point;
    }
    // Starts loading the first slot of the coordinates into the cache (no effect on the contents), so
    // that the lookups of a triangle's three corners wait for memory once instead of three times.
    void Prefetch(MMPoint3dIntegerTypes<long> const& p) const;

private:
    struct Slot
    {
        std::int32_t x, y, z;
        std::uint32_t index; // into _points; Free for an empty slot
    };
    static constexpr std::uint32_t Free = 0xFFFFFFFFu;
    struct FreeMemory
    {
        void operator()(Slot* slots) const;
    };

    bool _Fits(MMPoint3dIntegerTypes<long> const& p) const
    {
        auto in = [](long v) { return v >= INT32_MIN && v <= INT32_MAX; };
        return in(p.x) && in(p.y) && in(p.z) && _points.size() < Free;
    }
    std::size_t _Home(std::int32_t x, std::int32_t y, std::int32_t z) const;
    // The slot holding the coordinates, or the free slot where they belong (then filled with them).
    Slot* _Probe(std::int32_t x, std::int32_t y, std::int32_t z);
    void _Allocate(std::size_t capacity);
    void _Grow();
    template <class Make> MStlPoint* _FindOrAddWide(MMPoint3dIntegerTypes<long> const& p, Make& make)
    {
        auto [it, added] = _wide.try_emplace(std::make_tuple(p.x, p.y, p.z), nullptr);
        if (added)
            it->second = make();
        return it->second;
    }

    std::unique_ptr<Slot[], FreeMemory> _slots;
    std::size_t _capacity = 0;
    std::size_t _limit = 0; // most slots used before the table grows
    std::size_t _used = 0;
    std::vector<MStlPoint*> _points;
    std::map<std::tuple<long, long, long>, MStlPoint*> _wide;
};
