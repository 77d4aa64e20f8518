/*
 * Writes binary CLI files and estimates their size. The header goes out first with zeros for the
 * extent and the layer count, the layers follow as numbered commands, and _CloseFile opens the
 * file again to put the real numbers over the zeros. That works only while the replaced text keeps
 * its length. binaryFormat chooses between 32-bit and 16-bit values for a layer, and the command
 * codes and field order must stay in step with the reading methods of the same class. m_properties
 * carries the resolution, extent and layer count between the steps.
 */
#include "am/sliceio/M2DSliceIO_cli.h"

#include "LayerFileSupport.h"

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdio>
#include <ctime>

namespace
{
// The header as written before the layers: every field that is only known at close is a placeholder of
// its final width.
constexpr std::int64_t HeaderBytes = 240;
// The three lines take 20, 24 and 22 bytes, 66 together, against 16 for the single one.
constexpr std::int64_t LabelsByTypeExtraBytes = 50; // three label lines instead of one
// A seventh digit would lengthen the line and overwrite the start of "$$HEADEREND".
constexpr std::int64_t MaxHeaderLayers = 999999;    // "$$LAYERS/%06zu" is patched in place

// The overload is picked by argument type. Command codes are unsigned short and so take two bytes
// in both forms, while ids, counts and coordinates follow the form's own types.
void _Put(MFile& f, unsigned short v) { f.WriteInt16(&v, 1); }
void _Put(MFile& f, int v) { f.WriteInt32(&v, 1); }
void _Put(MFile& f, float v) { f.WRITE(&v, 1); }

template <class V> V _ToFile(double internal, double step);
template <> float _ToFile<float>(double internal, double step) { return float(internal / step); }
template <> unsigned short _ToFile<unsigned short>(double internal, double step)
{
    // Adding a half before the cut rounds to the nearest step: 12.4 gives 12 and 12.5 gives 13.
    // The value must have passed _FitsShort, since converting one out of range is undefined.
    return static_cast<unsigned short>(internal / step + 0.5);
}

// Whether a length fits the short form after its rounding.
bool _FitsShort(double internal, double step)
{
    // Uses the same sum as the conversion, so both agree at the edges: 65535.4 steps fit and
    // become 65535, 65535.5 do not; -0.4 fits and becomes 0, -0.6 does not.
    double const v = internal / step + 0.5;
    return v >= 0 && v < 65536.0;
}

// Ties the value types to their command codes, so that a layer cannot mix the two forms.
// _FetchLayer and _ReadCommands test for the same numbers.
template <class V, class I> struct FormCodes;
template <> struct FormCodes<float, int>
{
    static constexpr unsigned short layer = 127, polyline = 130, hatches = 132;
};
template <> struct FormCodes<unsigned short, unsigned short>
{
    static constexpr unsigned short layer = 128, polyline = 129, hatches = 131;
};
} // namespace

M2DSliceIO_cli::M2DSliceIO_cli() = default;
M2DSliceIO_cli::~M2DSliceIO_cli() = default;

bool M2DSliceIO_cli::_OpenFile(std::string const&, MOpenMode)
{
    return true;
}

// The layers run to the end of the file without a closing record; what is known last goes into the
// header in _CloseFile.
bool M2DSliceIO_cli::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    return true;
}

bool M2DSliceIO_cli::_ReadFooter(ITarget2DSlices*)
{
    return true;
}

bool M2DSliceIO_cli::_WriteHeader(std::vector<ISource2DSlices const*> const&)
{
    m_properties.layerCount = 0;
    // Keeps the first layer of a new file from being compared with the last z of the one before.
    m_layerWritten = false;
    char units[32];
    // The file states the length of a unit, the inverse of the resolution: 200 is written as
    // 0.005, and _ReadHeader inverts and rounds it back to 200.
    _ConvertDoubleToTextValue(units, 1.0 / double(m_properties.resolution), 17, "\n");
    std::string text = "$$HEADERSTART\n$$BINARY\n$$UNITS/";
    text += units;
    text += "$$VERSION/200\n";
    text += labelsByVectorType ? "$$LABEL/1,Hatchings\n$$LABEL/2,DownSkinFills\n$$LABEL/3,UpSkinFills\n"
                               : "$$LABEL/1,part1\n";
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    unsigned short const day = static_cast<unsigned short>(local.tm_mday);
    unsigned short const month = static_cast<unsigned short>(local.tm_mon + 1);
    unsigned short const year = static_cast<unsigned short>(local.tm_year % 100);
    char date[32];
    // The year prints without padding, so years up to 9 get a literal 0 in front. 2007 gives 07
    // and the date keeps six digits, as the fixed header length requires.
    std::snprintf(date, sizeof date, year > 9 ? "$$DATE/%02hu%02hu%hu\n" : "$$DATE/%02hu%02hu0%hu\n", day, month,
                  year);
    text += date;
    text += "$$DIMENSION/";
    char field[32];
    for (int k = 0; k < 6; ++k)
    {
        // Six numbers of 17 characters, each with its separator, reserve 108 bytes for the extent
        // that _CloseFile fills in.
        _ConvertDoubleToTextValue(field, 0.0, 17, k < 5 ? "," : "\n");
        text += field;
    }
    char layers[32];
    std::snprintf(layers, sizeof layers, "$$LAYERS/%06d\n", 0);
    text += layers;
    // No line break follows, because _ReadHeader takes the byte right after this word as the start
    // of the first layer command.
    text += "$$HEADEREND";
    return m_file.WRITE_STRING(text) == text.size();
}

// Completes the header of a written file; a file opened for reading has nothing to fill in. Too
// many layers are refused before the file is touched, so its header then keeps the zeros.
bool M2DSliceIO_cli::_CloseFile()
{
    if (_GetMode() != Write)
        return true;
    if (m_properties.layerCount > MaxHeaderLayers)
    {
        _SetWriteError("more layers than the CLI header can count");
        return false;
    }
    MFile file;
    if (!file.OPEN_UPDATE(_GetFilePath().c_str()))
        return false;
    // Leaves the position behind the keyword, where the first of the six numbers stands.
    if (!file.SEARCH_STRING("$$DIMENSION/", -1, true))
    {
        file.CLOSE();
        return false;
    }
    // A file without layers has no extent: its header keeps zeros.
    bool const hasExtent = m_properties.xMin <= m_properties.xMax && m_properties.yMin <= m_properties.yMax &&
                           m_properties.zFirst <= m_properties.zLast;
    double const units = double(m_properties.units);
    // The minimum corner comes first, then the maximum, with x, y and z in each.
    std::int64_t const values[6] = {m_properties.xMin, m_properties.yMin, m_properties.zFirst,
                                    m_properties.xMax, m_properties.yMax, m_properties.zLast};
    std::string text;
    char field[32];
    for (int k = 0; k < 6; ++k)
    {
        _ConvertDoubleToTextValue(field, hasExtent ? double(values[k]) / units : 0.0, 17, k < 5 ? "," : "\n");
        text += field;
    }
    char layers[32];
    // The count line directly follows the extent line in the header, so a single write replaces
    // both.
    std::snprintf(layers, sizeof layers, "$$LAYERS/%06zu\n", std::size_t(m_properties.layerCount));
    text += layers;
    bool const written = file.WRITE_STRING(text) == text.size();
    // CLOSE stands first so that it also runs after a short write; either failure makes the result
    // false.
    return file.CLOSE() && written;
}

// Checks all that the 16-bit form could not hold, apart from z, which _WriteLayer tests. Hatch
// counts need no check because long blocks are split when written.
bool M2DSliceIO_cli::_FitsShortForm(std::vector<M2DSlice const*> const& slices) const
{
    double const step = LayerFileSupport::StepOf(m_properties);
    for (M2DSlice const* slice : slices)
    {
        for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            // A closed contour is written with its first point repeated, so 65535 points fit when
            // it is open but not when it is closed.
            if (c->GetNumPoints() + (c->IsClosed() ? 1 : 0) > 65535)
                return false;
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                if (!_FitsShort(double(p->x), step) || !_FitsShort(double(p->y), step))
                    return false;
        }
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            for (M2DSliceVector const& v : *b)
                if (!_FitsShort(double(v.x1), step) || !_FitsShort(double(v.y1), step) ||
                    !_FitsShort(double(v.x2), step) || !_FitsShort(double(v.y2), step))
                    return false;
    }
    return true;
}

bool M2DSliceIO_cli::_WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                                 M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    if (binaryFormat == 1)
        return _TypedWriteLayer<float, int>(z, slices, sources, 2147483647);
    if (binaryFormat == 0)
    {
        // Tested before a byte of the layer is written, so a refused layer leaves no half command
        // in the file.
        if (!_FitsShort(double(z), LayerFileSupport::StepOf(m_properties)) || !_FitsShortForm(slices))
        {
            _SetWriteError("a value outside the range of the short CLI form");
            return false;
        }
        return _TypedWriteLayer<unsigned short, unsigned short>(z, slices, sources, 65535);
    }
    return false;
}

template <class V, class I>
bool M2DSliceIO_cli::_TypedWriteLayer(long z, std::vector<M2DSlice const*> const& slices,
                                      std::vector<ISource2DSlices const*> const& sources, std::int64_t blockLimit)
{
    using Codes = FormCodes<V, I>;
    double const step = LayerFileSupport::StepOf(m_properties);
    V const fileZ = _ToFile<V>(double(z), step);
    // Compares the values as they stand in the file, not the internal heights. With a step of 5,
    // heights 100 and 102 both become 20 in the short form, so the second is refused.
    if (m_layerWritten && !(double(fileZ) > m_lastWrittenZ))
    {
        _SetWriteError("the layer at z " + std::to_string(z) +
                       " is closer to the layer below than the file's resolution can tell apart");
        return false;
    }
    m_layerWritten = true;
    m_lastWrittenZ = double(fileZ);
    _Put(m_file, Codes::layer);
    _Put(m_file, fileZ);
    for (std::size_t k = 0; k < slices.size(); ++k)
    {
        M2DSlice const& slice = *slices[k];
        // The id is the slice's place in this layer's list; the reader stores it as the model
        // index.
        I const id = static_cast<I>(k);
        auto writeContours = [&]() {
            for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
            {
                std::uint64_t const n = c->GetNumPoints();
                if (n == 0)
                    continue;
                bool const closed = c->IsClosed();
                _Put(m_file, Codes::polyline);
                _Put(m_file, id);
                // 2 marks an open line, 1 an outer and 0 an inner closed contour, as
                // _TypedReadContour expects.
                _Put(m_file, static_cast<I>(!closed ? 2 : (c->IsOuter() ? 1 : 0)));
                // The count includes the repeated first point: a closed square of 4 points is
                // written as 5.
                _Put(m_file, static_cast<I>(n + (closed ? 1 : 0)));
                M2DSliceContourPoint const* p = c->GetFirstPoint();
                for (std::uint64_t i = 0; i < n; ++i, p = p->next)
                {
                    _Put(m_file, _ToFile<V>(double(p->x), step));
                    _Put(m_file, _ToFile<V>(double(p->y), step));
                }
                if (closed)
                {
                    _Put(m_file, _ToFile<V>(double(c->GetFirstPoint()->x), step));
                    _Put(m_file, _ToFile<V>(double(c->GetFirstPoint()->y), step));
                }
            }
        };
        auto writeHatches = [&]() {
            for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            {
                std::size_t const total = b->size();
                // In the short form a block of 70000 hatches becomes two commands, of 65535 and
                // 4465. An empty block writes nothing.
                for (std::size_t first = 0; first < total; first += std::size_t(blockLimit))
                {
                    std::size_t const run = std::min<std::size_t>(std::size_t(blockLimit), total - first);
                    _Put(m_file, Codes::hatches);
                    _Put(m_file, id);
                    _Put(m_file, static_cast<I>(run));
                    for (std::size_t i = first; i < first + run; ++i)
                    {
                        M2DSliceVector const& v = (*b)[i];
                        _Put(m_file, _ToFile<V>(double(v.x1), step));
                        _Put(m_file, _ToFile<V>(double(v.y1), step));
                        _Put(m_file, _ToFile<V>(double(v.x2), step));
                        _Put(m_file, _ToFile<V>(double(v.y2), step));
                    }
                }
            }
        };
        // The order is chosen for each slice from its own source, so it can change within a layer.
        if (LayerFileSupport::ContoursFirst(LayerFileSupport::SourceOf(sources, k)))
        {
            writeContours();
            writeHatches();
        }
        else
        {
            writeHatches();
            writeContours();
        }
    }
    return true;
}

// Adds up sizes from the layout that _TypedWriteLayer produces, without writing; a change to the
// commands there has to be repeated here.
void M2DSliceIO_cli::_EstimateFileSizesIndividualSlices(ISource2DSlices const& source, EstimatedRange& header,
                                                        std::vector<EstimatedRange>& layers)
{
    header = EstimatedRange();
    header.size = HeaderBytes + (labelsByVectorType ? LabelsByTypeExtraBytes : 0);
    std::int64_t const v = binaryFormat == 0 ? 2 : 4; // bytes of a coordinate, id or count
    layers.clear();
    std::vector<boost::shared_ptr<M2DSlice const>> slices;
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        EstimatedRange r;
        r.count = 1;
        // The two-byte command code and z: 6 bytes in the long form, 4 in the short one.
        r.size = 2 + v;
        r.zFirst = r.zLast = source.GetSliceZPosition(i);
        source.GetSlices(slices, i);
        for (auto const& slice : slices)
        {
            if (!slice)
                continue;
            // Code, three fields (id, direction, count) and two coordinates a point. A closed
            // square in the long form takes 2 + 12 + 40 = 54 bytes.
            for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
                if (c->GetNumPoints() > 0)
                    r.size += 2 + 3 * v + 2 * v * std::int64_t(c->GetNumPoints() + (c->IsClosed() ? 1 : 0));
            // Code, two fields (id, count) and four coordinates a hatch: 10 hatches in the long
            // form take 2 + 8 + 160 = 170 bytes.
            for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                if (!b->empty())
                    r.size += 2 + 2 * v + 4 * v * std::int64_t(b->size());
        }
        layers.push_back(r);
    }
}
