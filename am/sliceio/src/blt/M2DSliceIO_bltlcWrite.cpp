// The BLT program writer: the class's constants and construction, the header, the layers and the footer.

#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "common/shared/MUnit.h"
#include "fileio/crypto/AES128ECB.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <charconv>
#include <cmath>

std::string const M2DSliceIO_bltlc::LASER_OFF_CODE = "LASER_OFF_CODE";
std::string const M2DSliceIO_bltlc::LASER_ON_CODE = "LASER_ON_CODE";
std::string const M2DSliceIO_bltlc::LASER_CUSTOM_CODE = "LASER_CUSTOM_CODE";
std::string const M2DSliceIO_bltlc::CUSTOM_HEADER_CODE = "CUSTOM_HEADER_CODE";
std::string const M2DSliceIO_bltlc::CUSTOM_FOOTER_CODE = "CUSTOM_FOOTER_CODE";
std::string const M2DSliceIO_bltlc::LASER_SPEED = "LASER_SPEED";
std::string const M2DSliceIO_bltlc::DOWN_SKIN_PREFIX = "DOWN_SKIN";
std::string const M2DSliceIO_bltlc::UP_SKIN_PREFIX = "UP_SKIN";
std::string const M2DSliceIO_bltlc::IN_SKIN_PREFIX = "IN_SKIN";
std::string const M2DSliceIO_bltlc::CONTOUR_PREFIX = "CONTOUR";
std::string const M2DSliceIO_bltlc::HATCH_PREFIX = "HATCH";
std::string const M2DSliceIO_bltlc::BLOCKED_PATH_PREFIX = "BLOCKED_PATH";
std::string const M2DSliceIO_bltlc::ADDITIONAL_BORDER_PREFIX = "ADDITIONAL_BORDER";
std::string const M2DSliceIO_bltlc::SUPPORT_PREFIX = "SUPPORT";
std::string const M2DSliceIO_bltlc::LAYER_NAME = ";Layer";
std::string const M2DSliceIO_bltlc::JUMP_VECTOR_NAME = ";Jump";
std::string const M2DSliceIO_bltlc::VECTOR_G01 = "G01 ";
std::string const M2DSliceIO_bltlc::ENCRYPTED_GUID = "E6488255-6419-4A71-B56F-CFECDB159117\n";
std::map<M2DSliceIO_bltlc::eVectorType, char const*> const M2DSliceIO_bltlc::m_vector_type_map = {
    {Support, ";Support"}, {BlockedPath, ";Blocked path"}, {Contour, ";Border"}, {AdditionalBorder, ";Additional Border"},
    {Hatch, ";Volume"},    {Hull, ";Hull"},                {Core, ";Core"}};

namespace
{
// A number in fixed notation with three decimals, in the classic form whatever the locale, as printf's
// "%.3f" gives it. A float times 1000 is exact in a double, so rounding that to the nearest integer (ties to
// even, as printf rounds an exact tie) gives the same digits without a general conversion.
void _AppendNumber(std::string& text, float value)
{
    double const thousandths = double(value) * 1000.0;
    if (!(std::fabs(thousandths) < 9.0e15))
    {
        char buffer[64];
        auto const r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
        text.append(buffer, r.ptr);
        return;
    }
    std::uint64_t n = std::uint64_t(std::fabs(std::nearbyint(thousandths)));
    char buffer[32];
    char* p = buffer + sizeof buffer;
    for (int k = 0; k < 3; ++k, n /= 10)
        *--p = char('0' + n % 10);
    *--p = '.';
    do
    {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (std::signbit(value))
        *--p = '-';
    text.append(p, buffer + sizeof buffer);
}

M2DSliceIO_bltlc::eVectorType _KindOf(M2DSliceVectorTypeInfo const& info)
{
    std::int32_t const type = info.GetTypeID();
    if (info.GetFlag(e2DSliceVectorTypeFlagIsBlockedPath))
        return M2DSliceIO_bltlc::BlockedPath;
    if (type == e2DSliceVectorTypeBorderAdditional || type == e2DSliceVectorTypeBorderAdditionalOutside)
        return M2DSliceIO_bltlc::AdditionalBorder;
    if (type >= e2DSliceVectorTypeHatching && type <= e2DSliceVectorTypeHatchingUpBorder)
        return M2DSliceIO_bltlc::Hatch;
    if (info.GetFlag(e2DSliceVectorTypeFlagIsSupport))
        return M2DSliceIO_bltlc::Support;
    return M2DSliceIO_bltlc::Contour;
}

M2DSliceIO_bltlc::eVectorType _SkinOf(M2DSliceVectorTypeInfo const& info)
{
    if (info.GetFlag(e2DSliceVectorTypeFlagIsUpFacing))
        return M2DSliceIO_bltlc::UpSkin;
    if (info.GetFlag(e2DSliceVectorTypeFlagIsDownFacing))
        return M2DSliceIO_bltlc::DownSkin;
    return M2DSliceIO_bltlc::InSkin;
}
} // namespace

M2DSliceIO_bltlc::M2DSliceIO_bltlc()
    : m_skin_prefix_map{{UpSkin, UP_SKIN_PREFIX}, {DownSkin, DOWN_SKIN_PREFIX}, {InSkin, IN_SKIN_PREFIX},
                        {Hull, ""},           {Core, ""}},
      m_kind_prefix_map{{Support, SUPPORT_PREFIX},
                        {BlockedPath, BLOCKED_PATH_PREFIX},
                        {Contour, CONTOUR_PREFIX},
                        {AdditionalBorder, ADDITIONAL_BORDER_PREFIX},
                        {Hatch, HATCH_PREFIX}},
      m_key{'7', '1', 'H', 'W', 'Q', 'K', 'N', 'V', 'r', '8', '%', 'm', '(', 'T', 'D', '$'},
      m_cipher(std::make_unique<TrevSDK::FileIO::Crypto::AES128ECB>(m_key))
{
    m_out_chunk.reserve(ChunkBytes);
}

bool M2DSliceIO_bltlc::_OpenFile(std::string const&, MOpenMode)
{
    m_layer_count = 0;
    m_out_chunk.clear();
    m_chunk_pos = 0;
    m_chunk_start = 0;
    m_text_start = 0;
    m_line_start = 0;
    m_chunk_fill = 0;
    m_first_read_pending = true;
    _DropPiece();
    m_fault.clear();
    return true;
}

bool M2DSliceIO_bltlc::_CloseFile()
{
    _StopPrefetch();
    // The last chunk went out with the footer; one still pending belongs to a program that was not
    // completed, which the framework does not keep.
    return _GetMode() != Write || m_out_chunk.empty();
}

bool M2DSliceIO_bltlc::_WriteHeader(std::vector<ISource2DSlices const*> const&)
{
    m_writeUnits = float(MUnit::GetIE());
    if (m_make_encryption && m_file.WRITE(ENCRYPTED_GUID.data(), ENCRYPTED_GUID.size()) != ENCRYPTED_GUID.size())
        return false;
    return _WritePredefinedCode(CUSTOM_HEADER_CODE);
}

bool M2DSliceIO_bltlc::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    return _WritePredefinedCode(CUSTOM_FOOTER_CODE) && _EncryptWriteData();
}

float M2DSliceIO_bltlc::_ConvertUnits(long long value) const
{
    return float(value) / m_writeUnits;
}

bool M2DSliceIO_bltlc::_AppendCodeLines(std::string& text, std::string const& name,
                                        std::vector<std::string> const* lines)
{
    if (lines == nullptr)
        return true;
    for (std::size_t i = 0; i < lines->size(); ++i)
    {
        std::string const& line = (*lines)[i];
        if (line.find('\n') != std::string::npos)
        {
            _SetWriteError("the code \"" + name + "\" holds a line break");
            return false;
        }
        text += line;
        text += '\n';
    }
    return true;
}

M2DSliceIO_bltlc::ChainCodes const& M2DSliceIO_bltlc::_CodesOf(eVectorType kind, eVectorType skin)
{
    auto const [it, made] = m_codes.try_emplace(std::uint32_t(kind) | std::uint32_t(skin));
    if (!made)
        return it->second;
    auto const skinPrefix = m_skin_prefix_map.find(skin);
    auto const kindPrefix = m_kind_prefix_map.find(kind);
    if (skinPrefix == m_skin_prefix_map.end() || kindPrefix == m_kind_prefix_map.end())
        return it->second;
    auto const& codes = profile.GetAdditionalCodes();
    auto const lookUp = [&](std::string const& name) -> std::vector<std::string> const* {
        auto const found = codes.find(name);
        return found != codes.end() ? &found->second : nullptr;
    };
    std::string const named = skinPrefix->second + "_" + kindPrefix->second + "_";
    // Support drops the skin, except in its custom code.
    std::string const plain = kind == Support ? kindPrefix->second + "_" : named;
    ChainCodes& c = it->second;
    c.onName = plain + LASER_ON_CODE;
    c.offName = plain + LASER_OFF_CODE;
    c.speedName = plain + LASER_SPEED;
    c.customName = named + LASER_CUSTOM_CODE;
    c.on = lookUp(c.onName);
    c.off = lookUp(c.offName);
    c.speed = lookUp(c.speedName);
    c.custom = lookUp(c.customName);
    return it->second;
}

std::string& M2DSliceIO_bltlc::_Out()
{
    if (m_collect)
        return m_layer_text;
    m_text.clear();
    return m_text;
}

bool M2DSliceIO_bltlc::_Emit()
{
    return m_collect || _WriteCryptedData(m_text);
}

bool M2DSliceIO_bltlc::_WritePredefinedCode(std::string const& name)
{
    auto const& codes = profile.GetAdditionalCodes();
    auto const found = codes.find(name);
    if (found == codes.end())
        return true;
    std::string& t = _Out();
    return _AppendCodeLines(t, name, &found->second) && _Emit();
}

bool M2DSliceIO_bltlc::_WriteLayerNumber(unsigned long n)
{
    std::string& t = _Out();
    t += LAYER_NAME;
    t += ' ';
    t += std::to_string(n);
    t += "\n\n";
    return _Emit();
}

bool M2DSliceIO_bltlc::_WriteZValue(float z)
{
    std::string& t = _Out();
    t += "G91\nG01 Z";
    _AppendNumber(t, z);
    t += " F 100.000\nG90\n\n";
    return _Emit();
}

bool M2DSliceIO_bltlc::_WriteJumpLine(float x, float y)
{
    std::string& t = _Out();
    t += ";Jump\nG01 X";
    _AppendNumber(t, x);
    t += " Y";
    _AppendNumber(t, y);
    t += " F 2000.000\n\n";
    return _Emit();
}

bool M2DSliceIO_bltlc::_WritePreContour(eVectorType kind, eVectorType skin, unsigned long part)
{
    std::string& t = _Out();
    auto const name = m_vector_type_map.find(kind);
    if (name != m_vector_type_map.end())
    {
        t += name->second;
        if (kind != Support)
        {
            t += " of Part ";
            t += std::to_string(part);
        }
    }
    t += '\n';
    ChainCodes const& codes = _CodesOf(kind, skin);
    if (!_AppendCodeLines(t, codes.onName, codes.on))
        return false;
    // The custom code's first line completes the "S " line; a code without lines writes none.
    if (codes.custom != nullptr && !codes.custom->empty())
    {
        t += "S ";
        if (!_AppendCodeLines(t, codes.customName, codes.custom))
            return false;
    }
    return _Emit();
}

bool M2DSliceIO_bltlc::_WriteMoveToFirst(float x, float y, eVectorType kind, eVectorType skin)
{
    std::string& t = _Out();
    t += "G01 X";
    _AppendNumber(t, x);
    t += " Y";
    _AppendNumber(t, y);
    ChainCodes const& codes = _CodesOf(kind, skin);
    if (codes.speed != nullptr && !codes.speed->empty())
    {
        std::string const& feed = codes.speed->front();
        if (feed.find('\n') != std::string::npos)
        {
            _SetWriteError("the code \"" + codes.speedName + "\" holds a line break");
            return false;
        }
        t += " F " + feed;
    }
    t += '\n';
    return _Emit();
}

bool M2DSliceIO_bltlc::_WriteMoveTo(float x, float y)
{
    std::string& t = _Out();
    t += "G01 X";
    _AppendNumber(t, x);
    t += " Y";
    _AppendNumber(t, y);
    t += '\n';
    return _Emit();
}

bool M2DSliceIO_bltlc::_WritePostContour(eVectorType kind, eVectorType skin)
{
    std::string& t = _Out();
    ChainCodes const& codes = _CodesOf(kind, skin);
    if (!_AppendCodeLines(t, codes.offName, codes.off))
        return false;
    t += '\n';
    return _Emit();
}

bool M2DSliceIO_bltlc::_WriteAllVectorBlocks(std::vector<M2DSliceVectorBlock const*> const& blocks,
                                             unsigned long part)
{
    for (M2DSliceVectorBlock const* block : blocks)
    {
        // A block without vectors has no start to jump to and nothing to write.
        if (block->empty())
            continue;
        eVectorType const kind = _KindOf(block->GetTypeInfo());
        eVectorType const skin = _SkinOf(block->GetTypeInfo());
        float lastX = 0, lastY = 0;
        for (std::size_t i = 0; i < block->size(); ++i)
        {
            M2DSliceVector const& v = (*block)[i];
            float const x1 = _ConvertUnits(v.x1), y1 = _ConvertUnits(v.y1);
            float const x2 = _ConvertUnits(v.x2), y2 = _ConvertUnits(v.y2);
            if (i == 0 || x1 != lastX || y1 != lastY)
            {
                if (i > 0 && !_WritePostContour(kind, skin))
                    return false;
                if (!_WriteJumpLine(x1, y1) || !_WritePreContour(kind, skin, part) ||
                    !_WriteMoveToFirst(x2, y2, kind, skin))
                    return false;
            }
            else if (!_WriteMoveTo(x2, y2))
                return false;
            lastX = x2;
            lastY = y2;
        }
        if (!_WritePostContour(kind, skin))
            return false;
    }
    return true;
}

bool M2DSliceIO_bltlc::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                                   M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    bool any = false;
    for (M2DSlice const* slice : slices)
        if (slice != nullptr)
            for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr && !any;
                 b = b->next)
                any = !b->empty();
    // A layer without vectors does not appear in the program.
    if (!any)
        return true;
    m_codes.clear();
    // The lines of the layer are gathered and handed to the chunk store at once.
    m_layer_text.clear();
    m_collect = true;
    auto const lines = [&] {
        if (!_WriteLayerNumber(static_cast<unsigned long>(m_layer_count + 1)) || !_WriteZValue(_ConvertUnits(z)))
            return false;
        std::vector<M2DSliceVectorBlock const*> blocks;
        for (std::size_t k = 0; k < slices.size(); ++k)
        {
            if (slices[k] == nullptr)
                continue;
            blocks.clear();
            for (M2DSliceVectorBlock const* b = slices[k]->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                blocks.push_back(b);
            if (!_WriteAllVectorBlocks(blocks, static_cast<unsigned long>(k + 1)))
                return false;
        }
        return true;
    };
    bool const made = lines();
    m_collect = false;
    if (!made)
        return false;
    ++m_layer_count;
    return _WriteCryptedData(m_layer_text);
}
