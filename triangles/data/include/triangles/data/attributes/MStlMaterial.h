#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <string>

// The material of a mesh: four colours (red in the low byte) and a shininess.
class MStlMaterial
{
public:
    MStlMaterial() = default;
    // No effect.
    void Reset() {}

    // The diffuse colour is the material's RGB colour.
    void SetRGB(unsigned int rgb) { m_diffuse = rgb; }
    unsigned int GetRGB() const { return m_diffuse; }
    // Set by readers of colour-carrying files when the file gave the colour; not persisted.
    void SetColorIsReadFromFile(bool const& flag) { m_color_read_from_file = flag; }
    bool GetColorIsReadFromFile() const { return m_color_read_from_file; }

    // All six fields equal (shininess exactly).
    bool operator==(MStlMaterial const& other) const = default;

    unsigned int m_ambient = 0xFF808080u;
    unsigned int m_diffuse = 0xFFC0C0C0u;
    unsigned int m_specular = 0xFF808080u;
    unsigned int m_emissive = 0xFF000000u;
    float m_shininess = 20.0f;
    bool m_color_read_from_file = false;
};

// Reads and writes a material as the children "Ambient", "Diffuse", "Specular", "Emissive" and
// "Shininess" of the element the mesh persistence opens.
class MStlMaterialSax : public ISAXPersistHelper
{
public:
    // Binds the material (not owned; must outlive this object).
    explicit MStlMaterialSax(MStlMaterial* material) : _material(material) {}

    // Reads one of the five tags into the material; false for any other tag or an unreadable value.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // Writes the five elements; false when a write failed.
    bool Write(MSAXWriter& writer) const override;

private:
    MStlMaterial* _material;
};
