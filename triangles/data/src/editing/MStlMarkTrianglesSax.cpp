#include "triangles/data/editing/MStlMarkTrianglesSax.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/storage/MStlHybrid.h"

#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <string>

using TrevSDK::FileIO::MSAXError::MGenericRead;

namespace
{
bool WriteElement(MSAXWriter& writer, char const* tag, std::string const& text)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.WriteValue(text) && ok;
    return writer.WriteEndTag(tag) && ok;
}
} // namespace

MStlMarkTrianglesSax::MStlMarkTrianglesSax(IStlMarkTriangles* strategy) : _strategy(strategy) {}

bool MStlMarkTrianglesSax::Write(MSAXWriter& writer) const
{
    MStlBase* mesh = _strategy != nullptr ? _strategy->GetStl() : nullptr;
    if (mesh == nullptr)
        return false;
    std::uint32_t const count = static_cast<std::uint32_t>(mesh->GetNumTriangles());
    std::vector<char> bytes(count, 0);
    if (mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        MStlBaseTriangleIndexedAccess access(mesh);
        MBlockArray<MStlTriangle*> const* triangles = mesh->GetIndexed().GetTriangleArray();
        for (std::uint32_t i = 0; i < count && triangles != nullptr && i < triangles->size(); ++i)
            bytes[i] = static_cast<char>(_strategy->GetTriangleBits(*(*triangles)[i]) & 0xFFu);
    }
    bool ok = WriteElement(writer, "Dim", "1");
    ok = WriteElement(writer, "DataType", "byte") && ok;
    ok = WriteElement(writer, "Count", std::to_string(count)) && ok;
    ISAXBlobWrite* blob = writer.GetBlob();
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return false;
    if (!bytes.empty())
        ok = blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size())) ==
                 static_cast<int>(bytes.size()) &&
             ok;
    return writer.WriteValue("Data", blob) && ok;
}

bool MStlMarkTrianglesSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Dim")
    {
        std::int64_t dim = 0;
        return reader.ReadValue(dim) && dim == 1;
    }
    if (tag == "DataType")
    {
        std::string text;
        return reader.ReadValue(text) && text == "byte";
    }
    if (tag == "Count")
    {
        std::uint64_t count = 0;
        if (!reader.ReadValue(count) || count > 0xFFFFFFFFull)
            throw MGenericRead("Triangle marks: \"Count\" is not a 32-bit number", 0);
        _count = count;
        return true;
    }
    if (tag == "Data")
    {
        _bytes.clear();
        if (_count == 0)
            return true;
        ISAXBlobRead* blob = nullptr;
        if (!reader.ReadValue(blob) || blob == nullptr || blob->GetInputStream() == nullptr)
            throw MGenericRead("Triangle marks: the blob of \"Data\" cannot be read", 0);
        MSAXStreamBinaryIn& in = *blob->GetInputStream();
        int const available = in.GetBlobSize();
        if (available < 0 || _count > static_cast<std::uint64_t>(available))
            throw MGenericRead("Triangle marks: \"Count\" " + std::to_string(_count) + " exceeds the " +
                                   std::to_string(available) + " bytes of \"Data\"",
                               0);
        _bytes.resize(_count);
        std::uint64_t done = 0;
        while (done < _count)
        {
            int const chunk = static_cast<int>(std::min<std::uint64_t>(_count - done, 1u << 30));
            int const got = in.ReadBuffer(reinterpret_cast<char*>(_bytes.data() + done), chunk);
            if (got <= 0)
                throw MGenericRead("Triangle marks: \"Data\" ends before \"Count\" bytes", 0);
            done += static_cast<std::uint64_t>(got);
        }
        return true;
    }
    return false;
}

void MStlMarkTrianglesSax::StoreDataAfterLoading(IStlMarkTriangles& strategy) const
{
    MStlBase* mesh = strategy.GetStl();
    if (mesh == nullptr || mesh->GetHybrid().GetState() != MStlHybrid::Standard)
        return;
    MStlBaseTriangleIndexedAccess access(mesh);
    MBlockArray<MStlTriangle*> const* triangles = mesh->GetIndexed().GetTriangleArray();
    if (triangles == nullptr)
        return;
    std::uint64_t const n = std::min<std::uint64_t>(triangles->size(), _bytes.size());
    for (std::uint64_t i = 0; i < n; ++i)
        strategy.SetTriangleBits(*(*triangles)[i], _bytes[i]);
}
