#pragma once

// Scanning a layer file with the thread settings allowing several threads or one, and comparing everything
// the two scans give.

#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"

#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

namespace ReadAheadTest
{
using TrevSDK::Common::Threads::Manager;

// Appends each of `numbers` in decimal, as std::to_string writes it, after its own separator of `separators`
// (one character each). A file's signatures hold millions of numbers: they are written in place, not through
// a string each.
inline void AppendNumbers(std::string& s, char const* separators, std::initializer_list<std::int64_t> numbers)
{
    char line[128];
    char* at = line;
    for (std::int64_t n : numbers)
    {
        *at++ = *separators++;
        at = std::to_chars(at, line + sizeof line, n).ptr;
    }
    s.append(line, static_cast<std::size_t>(at - line));
}

// Everything a read slice holds: z, border points, and each vector block's type, indices and vectors.
inline std::string FullSignature(M2DSlice const& slice)
{
    std::string s = "z" + std::to_string(slice.GetZArea().z);
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        for (Pt const& p : PointsOf(*c))
            AppendNumbers(s, " ,", {p.first, p.second});
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceVectorTypeInfo const& t = b->GetTypeInfo();
        s += " [" + std::to_string(t.GetTypeID()) + " m" +
             std::to_string(t.GetIndex(e2DSliceVectorTypeIndexModel)) + " p" +
             std::to_string(t.GetIndex(e2DSliceVectorTypeIndexProcessParameters)) + " q" +
             std::to_string(t.GetIndex(e2DSliceVectorTypeIndexPostProcessParameters)) + "]";
        for (std::size_t k = 0; k < b->size(); ++k)
            AppendNumbers(s, " ,>,", {(*b)[k].x1, (*b)[k].y1, (*b)[k].x2, (*b)[k].y2});
    }
    return s;
}

inline std::vector<std::string> ReadAllLayers(M2DSliceContainerIterator const& it,
                                              std::vector<unsigned long> const& order)
{
    std::vector<std::string> out(it.GetNumSlices());
    for (unsigned long i : order)
    {
        if (i >= out.size())
            continue; // a scan that lost layers shows in the comparison
        M2DSlice slice;
        it.GetSlice(slice, i);
        out[i] = FullSignature(slice);
    }
    return out;
}

struct Scanned
{
    bool scanned = false;
    std::string error;
    std::vector<std::string> layers;
    std::vector<std::int64_t> positions;
    I2DSliceIO::M2DSliceContainerScanInfo info;
    std::string lists; // what a format put into the scan's target, when it had one
};

// The scan and every layer of a file, with the thread settings allowing several threads or one.
inline Scanned ScanWith(bool threads, std::string const& path, unsigned short code, std::size_t keepBytes,
                        std::vector<unsigned long> const& order = {})
{
    Manager::SetThreadMode(threads);
    Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    Scanned out;
    {
        M2DSliceContainerIterator it(path, code, true, 0, true, keepBytes);
        out.scanned = it.IsScanned();
        out.error = it.GetLastError();
        for (auto const& layer : it.GetLayers())
            out.positions.push_back(layer.position);
        out.info = it.GetFileScanInfo();
        std::vector<unsigned long> all = order;
        if (all.empty())
        {
            all.resize(it.GetNumSlices());
            std::iota(all.begin(), all.end(), 0ul);
        }
        out.layers = ReadAllLayers(it, all);
    }
    Manager::SetThreadMode(true);
    return out;
}

inline void ExpectSameScan(Scanned const& a, Scanned const& b, std::string const& what)
{
    EXPECT_EQ(a.scanned, b.scanned) << what;
    EXPECT_EQ(a.error, b.error) << what;
    EXPECT_EQ(a.positions, b.positions) << what;
    EXPECT_EQ(a.layers, b.layers) << what;
    EXPECT_EQ(a.info.xMin, b.info.xMin) << what;
    EXPECT_EQ(a.info.xMax, b.info.xMax) << what;
    EXPECT_EQ(a.info.yMin, b.info.yMin) << what;
    EXPECT_EQ(a.info.yMax, b.info.yMax) << what;
    EXPECT_EQ(a.info.z, b.info.z) << what;
    EXPECT_EQ(a.info.length, b.info.length) << what;
    EXPECT_EQ(a.info.area, b.info.area) << what;
    EXPECT_EQ(a.lists, b.lists) << what;
}
// A scan, layer by layer through the format, of the file at `path`, with several threads allowed. When
// `replacement` is given, that file is renamed over `path` once the header was read, as a save of another
// file there would: the scan must go on reading the file it opened.
inline Scanned ScanThroughTheFormat(unsigned short code, std::string const& path,
                                    std::string const& replacement = "")
{
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    Scanned out;
    boost::shared_ptr<I2DSliceIO> format = M2DSliceIOFactory::GetSliceIO(static_cast<short>(code));
    if (!format || !format->OpenFile(path, I2DSliceIO::Read) || !format->ReadHeader(nullptr))
        return out;
    if (!replacement.empty())
        EXPECT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    for (;;)
    {
        I2DSliceIO::M2DSliceContainerScanInfo info;
        M2DSlice built;
        bool isBuilt = false;
        if (!format->ScanLayer(info, nullptr, false, built, isBuilt))
            break;
        out.positions.push_back(info.position);
        out.layers.push_back(isBuilt ? FullSignature(built) : "not built");
    }
    out.scanned = !format->HasReadError();
    out.error = format->GetLastError();
    format->CloseFile();
    return out;
}
} // namespace ReadAheadTest
