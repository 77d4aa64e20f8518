#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

/// The deflate level of a container: -1 is the container's default, 0 stores,
/// 1 to 9 deflate at that level.
enum ESAXCompressionLevel : std::int32_t
{
    eSAXCompressionDefault = -1,
    eSAXCompressionNone = 0,
    eSAXCompressionFastest = 1,
    eSAXCompressionBest = 9
};

namespace TrevSAX
{

/// Text encoding of the XML output: 0 UTF-8, 1 UTF-16 (little-endian, with a
/// byte-order mark).
enum EXMLEncoding : std::int32_t
{
    eXMLEncodingUTF8 = 0,
    eXMLEncodingUTF16 = 1
};

namespace SAXContexts
{
class ISAXContext;
} // namespace SAXContexts

} // namespace TrevSAX
