#include "am/common/objects/SaxUtilities.h"
#include "am/qrxfileio/HPBuildPackage.h"
#include "common/shared/MUnit.h"
#include "fileio/sax/MSAXWriter.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <limits>

namespace HP
{
namespace
{

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool FitsIn32Bits(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

/// One contour as a polygon: "Contour" when outer, else "Hole"; points in millimetres.
bool WritePolygon(MSAXWriter& writer, M2DSliceContour const& contour, SVG_WriteOptions const& options)
{
    double const unitsPerMm = static_cast<double>(MUnit::GetIE());
    std::string points;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
    {
        if (!FitsIn32Bits(p->x) || !FitsIn32Bits(p->y))
            return false;
        if (i != 0)
            points += ' ';
        points += Number(static_cast<double>(p->x) / unitsPerMm) + "," +
                  Number(static_cast<double>(p->y) / unitsPerMm);
    }
    bool const outer = contour.IsOuter();
    bool ok = writer.WriteStartTag("polygon");
    if (options.inkscape)
        ok = writer.WriteAttribute(
                 "style", std::string(outer ? "fill:none;stroke:green;stroke-opacity:1;stroke-width:0.1"
                                            : "fill:none;stroke:red;stroke-opacity:1;stroke-width:0.1")) &&
             ok;
    ok = writer.WriteAttribute("hp3d:type", std::string(outer ? "Contour" : "Hole")) && ok;
    ok = writer.WriteAttribute("points", points) && ok;
    return writer.WriteEndTag("polygon") && ok;
}

class SliceStackSVG : public ISAXPersist
{
public:
    SliceStackSVG(ISource2DSlices const& slices, SVG_WriteOptions const& options)
        : m_slices(slices), m_options(options)
    {
    }

    bool Write(MSAXWriter& writer) const override
    {
        std::string const svg = "http://www.w3.org/2000/svg";
        std::string const width = Number(m_options.pageWidth);
        std::string const height = Number(m_options.pageHeight);
        bool ok = writer.WriteAttribute("xmlns", svg);
        ok = writer.WriteAttribute("xmlns:hp3d", svg) && ok;
        ok = writer.WriteAttribute("xmlns:sodipodi",
                                   std::string("http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd")) &&
             ok;
        ok = writer.WriteAttribute("xmlns:inkscape",
                                   std::string("http://www.inkscape.org/namespaces/inkscape")) &&
             ok;
        ok = writer.WriteAttribute("width", width + "mm") && ok;
        ok = writer.WriteAttribute("height", height + "mm") && ok;
        if (m_options.inkscape)
        {
            ok = writer.WriteAttribute("viewBox", "0 0 " + width + " " + height) && ok;
            ok = writer.WriteStartTag("sodipodi:namedview") && ok;
            ok = writer.WriteAttribute("inkscape:document-units", std::string("mm")) && ok;
            ok = writer.WriteEndTag("sodipodi:namedview") && ok;
        }
        unsigned long const n = m_slices.GetNumSlices();
        for (unsigned long i = 0; i < n; ++i)
        {
            ok = writer.WriteStartTag("g") && ok;
            if (m_options.inkscape)
            {
                ok = writer.WriteAttribute("inkscape:label", "Layer " + std::to_string(i + 1)) && ok;
                ok = writer.WriteAttribute("inkscape:groupmode", std::string("layer")) && ok;
                ok = writer.WriteAttribute("id", "layer" + std::to_string(i + 1)) && ok;
            }
            ok = writer.WriteAttribute("hp3d:z_start", std::to_string(i)) && ok;
            ok = writer.WriteAttribute("hp3d:z_end", std::to_string(i)) && ok;
            if (boost::shared_ptr<M2DSlice const> slice = m_slices.GetSlice(i))
                for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr;
                     c = c->GetNextContour())
                    if (!WritePolygon(writer, *c, m_options))
                        return false;
            ok = writer.WriteEndTag("g") && ok;
        }
        return ok;
    }

private:
    ISource2DSlices const& m_slices;
    SVG_WriteOptions const& m_options;
};

} // namespace

bool WriteSVGFile(std::string const& path, ISource2DSlices const& slices, SVG_WriteOptions const& options)
{
    TrevAM::SaxUtilities::WriteOptions write;
    write.plainXML = true;
    write.projectTag = "svg";
    write.namespaceName.clear();
    write.namespaceValue.clear();
    return TrevAM::SaxUtilities::WriteFile(path, SliceStackSVG(slices, options), write);
}

} // namespace HP
