#pragma once

#include "am/common/objects/ObjectPersistence.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/common/properties/PersistentProperties.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class MStlBase;
class MStlTexture;

namespace TrevAM
{

class AssemblyComponent;

/// The parameters of one label (lengths in internal units): the lettering of the mesh texture's label
/// parameters, how the text fits its region, the relief mode and its bounds below (Z1) and above (Z2) the
/// surface.
class LabelParameters : public MStlTextureParametersLabel, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    struct ModeResize
    {
        bool AutoShrink = true;
        bool AutoExpand = false;
    };
    struct ModeAlign
    {
        bool CenterVertical = true;
        bool CenterHorizontal = true;
    };
    enum eMode3D : std::int32_t
    {
        Raised = 0,
        Engraved = 1,
        Solid = 2
    };

    /// Engraved, Z1 -0.5 mm, Z2 +0.5 mm (rounded half away from zero), the base's defaults.
    LabelParameters();
    LabelParameters(LabelParameters const& other);
    /// Copies every parameter.
    LabelParameters& operator=(LabelParameters const& other);

    /// The base's elements, then "ModeResize", "ModeAlign", "Mode3D" (not for an unknown mode), "Z1", "Z2".
    bool Write(MSAXWriter& writer) const override;
    /// "Z2" applies ValidateParametersFromPelorin after reading.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// A Z2 of exactly +0.5 mm becomes minus Z1.
    void ValidateParametersFromPelorin();

    ModeResize m_modeResize;
    ModeAlign m_modeAlign;
    eMode3D m_mode3D = Engraved;
    std::int64_t m_z1 = 0;
    std::int64_t m_z2 = 0;

protected:
    bool _ReadFileIO() override;
    bool _WriteFileIO() const override;
};

/// One label of a component: a texture of the component's mesh that marks its region, an identifier, the
/// parameters, a property set and an optional cached copy of its textured triangles.
class Label
{
public:
    using TextureHandle = MRegisteredHandle<MRegisteredID<MStlTexture>, MStlTexture>;

    /// A label of the component on the texture (may be null; registered when not yet) with a new upper-case
    /// GUID; the texture's label parameters, when it has them, give the lettering.
    Label(AssemblyComponent const* component, MStlTexture* texture);
    ~Label();
    Label(Label const&) = delete;
    /// Copies the parameters and points at the copy of the other's texture: in a copy of the other's hard
    /// copy, or in this component's mesh through the cloner of the surrounding component copy. The
    /// identifier and the properties stay.
    Label& operator=(Label const& other);

    /// The texture's name; empty without a texture.
    std::string GetName() const;
    AssemblyComponent const* GetComponent() const { return m_component; }
    std::string const& GetGuid() const { return m_guid; }
    void SetGuid(std::string const& guid) { m_guid = guid; }
    void _CreateUniqueGuid();
    LabelParameters const& GetParameters() const { return *m_parameters; }
    LabelParameters& GetParametersUpdate() { return *m_parameters; }
    MStlTexture* GetTexture() const { return m_texture.GetObject(); }
    void SetTexture(MStlTexture* texture) { m_texture = texture; }
    MStlBase* GetHardCopy() const { return m_hardCopy; }
    /// Replaces the hard copy (owned; null deletes it).
    void SetHardCopy(MStlBase* mesh);
    PersistentProperties const& GetProperties() const { return m_properties; }
    PersistentProperties& GetPropertiesUpdate() { return m_properties; }

    /// Copies the texture's triangles into an own mesh and points at the copied texture (once).
    void CacheTexture();
    /// Appends the label's lines of the component's property text.
    void AddPropertiesTo(std::ostringstream& out) const;

private:
    std::string m_guid;
    AssemblyComponent const* m_component;
    LabelParameters* m_parameters;
    TextureHandle m_texture;
    MStlBase* m_hardCopy = nullptr;
    PersistentProperties m_properties;
};

/// The labels of one component, persisted as "Label" elements and in undo records.
class Labels : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    /// The fixed identifiers that the first five labels read without "Guid" get.
    static char const* const FixedGuids[5];

    explicit Labels(AssemblyComponent* component) : m_component(component) {}
    ~Labels() override;
    Labels(Labels const&) = delete;
    /// New labels of this list's component assigned from the other's (Label::operator=).
    Labels& operator=(Labels const& other);

    /// A new label of the list's component on the texture, owned by the list.
    Label* AddLabel(MStlTexture* texture);
    /// Removes that very label (nothing when it is not in the list).
    void RemoveLabel(Label& label);
    void Clear() { _Clear(); }
    void _Clear();
    std::vector<boost::shared_ptr<Label>> const& GetLabels() const { return m_labels; }
    AssemblyComponent* GetComponent() const { return m_component; }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    /// The list is replaced only by a completely read one; a count larger than the rest of the file can
    /// hold is a format error (false, the list unchanged).
    bool _ReadFileIO() override;
    bool _WriteFileIO() const override;

private:
    AssemblyComponent* m_component;
    std::vector<boost::shared_ptr<Label>> m_labels;
};

/// Reads one "Label" element or one label's undo record.
class LabelSaxRead : public ISAXPersistHelper, public IUndoPersistRead, public QRXFileObjectRead
{
public:
    LabelSaxRead(Label* label, QRXFileContextRead const& context) : QRXFileObjectRead(context), m_label(label)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;

protected:
    bool _ReadFileIO() override;

private:
    Label* m_label;
    ISAXReference* m_pendingTexture = nullptr;
    bool m_hasPendingTexture = false;
};

/// Writes one "Label" element's content or one label's undo record.
class LabelSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public QRXFileObjectWrite
{
public:
    LabelSaxWrite(Label const* label, QRXFileContextWrite const& context)
        : QRXFileObjectWrite(context), m_label(label)
    {
    }
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteFileIO() const override;

private:
    Label const* m_label;
};

} // namespace TrevAM
