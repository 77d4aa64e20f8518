#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <vector>

class IStlMarkTriangles;
class MStlBase;

// Persists one marking strategy's marks inside an element the caller opens: "Dim" (1), "DataType"
// ("byte"), "Count" (the number of triangles) and "Data", a blob of one byte of mark bits per triangle in
// the order of the mesh's indexed triangle access (all 0 when the mesh is not in standard storage).
// Reading keeps the bytes until StoreDataAfterLoading applies them.
class MStlMarkTrianglesSax : public ISAXPersistHelper
{
public:
    // `strategy` (may be null while only reading) is not owned and outlives the object.
    explicit MStlMarkTrianglesSax(IStlMarkTriangles* strategy);

    // False for a "Dim" other than 1 or a "DataType" other than "byte", and for unknown tags. A "Count"
    // larger than the bytes of "Data" is a format error (MGenericRead) before anything is sized.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // False when a write failed.
    bool Write(MSAXWriter& writer) const override;
    // SetTriangleBits(triangle i, byte i) for i below the smaller of the triangle and the loaded counts,
    // when the strategy's mesh is in standard storage; nothing otherwise.
    void StoreDataAfterLoading(IStlMarkTriangles& strategy) const;

    std::vector<std::uint8_t> const& GetLoadedBytes() const { return _bytes; }

private:
    IStlMarkTriangles* _strategy;
    std::uint64_t _count = 0;
    std::vector<std::uint8_t> _bytes;
};
