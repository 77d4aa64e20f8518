/*
 * Runs ZipEntryDecoder over a table of stored and deflated entries, each with a declared size and
 * CRC-32 that may or may not fit the bytes. A row is fed in pieces to a sink that collects the
 * output, then finished. The outcome is reduced to one string: empty for success, the broken rule
 * for a refusal, or "damaged" for other faults. The number of bytes that reached the sink is
 * checked too, since output is passed on before the entry is known to be good.
 */
#include "ZipEntryDecoder.h"
#include "ZipTestSupport.h"

#include <zlib.h>

namespace
{

using namespace ZipTestSupport;

// Raw deflate data of `data`, as a zip entry stores it.
std::string Deflated(std::string const& data)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialized stream, and its bound is what lets one deflate call with
    // Z_FINISH complete.
    std::string out(deflateBound(&stream, data.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::uint32_t Crc(std::string const& data)
{
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<Bytef const*>(data.data()), static_cast<uInt>(data.size())));
}

// The largest size_t, a length no output can have, so it cannot be mistaken for a real count.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);

struct DecoderCase
{
    char const* what;
    int method;
    std::string stored; // the entry's stored bytes
    std::uint64_t declared;
    std::uint32_t crc;
    char const* fault;   // empty: decodes; else the rule (or "damaged")
    std::size_t written; // bytes the sink received (kAny: depends on how output is cut)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecoderCase. Without it a failing row would be printed as raw object bytes.
inline void PrintTo(DecoderCase const& row, std::ostream* os)
{
    *os << row.what;
}

class ZipEntryDecoderTest : public testing::TestWithParam<DecoderCase>
{
};

TEST_P(ZipEntryDecoderTest, KeepsToTheDeclaredSizeAndCrc)
{
    DecoderCase const& row = GetParam();
    std::string written;
    ZipEntryDecoder::Sink const sink = [&](unsigned char const* data, std::size_t n) {
        written.append(reinterpret_cast<char const*>(data), n);
        return true;
    };
    std::string fault;
    try
    {
        // Construction is inside the try, so a fault counts the same whether the constructor, Feed
        // or Finish throws it, as for the unknown method 12.
        ZipEntryDecoder decoder(row.method, row.declared, row.crc);
        // Fed in uneven pieces, as reads from the archive come.
        for (std::size_t at = 0; at < row.stored.size(); at += 777)
            decoder.Feed(reinterpret_cast<unsigned char const*>(row.stored.data()) + at,
                         std::min<std::size_t>(777, row.stored.size() - at), sink);
        // With no stored bytes the loop does not run, and Finish alone decides. It is also the
        // point where missing bytes can be told: "stored" with a declared size of 11 has already
        // sent its 6 bytes.
        decoder.Finish();
    }
    catch (ZipEntryDecoder::Fault const& error)
    {
        fault = error.refused ? error.rule : "damaged";
    }
    EXPECT_EQ(fault, row.fault);
    if (row.written != kAny)
    {
        EXPECT_EQ(written.size(), row.written);
    }
    // Holds for the kAny rows as well: the text cut off at a declared 100000 may deliver any
    // amount up to that.
    EXPECT_LE(written.size(), row.declared) << "nothing past the declared size reaches the sink";
}

// The order of these definitions matters: kPacked is built from kText, and constants in one file
// are initialized from top to bottom.
std::string const kText = TextBytes(200000);
std::string const kPacked = Deflated(kText);
// Rows keep only a bare pointer from c_str(), so these strings have to outlive the tests.
std::string const kRuns = ZipEntryDecoder::kRunsPast;
std::string const kShort = ZipEntryDecoder::kEndsShort;

// A stored piece that would run past the declared size is refused whole: 11 bytes against 6 write
// 0, not 6. A wrong CRC-32 is found only after all 6 bytes went out. In the garbage row the first
// byte 0xFF already names the reserved deflate block type, so nothing is written. Bytes behind a
// complete deflate stream are tolerated, and an empty deflated entry may have no stored bytes at
// all.
INSTANTIATE_TEST_SUITE_P(
    Table, ZipEntryDecoderTest,
    testing::Values(DecoderCase{"stored", 0, "stored data", 11, Crc("stored data"), "", 11},
                    DecoderCase{"stored runs past", 0, "stored data", 6, Crc("stored"), kRuns.c_str(), 0},
                    DecoderCase{"stored ends short", 0, "stored", 11, Crc("stored"), kShort.c_str(), 6},
                    DecoderCase{"stored bad crc", 0, "stored", 6, 12345, "damaged", 6},
                    DecoderCase{"deflated", 8, kPacked, kText.size(), Crc(kText), "", kText.size()},
                    DecoderCase{"deflated runs past", 8, kPacked, 100000, Crc(kText), kRuns.c_str(), kAny},
                    DecoderCase{"deflated ends short", 8, kPacked, 300000, Crc(kText), kShort.c_str(),
                                kText.size()},
                    DecoderCase{"deflated cut", 8, kPacked.substr(0, kPacked.size() / 2), kText.size(),
                                Crc(kText), kShort.c_str(), kAny},
                    DecoderCase{"deflated garbage", 8, std::string(40, '\xFF'), 10, 0, "damaged", 0},
                    DecoderCase{"deflated bytes after the stream", 8, kPacked + "tail", kText.size(),
                                Crc(kText), "", kText.size()},
                    DecoderCase{"deflated empty as no bytes", 8, "", 0, 0, "", 0},
                    DecoderCase{"unknown method", 12, "x", 1, 0, "damaged", 0}),
    CaseName<DecoderCase>);

} // namespace
