/*
 * Keeps a component's list of labels and saves or restores each one through LabelSaxRead and
 * LabelSaxWrite, as XML or as a binary record. In XML a texture is a reference that is only noted
 * while reading and looked up later in ResolveReferences; in the binary record it is a registered
 * id that is looked up at once. The binary reader and writer must keep the same field order.
 */
#include "am/assemblies/Labels.h"

#include "EntryLists.h"
#include "SaxValues.h"
#include "TextureReferences.h"

#include "am/assemblies/StlFileIO.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "common/filesystem/MFile.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"

#include <algorithm>
#include <cstdint>

namespace TrevAM
{

namespace
{

// The smallest record of one label: an empty identifier, an empty property set, no hard copy, the texture
// identifier and the parameters with empty texts.
constexpr std::uint64_t kLabelRecordBytes = 2 + 4 + 1 + 8 + (1 + 2 + 2 + 4 + 16 + 4 + 8 + 16);

} // namespace

// Identifiers for the first five labels read from XML, chosen by position in the list.
char const* const Labels::FixedGuids[5] = {
    "{51CADF68-C1CD-40AE-BE21-7207332A800C}", "{97BC0F1E-3E8A-4AB6-928B-4341BFDDA9AE}",
    "{5AB715B2-58C6-4D54-AA79-96519A0BD06F}", "{42EC8A93-8874-463A-880A-DEB8A5D3176B}",
    "{6C14311D-8C0D-4BA3-B5E2-3CF79EF01820}"};

Labels::~Labels()
{
    _Clear();
}

Labels& Labels::operator=(Labels const& other)
{
    // Without this test, clearing the list would also empty the source.
    if (this == &other)
        return *this;
    _Clear();
    // Each label is created for this object's own component and then assigned from the other
    // list's label.
    for (auto const& label : other.m_labels)
        *AddLabel(nullptr) = *label;
    return *this;
}

// The list owns the new label. The returned pointer is for use while the label stays in the list.
Label* Labels::AddLabel(MStlTexture* texture)
{
    m_labels.push_back(boost::shared_ptr<Label>(new Label(m_component, texture)));
    return m_labels.back().get();
}

void Labels::RemoveLabel(Label& label)
{
    EntryLists::Remove(m_labels, label);
}

void Labels::_Clear()
{
    m_labels.clear();
}

bool Labels::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Label")
        return false;
    Label* label = AddLabel(nullptr);
    // The new label is already counted, so the first one takes entry 0 and the fifth entry 4; from
    // the sixth on none is assigned. A Guid element inside the label replaces this identifier when
    // it is read afterwards.
    if (m_labels.size() <= 5)
        label->SetGuid(FixedGuids[m_labels.size() - 1]);
    reader.PushTagHandlerHelper(new LabelSaxRead(label, QRXFileContextRead()));
    return true;
}

bool Labels::Write(MSAXWriter& writer) const
{
    QRXFileContextWrite const context;
    return EntryLists::WriteElements(writer, "Label", m_labels, [&](Label const* label, MSAXWriter& w) {
        return LabelSaxWrite(label, context).Write(w);
    });
}

// Reads into a separate list and swaps it in only when all records were read, so a failure leaves
// the present labels in place.
bool Labels::_ReadFileIO()
{
    std::vector<boost::shared_ptr<Label>> read;
    QRXFileContextRead const context;
    bool const ok = EntryLists::ReadRecords(*m_file, kLabelRecordBytes, [&] {
        // The label enters the list before its record is read, so it is released with the list if
        // reading fails.
        read.push_back(boost::shared_ptr<Label>(new Label(m_component, nullptr)));
        return LabelSaxRead(read.back().get(), context).ReadFileIO(*m_fileIO);
    });
    if (ok)
        m_labels.swap(read);
    return ok;
}

// Each record is written by LabelSaxWrite in the layout that LabelSaxRead expects; nothing is
// added around a label here.
bool Labels::_WriteFileIO() const
{
    QRXFileContextWrite const context;
    return EntryLists::WriteRecords(*m_file, m_labels, [&](Label const* label) {
        return LabelSaxWrite(label, context).WriteFileIO(*m_fileIO);
    });
}

bool LabelSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "QRXProperties")
    {
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_label->GetPropertiesUpdate(), false));
        return true;
    }
    if (tag == "Guid")
    {
        m_label->SetGuid(SaxValues::ReadText(reader));
        return true;
    }
    if (tag == "Texture")
    {
        // Only records the reference. The texture is set on the label later, in ResolveReferences.
        TextureReferences::ReadElement(reader, this, {m_pendingTexture, m_hasPendingTexture});
        return true;
    }
    if (tag == "Properties")
    {
        // The parameters are part of the label and read their own elements, so they are pushed
        // directly, while the handlers created with new go through PushTagHandlerHelper.
        reader.PushTagHandler(&m_label->GetParametersUpdate());
        return true;
    }
    if (tag == "HardCopy")
    {
        auto* mesh = new MStlBase();
        // The label receives the mesh while it is still empty; the persister pushed below then
        // fills that same object.
        m_label->SetHardCopy(mesh);
        auto* persister = new MSaxStlBase(mesh);
        persister->GetOptions().structureOnly = meshOptionFlag;
        reader.PushTagHandlerHelper(persister);
        return true;
    }
    return false;
}

// A label whose XML had no Texture element keeps the texture it has.
void LabelSaxRead::ResolveReferences(MSAXReader& reader)
{
    if (!m_hasPendingTexture)
        return;
    m_label->SetTexture(TextureReferences::Resolve(reader, {m_pendingTexture, m_hasPendingTexture}));
}

// Values go straight into the label as they are read, so a failure halfway leaves it partly
// filled. Labels::_ReadFileIO copes with this by reading into new labels and dropping them on
// failure.
bool LabelSaxRead::_ReadFileIO()
{
    std::string guid;
    if (!_ReadString(guid))
        return false;
    m_label->SetGuid(guid);
    if (!PersistentPropertiesUndoRead(&m_label->GetPropertiesUpdate(), *m_file).Read())
        return false;
    bool hasHardCopy = false;
    if (m_file->READ(&hasHardCopy, 1) != 1)
        return false;
    if (hasHardCopy)
    {
        // An existing hard copy is loaded into rather than replaced; a record without one removes
        // it.
        if (m_label->GetHardCopy() == nullptr)
            m_label->SetHardCopy(new MStlBase());
        if (!StlFileIO::LoadStl(*m_label->GetHardCopy(), *m_file))
            return false;
    }
    else
        m_label->SetHardCopy(nullptr);
    // The type must match the one in _WriteFileIO, since its size sets how many bytes are read.
    unsigned long id = 0;
    if (m_file->READ(&id, 1) != 1)
        return false;
    m_label->SetTexture(TextureReferences::FindRegistered(id));
    return m_label->GetParametersUpdate().ReadFileIO(*m_fileIO);
}

bool LabelSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag("QRXProperties");
    // The cast is needed because the same class serves reading and writing and takes a non-const
    // pointer; only Write is called on it here.
    ok = PersistentPropertiesSax(const_cast<PersistentProperties*>(&m_label->GetProperties()), false)
             .Write(writer) &&
         ok;
    ok = writer.WriteEndTag("QRXProperties") && ok;
    ok = SaxValues::WriteElement(writer, "Guid", m_label->GetGuid()) && ok;
    // Writes a reference to the texture, not its contents.
    ok = writer.WriteReference("Texture", m_label->GetTexture()) && ok;
    ok = writer.WriteStartTag("Properties") && ok;
    ok = m_label->GetParameters().Write(writer) && ok;
    ok = writer.WriteEndTag("Properties") && ok;
    if (MStlBase* hardCopy = m_label->GetHardCopy())
    {
        MSaxStlBase persister(hardCopy);
        persister.GetOptions().structureOnly = general.identityOnly;
        ok = writer.WriteStartTag("HardCopy") && ok;
        ok = persister.Write(writer) && ok;
        ok = writer.WriteEndTag("HardCopy") && ok;
    }
    return ok;
}

// Goes on after a failed write and reports it at the end; the field order is identifier,
// properties, hard copy flag and mesh, texture id, parameters.
bool LabelSaxWrite::_WriteFileIO() const
{
    bool ok = _WriteString(m_label->GetGuid());
    ok = PersistentPropertiesUndoWrite(&m_label->GetProperties(), *m_file).Write() && ok;
    // This flag tells the reader whether a mesh follows; without it the texture id would be taken
    // for mesh data.
    bool const hasHardCopy = m_label->GetHardCopy() != nullptr;
    ok = m_file->WRITE(&hasHardCopy, 1) == 1 && ok;
    if (hasHardCopy)
        ok = StlFileIO::SaveStl(*m_label->GetHardCopy(), *m_file) && ok;
    unsigned long const id = TextureReferences::RegisteredId(m_label->GetTexture());
    ok = m_file->WRITE(&id, 1) == 1 && ok;
    return m_label->GetParameters().WriteFileIO(*m_fileIO) && ok;
}

} // namespace TrevAM
