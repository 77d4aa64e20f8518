#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>

// What a texture's image displaces: a height map between the black and the white displacement. Lengths
// in internal mesh units. Persists itself as the elements "Enabled", "DispWhite", "DispBlack", "MaxError"
// and "MinEdgeLength".
class MStlTextureParametersDisplacement : public ISAXPersist
{
public:
    // Enabled, 0.1 mm white, 0 black, 0.05 mm error, 1 mm shortest edge (from MUnit::GetIE()).
    MStlTextureParametersDisplacement();

    bool Write(MSAXWriter& writer) const override;
    // A member's element reads into it (true); any other tag is refused.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

    bool m_enabled = true;
    std::int64_t m_dispWhite = 0;
    std::int64_t m_dispBlack = 0;
    std::int64_t m_maxError = 0;
    std::int64_t m_minEdgeLength = 0;
};

// A texture that is a rendered text label. Lengths in internal mesh units. Persists itself as "Enabled",
// "Template", "Font", "Bold", "Italic", "Underline", "Strikeout", "MaxEdge" and "Height".
class MStlTextureParametersLabel : public ISAXPersist
{
public:
    // Enabled, empty template and font, no style, 0.1 mm longest edge, 1 mm height.
    MStlTextureParametersLabel();

    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

    bool m_enabled = true;
    std::string m_template;
    std::string m_font;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeout = false;
    std::int64_t m_maxEdge = 0;
    std::int64_t m_height = 0;
};
