/*
 * Builds a layer file in memory from the inside out: the static helpers return length-prefixed
 * records as strings, callers join these into a layer's sections, and Layer wraps them and appends
 * them after the header text the constructor wrote. Layers stand in call order, and neither z nor
 * nesting is checked.
 */
#pragma once

#include "LayerFormatTestSupport.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Builds lmf images by hand, from the format's tables.
struct LmfImage
{
    // Open to callers, so a test can append a record that Layer would not form, such as one with
    // its z last.
    std::string bytes;

    explicit LmfImage(std::string const& zUnit = "10000", std::string const& thickness = "1000")
    {
        bytes = "<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n<Origin>hand</Origin>\r\n"
                "<Zunit>" +
                zUnit + "</Zunit>\r\n<LayerThickness>" + thickness +
                "</LayerThickness>\r\n<Part id=\"3\" name=\"first\"></Part>\r\n"
                "<Part name=\"second\" id=\"4\"></Part>\r\n</Header>\r\n";
    }
    // The length counts the payload without the six bytes of id and length: a Float record takes
    // 10 bytes and states 4.
    static std::string Record(unsigned short id, std::string const& payload)
    {
        std::string r;
        Append<unsigned short>(r, id);
        Append<unsigned int>(r, unsigned(payload.size()));
        return r + payload;
    }
    static std::string Float(unsigned short id, float v)
    {
        std::string p;
        Append<float>(p, v);
        return Record(id, p);
    }
    static std::string Int(unsigned short id, int v)
    {
        std::string p;
        Append<int>(p, v);
        return Record(id, p);
    }
    // A contour section of the points (file millimetres) after the given attribute records.
    static std::string Contour(std::vector<std::pair<float, float>> const& points,
                               std::string const& attributes = "")
    {
        // Points go out as given; a ring's first point is not repeated at the end.
        std::string data;
        for (auto const& p : points)
        {
            Append<float>(data, p.first);
            Append<float>(data, p.second);
        }
        return Record(2, attributes + Record(3, data));
    }
    LmfImage& Layer(int z, std::string const& sections)
    {
        bytes += Record(1, Int(12, z) + sections);
        return *this;
    }
    std::string Save(std::string const& name) const
    {
        std::string const path = TrevTest::ScratchPath(name);
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};
