/*
 * Writes the header section of a layer file: identification, file history, material texts, one
 * section per model and the generating parameters. _WriteHeader drives the order, and its `count`
 * passes through the section writers until it closes the header with the total. _TakePartSource
 * fills a model's texts and top slice from a part's source, and _WriteModelSection later puts them
 * out together with the model's build styles. Most texts are stored as UTF-16, low byte first,
 * with a terminating zero unit.
 */
#include "am/sliceio/M2DSliceIO_slm.h"

#include "am/common/properties/PersistentProperties.h"

#include "common/string/StringConversion.h"

#include <ctime>
#include <string>

namespace
{
// "%Y-%m-%d %H:%M:%S" of the local time now; false when the time cannot be converted.
bool _LocalTimeText(std::string& text)
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own structure instead of the static one that localtime shares
    // between threads.
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        return false;
    char buffer[64] = {};
    std::size_t const n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    if (n == 0)
        return false;
    text.assign(buffer, n);
    return true;
}

// A string property that is present and not empty.
bool _NonEmptyText(PersistentProperties const& p, char const* name, std::string& out)
{
    // `out` is left alone when the result is false, so the caller can put a default there.
    std::string const* v = p.GetProperty<std::string>(name);
    if (v == nullptr || v->empty())
        return false;
    out = *v;
    return true;
}
} // namespace

M2DSliceIO_slm::M2DSliceIO_slm(bool compressed) : M2DSliceIO_mtt(compressed) {}

M2DSliceIO_slm::~M2DSliceIO_slm() = default;

// Must mirror _WriteBuildStyleSection item by item, because the result is written ahead of the
// content. The factor 3 covers items 15, 16 and 17, which have ids of equal encoded length and
// four bytes each.
long long M2DSliceIO_slm::_CalcBuildStyleSectionSize(BuildStyle const& s)
{
    long long const name = _Utf16Size(StringConversion::ConvertUTF8ToUTF16DroppingInvalid(s.name));
    return _ItemSize(14, _GetEncodedSize(s.id)) + 3 * _ItemSize(15, 4) +
           _ItemSize(25, _GetEncodedSize(s.pointDistance)) + _ItemSize(26, _GetEncodedSize(s.exposureTime)) +
           _ItemSize(34, 4) + _ItemSize(40, name);
}

bool M2DSliceIO_slm::_WriteUtf16Text(std::u16string const& text, long long& count)
{
    std::string bytes;
    bytes.reserve(2 * text.size() + 2);
    for (char16_t const unit : text)
    {
        // The unit 0x20AC becomes AC 20. A text of n units takes 2 * n + 2 bytes with its
        // terminator, and a surrogate pair counts as two units.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(2, '\0');
    return _WriteData(bytes.data(), static_cast<long long>(bytes.size()), count);
}

bool M2DSliceIO_slm::_WriteUtf16Item(long long id, std::string const& text, long long& count)
{
    // Converted once, so that the size in the head and the bytes after it come from the same
    // units; invalid input is dropped, and the UTF-8 length says nothing about the result.
    std::u16string const units = StringConversion::ConvertUTF8ToUTF16DroppingInvalid(text);
    return _WriteHeaderInfoSection(id, _Utf16Size(units), count) && _WriteUtf16Text(units, count);
}

bool M2DSliceIO_slm::_WriteFileHistorySection(long long& count)
{
    // The time is fetched before the section is opened, so a failure here leaves no half-written
    // section.
    std::string time;
    if (!_LocalTimeText(time))
    {
        _SetWriteError("could not convert calendar time to local time");
        return false;
    }
    // _OpenSection adds the section's head to `count`, while `content` gathers only what lies
    // inside; the parent needs both, _CloseSection just the content.
    long long sizePosition = 0, content = 0;
    bool const ok = _OpenSection(44, sizePosition, count) &&
                    _WriteUtf16Item(45, m_texts.firstHistory, content) &&
                    _WriteUtf16Item(46, m_texts.secondHistory, content) &&
                    _WriteHeaderInfoSection(47, static_cast<long long>(time.size()) + 1, content) &&
                    _WriteStringT(content, time.c_str());
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

bool M2DSliceIO_slm::_TakePartSource(ModelInfoMap& model, ISource2DSlices const* source,
                                     std::vector<ISource2DSlices const*> const&)
{
    PersistentProperties const& p = *source->GetProperties();
    // A name that is present replaces the model's even when empty, whereas the strategy texts fall
    // back to the defaults when missing or empty.
    if (std::string const* name = p.GetProperty<std::string>("PartName"))
        model.name = *name;
    if (!_NonEmptyText(p, "SLMBuildStrategyName", model.strategyName))
        model.strategyName = m_texts.defaultStrategyName;
    if (!_NonEmptyText(p, "SLMBuildStrategyComment", model.strategyComment))
        model.strategyComment = m_texts.defaultStrategyComment;
    long const thickness = source->GetSliceThickness();
    unsigned long const slices = source->GetNumSlices();
    // Without slices, `slices - 1` would wrap around to the largest unsigned long; a thickness of
    // 0 would be a division by zero.
    if (thickness == 0 || slices == 0)
    {
        _SetWriteError(
            "part " + std::to_string(model.modelId) +
            (slices == 0 ? ": a part source without slices" : ": a part source of slice thickness 0"));
        return false;
    }
    // The number of the top layer, counted from 1, with the division rounding toward zero: a last
    // slice at 970 with thickness 30 gives 32 + 1 = 33.
    model.topSlice =
        static_cast<long>(std::int64_t(source->GetSliceZPosition(slices - 1)) / std::int64_t(thickness) + 1);
    return true;
}

bool M2DSliceIO_slm::_WriteBuildStyleSection(BuildStyle const& s, long long& count)
{
    // Items, order and widths have to stay in step with _CalcBuildStyleSectionSize.
    return _WriteLongItem(14, s.id, count) && _WriteHeaderInfoSection(15, 4, count) &&
           _WriteFloat(s.laserSpeed, count) && _WriteHeaderInfoSection(16, 4, count) &&
           _WriteFloat(s.laserPower, count) && _WriteHeaderInfoSection(17, 4, count) &&
           _WriteFloat(s.laserFocus, count) && _WriteLongItem(25, s.pointDistance, count) &&
           _WriteLongItem(26, s.exposureTime, count) && _WriteHeaderInfoSection(34, 4, count) &&
           _WriteFixedSizedValue(s.laserIndex, 4, count) && _WriteUtf16Item(40, s.name, count);
}

bool M2DSliceIO_slm::_WriteModelSection(ModelInfoMap const& model, long long& count)
{
    long long sizePosition = 0, content = 0;
    if (!_OpenSection(5, sizePosition, count))
        return false;
    bool ok = _WriteLongItem(6, model.modelId, content) && _WriteUtf16Item(7, model.name, content) &&
              _WriteLongItem(22, model.topSlice, content) &&
              _WriteUtf16Item(37, model.strategyName, content) &&
              _WriteUtf16Item(39, model.strategyComment, content);
    for (BuildStyle const& s : model.buildStyles)
    {
        long long const size = _CalcBuildStyleSectionSize(s);
        long long written = 0;
        // After a failure the chain writes nothing more, though the loop runs on. Comparing
        // `written` with `size` catches a size function that has drifted from the writer, since
        // the head already carries `size`.
        ok = ok && _WriteHeaderInfoSection(13, size, content) && _WriteBuildStyleSection(s, written) &&
             written == size;
        content += written;
    }
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

bool M2DSliceIO_slm::_WriteHeader(std::vector<ISource2DSlices const*> const& sources)
{
    long long sizePosition = 0, count = 0;
    char const* const id = GetFileType() == 47 ? SlmFileId : FileId;
    // _BeginFile leaves section 1 open with its size position in `sizePosition`; the last line
    // closes it, so everything between must add to `count`.
    if (!_BeginFile(sizePosition) || !_WriteStandardHeaderItems(id, 1, 10, count))
        return false;
    if (!_WriteFileHistorySection(count))
        return false;
    if (!_WriteUtf16Item(38, m_texts.usedMaterialComment, count) ||
        !_WriteUtf16Item(36, m_texts.usedMaterialName, count))
        return false;
    // The sources are evaluated before the loop over m_models, which writes the models as they
    // stand then.
    if (!_GetBuildStyleListNameAndTopSlice(sources))
        return false;
    for (ModelInfoMap const& m : m_models)
        if (!_WriteModelSection(m, count))
        {
            _SetWriteError("model " + std::to_string(m.modelId) + ": a value no LF number holds");
            return false;
        }
    return _WriteGeneratingParametersSection(count) && _CloseSection(sizePosition, count);
}
