/*
 * Converts vector type information to and from numeric file codes and a readable text form. One
 * constant table object, built on first use, serves both directions, and the suffix list is shared
 * by the text writer and the text reader. The conversions lose detail: several types share a code,
 * and the text keeps only the flags and indices that have a suffix.
 */
#include "slices/slicedata/M2DSliceVectorTypes.h"

namespace M2DSliceVectorTypes
{
namespace
{
// A suffix of the text form and the flag or index it stands for.
struct Suffix
{
    char const* word;
    bool isFlag;
    int key; // e2DSliceVectorTypeFlag or e2DSliceVectorTypeIndex
};
constexpr Suffix kSuffixes[] = {
    {"Support", true, e2DSliceVectorTypeFlagIsSupport},
    {"Up", true, e2DSliceVectorTypeFlagIsUpFacing},
    {"Down", true, e2DSliceVectorTypeFlagIsDownFacing},
    {"Core", false, e2DSliceVectorTypeIndexCore3D},
    {"Multipass", false, e2DSliceVectorTypeIndexScanPass},
    {"FirstLayer", true, e2DSliceVectorTypeFlagIsOnSubstrate},
    {"Blocked Path", true, e2DSliceVectorTypeFlagIsBlockedPath},
    {"Recoating", true, e2DSliceVectorTypeFlagIsRecoating},
    {"AdditionalVolume", true, e2DSliceVectorTypeFlagIsAdditionalVolume},
};
} // namespace

// codeOfType is indexed by type id, and its last entry, 12, covers names outside the built-in
// twelve. The codes are not one to one: id 0 and id 1 both give 1, which reads back as Border.
M2DSliceVectorTypeConvertTableFiller::M2DSliceVectorTypeConvertTableFiller()
    : codeOfType{{1, 1, 5, 3, 9, 9, 2, 6, 4, 9, 5, 3, 0}},
      names{{"Other", "Slice Border", "Down-Skin Slice Border", "Up-Skin Slice Border", "Additional Border",
             "Additional Border Outside", "Volume Hatch", "Down-Skin Hatch", "Up-Skin Hatch", "Fill Contour",
             "Down-Skin Hatch Border", "Up-Skin Hatch Border", "Other", "SliceBorder", "SliceBorderDown",
             "SliceBorderUp", "AdditionalBorder", "AdditionalBorderOutside", "Hatching", "DownSkin", "UpSkin",
             "FillContour", "DownSkinBorder", "UpSkinBorder"}}
{
    static constexpr e2DSliceVectorType kTypeOfCode[12] = {
        e2DSliceVectorTypeGeneral,      e2DSliceVectorTypeBorder,       e2DSliceVectorTypeHatching,
        e2DSliceVectorTypeBorderUp,     e2DSliceVectorTypeHatchingUp,   e2DSliceVectorTypeBorderDown,
        e2DSliceVectorTypeHatchingDown, e2DSliceVectorTypeBorderUp,     e2DSliceVectorTypeHatchingUp,
        e2DSliceVectorTypeBorderAdditional, e2DSliceVectorTypeHatchingDown, e2DSliceVectorTypeHatchingDown};
    // Codes from 12 upwards become General, so each slot holds a usable value.
    for (std::size_t code = 0; code < typeOfCode.size(); ++code)
        typeOfCode[code] = M2DSliceVectorTypeInfo(code < 12 ? kTypeOfCode[code] : e2DSliceVectorTypeGeneral);
    // The list holds two spellings of each type, twelve apart, and i % 12 brings both to the same
    // type. "Down-Skin Hatch" at 7 and "DownSkin" at 19 both give 7. The second "Other", at 12, is
    // the text for custom types and maps to 0 like the first.
    for (std::size_t i = 0; i < names.size(); ++i)
        typeOfName.emplace(names[i], static_cast<e2DSliceVectorType>(i % 12));
}

M2DSliceVectorTypeConvertTableFiller const& M2DSliceVectorTypeConvertTableFiller::GetInstance()
{
    static M2DSliceVectorTypeConvertTableFiller const instance;
    return instance;
}

unsigned short ConvertToSliType(M2DSliceVectorTypeInfo const& info)
{
    auto const& t = M2DSliceVectorTypeConvertTableFiller::GetInstance();
    std::int32_t const id = info.GetTypeID();
    return id >= 0 && id < 13 ? t.codeOfType[static_cast<std::size_t>(id)] : 0;
}
unsigned short ConvertToFSType(M2DSliceVectorTypeInfo const& info) { return ConvertToSliType(info); }

// The reference points into the static table, so it stays valid after the call. A code of 256 or
// more gets the entry of code 0.
M2DSliceVectorTypeInfo const& ConvertFromSliType(unsigned short code)
{
    auto const& t = M2DSliceVectorTypeConvertTableFiller::GetInstance();
    return t.typeOfCode[code < 256 ? code : 0];
}
M2DSliceVectorTypeInfo const& ConvertFromFSType(unsigned short code) { return ConvertFromSliType(code); }

std::string ConvertToString(M2DSliceVectorTypeInfo const& info)
{
    auto const& t = M2DSliceVectorTypeConvertTableFiller::GetInstance();
    std::int32_t const id = info.GetTypeID();
    std::string text = t.names[id >= 0 && id <= 12 ? static_cast<std::size_t>(id) : 12];
    for (Suffix const& s : kSuffixes)
    {
        // An index counts as present from 0 upwards, and its value is not written. A scan pass of
        // 3 becomes "|Multipass" and reads back as 0.
        bool const holds = s.isFlag ? info.GetFlag(static_cast<e2DSliceVectorTypeFlag>(s.key))
                                    : info.GetIndex(static_cast<e2DSliceVectorTypeIndex>(s.key)) >= 0;
        if (holds)
            text += std::string("|") + s.word;
    }
    return text;
}

// Splits at the bars: in "Volume Hatch|Support" the bar is at 12, so the first part is the type
// name and the next starts at 13. An unknown type name leaves General and an unknown suffix is
// ignored, so no input is rejected. Words must match exactly, including case and blanks.
M2DSliceVectorTypeInfo ConvertToTypeInfo(std::string const& text)
{
    auto const& t = M2DSliceVectorTypeConvertTableFiller::GetInstance();
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeGeneral);
    std::size_t start = 0;
    bool first = true;
    while (true)
    {
        std::size_t const bar = text.find('|', start);
        std::string const part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (first)
        {
            auto const it = t.typeOfName.find(part);
            if (it != t.typeOfName.end())
                info.SetType(it->second);
            first = false;
        }
        else
            for (Suffix const& s : kSuffixes)
                if (part == s.word)
                {
                    if (s.isFlag)
                        info.SetFlag(static_cast<e2DSliceVectorTypeFlag>(s.key), true);
                    else
                        info.SetIndex(static_cast<e2DSliceVectorTypeIndex>(s.key), 0);
                }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return info;
}
} // namespace M2DSliceVectorTypes
