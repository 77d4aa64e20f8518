/*
 * Collects platforms, parts, meshes and slice stacks and writes them as one QRX file. WriteFile
 * completes the lists, wraps their entries in project objects for a SaxProjectWriter, detects the
 * features in use and lets the container write; the nested class supplies the SAX writer, the
 * header and the external properties. The header depends on the detected features, so detection
 * has to come before the write. The lists hold plain pointers, so the objects behind them must
 * stay alive until WriteFile has returned.
 */
#include "am/qrxfileio/QRXFileWriter.h"

#include "QRXSideFiles.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/common/properties/FileContent.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXProjectObjects.h"
#include "am/qrxfileio/QRXSupportHandler.h"
#include "fileio/sax/SAXWriter.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/project/TrevSaxProject.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

namespace TrevAM
{

namespace
{

// The default product shared by all writers of the process; the mutex guards the string, as one
// thread may set it while another constructs a writer.
struct DefaultProduct
{
    std::mutex mutex;
    std::string product;
};

// A function-local static is built on the first call, so the value exists even for a writer
// constructed during static initialisation elsewhere.
DefaultProduct& g_default_qrx_product()
{
    static DefaultProduct value;
    return value;
}

std::string CurrentDefaultProduct()
{
    DefaultProduct& value = g_default_qrx_product();
    std::lock_guard<std::mutex> lock(value.mutex);
    // The copy is made while the lock is still held, so the caller works on a string of its own.
    return value.product;
}

// The aliasing constructor with an empty owner gives a pointer without a reference count: it never
// deletes the object, but does not keep it alive either. The const_cast is needed because the
// result points to a non-const T.
template <class T> std::shared_ptr<T> Unowned(T const* object)
{
    return std::shared_ptr<T>(std::shared_ptr<T>(), const_cast<T*>(object));
}

} // namespace

/// The SAX writer of a QRX file: also the file-content context, so that embedded files go in as blobs when
/// the write context asks for it.
class QRXSAXWriter : public TrevSAX::SAXWriter, public FileContentWriteContext
{
public:
    explicit QRXSAXWriter(bool useBlobs) : TrevSAX::SAXWriter(nullptr) { m_use_blob = useBlobs; }
};

/// The container of a QRX file: the QRX header and the database's external properties around the
/// container's own frame.
class QRXFileWriter::SaxProjectWriter : public TrevSaxProjectWriter
{
public:
    explicit SaxProjectWriter(QRXFileWriter& writer) : m_writer(writer) {}

protected:
    bool _InitializeSaxWriter() override
    {
        // The flag is read at the moment this runs; _DetectUsedFeatures turns it off for the
        // Default product, so that has to have happened before.
        auto writer = std::make_unique<QRXSAXWriter>(m_writer.qrxProperties.enabled);
        writer->SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        SetSaxWriter(std::move(writer));
        return true;
    }

    bool _WriteCompatibilityInfo() override
    {
        // Settles the compatible versions before the base class writes its compatibility
        // information. The order of the output is file type, container information, feature list.
        m_writer.DetermineForwardCompatibility();
        QRXFileTypeInfo::ContentInfo& content = m_writer.GetFileTypeInfo().Content;
        content.HasExternalProperties = m_writer._HasExternalProperties();
        content.NumberOfPlatforms = m_writer.m_platforms.size();
        content.NumberOfUniqueParts = m_writer.m_uniqueParts.size();
        QRXFileCompatibilityWrite const header(m_writer);
        bool ok = header.WriteFileInfo(*GetSaxWriter());
        ok = TrevSaxProjectWriter::_WriteCompatibilityInfo() && ok;
        return header.WriteQRX3Features(*GetSaxWriter()) && ok;
    }

    bool _WriteObjects() override
    {
        bool ok = true;
        // The same test sets HasExternalProperties in the header, so the flag and the presence of
        // this element agree.
        if (m_writer._HasExternalProperties())
        {
            DatabaseExternalPropertiesSax properties(&m_writer.m_database->GetExternalProperties());
            ok = GetSaxWriter()->WriteStartTag("ExternalProperties");
            ok = properties.Write(*GetSaxWriter()) && ok;
            ok = GetSaxWriter()->WriteEndTag("ExternalProperties") && ok;
        }
        // Unlike in the header, a failure ends the output here: the objects are not written after
        // the properties have failed.
        return ok && TrevSaxProjectWriter::_WriteObjects();
    }

private:
    QRXFileWriter& m_writer;
};

QRXFileWriter::QRXFileWriter()
{
    // With no default set, the writer keeps the identification from the QRXFileCompatibility
    // constructor, TrevQRX 3.0. A default that IdentifyAs does not know makes this constructor
    // throw std::logic_error.
    std::string const product = CurrentDefaultProduct();
    if (!product.empty())
        IdentifyAs(product, -1, -1);
}

QRXFileWriter::~QRXFileWriter() = default;

// Affects writers constructed afterwards; existing ones keep their product. The name is not
// checked until such a writer is constructed.
void QRXFileWriter::SetDefaultVersion(std::string const& product)
{
    DefaultProduct& value = g_default_qrx_product();
    std::lock_guard<std::mutex> lock(value.mutex);
    value.product = product;
}

// Ignores null and platforms already listed, and keeps the order in which they were added.
void QRXFileWriter::AddPlatform(Platform const* platform)
{
    if (platform != nullptr && std::find(m_platforms.begin(), m_platforms.end(), platform) == m_platforms.end())
        m_platforms.push_back(platform);
}

void QRXFileWriter::AddStl(MStlBase const* mesh)
{
    if (mesh != nullptr)
        m_meshes.Insert(mesh);
}

void QRXFileWriter::AddSliceStack(M2DSliceStack const* stack)
{
    if (stack != nullptr)
        m_sliceStacks.Insert(stack);
}

void QRXFileWriter::AddUniquePart(UniquePart const* part)
{
    if (part != nullptr)
        m_uniqueParts.Insert(part);
}

void QRXFileWriter::_AddPlatforms(Database const* database)
{
    for (auto const& platform : database->m_platforms)
        AddPlatform(platform.get());
}

void QRXFileWriter::_AddUniqueParts(Database const* database)
{
    Database::ConstUniqueParts parts;
    database->GetAllUniqueParts(parts);
    // The shared pointers in parts end with this method while the list keeps plain ones, so the
    // database has to hold on to the parts until the file is written.
    for (auto const& part : parts)
        AddUniquePart(part.get());
}

void QRXFileWriter::_AddUniqueParts(Platform const* platform)
{
    std::vector<std::shared_ptr<UniquePart const>> parts;
    platform->GetAllUniqueParts(parts);
    for (auto const& part : parts)
        AddUniquePart(part.get());
}

// Mode 1 overrides two options: identityOnly makes WriteFile set structureOnly on the meshes and
// skipSliceData on the slice stacks, and clearing passedOnFlag turns validation on. In other modes
// the options stay as the caller set them.
void QRXFileWriter::_AdjustAllOptionsToMode()
{
    if (mode != 1)
        return;
    general.passedOnFlag = false;
    general.identityOnly = true;
}

void QRXFileWriter::_OnAddUsedFeatures(QRXFeatures& features) const
{
    // With a database the question goes there, not to the lists, even if just some of its parts
    // are being written.
    if (m_database != nullptr)
    {
        m_database->AddFeatures(features, true, false);
        return;
    }
    for (UniquePart const* part : m_uniqueParts)
        part->QueryQRXFeatures(features);
    for (Platform const* platform : m_platforms)
        platform->QueryQRXFeatures(features);
}

void QRXFileWriter::_OnAddSupportedFeatures(QRXFeatures& features) const
{
    if (m_database != nullptr)
        m_database->AddFeatures(features, false, true);
}

bool QRXFileWriter::_HasExternalProperties() const
{
    return m_database != nullptr && !m_database->GetExternalProperties().GetDatabase().IsEmpty();
}

void QRXFileWriter::_CompleteObjectsLists()
{
    // Determined before the lists are filled: after _AddPlatforms the same test could give false
    // and the rest of the database would be skipped. Meshes and slice stacks added by the caller
    // do not count as a choice, so with them alone the whole database is still written.
    bool const wholeDatabase = m_platforms.empty() && m_uniqueParts.empty();
    if (wholeDatabase && m_database != nullptr)
    {
        _AddPlatforms(m_database);
        for (auto const& entry : m_database->m_stls)
            AddStl(entry->Get());
        for (auto const& entry : m_database->m_sliceStacks)
            AddSliceStack(entry->Get());
    }
    // No parts are gathered when instancesOnly is set without withUniqueParts. For a selection,
    // the parts of the chosen platforms join those the caller added.
    if (m_database != nullptr && (!partInstances.instancesOnly || partInstances.withUniqueParts))
    {
        if (wholeDatabase)
            _AddUniqueParts(m_database);
        else
            for (Platform const* platform : m_platforms)
                _AddUniqueParts(platform);
    }
    // Shapes that a part does not own are listed as objects of their own, so that the part can
    // refer to them; shapes it owns are not added here.
    if (shapes.meshByReference)
        for (UniquePart const* part : m_uniqueParts)
        {
            if (part->GetStl() != nullptr && !part->GetOwnsStl())
                AddStl(part->GetStl());
            if (part->GetSliceStack() != nullptr && !part->GetOwnsSliceStack())
                AddSliceStack(part->GetSliceStack());
        }
}

void QRXFileWriter::_DetectUsedFeatures()
{
    QRXFeatures& features = GetFeatures();
    if (_HasExternalProperties())
        features.hasExternalProperties = true;
    // The Default product goes without QRX properties, which also skips the search for attachments
    // below.
    if (GetProduct() == QRXFileProductNames::Default)
        qrxProperties.enabled = false;
    if (qrxProperties.enabled)
    {
        bool attachments = std::any_of(m_uniqueParts.begin(), m_uniqueParts.end(),
                                       [](UniquePart const* part) { return HasFileAttachmentProperties(*part); });
        for (Platform const* platform : m_platforms)
        {
            // Once an attachment is found, the short circuit skips the remaining searches, which
            // descend through nested properties.
            attachments = attachments || HasFileAttachmentProperties(*platform);
            for (auto const& instance : platform->GetPartInstanceList())
                attachments = attachments || HasFileAttachmentProperties(*instance);
        }
        if (attachments)
            features.hasFileAttachments = true;
    }
    // A used feature raises the level in DetermineForwardCompatibility to 3, whereas attachments
    // and external properties raise it to 2.
    for (M2DSliceStack const* stack : m_sliceStacks)
        if (M2DSliceUtilities::HasQRX3DynamicTypeInfo(*stack))
            features.AddUsedFeature(FeatureQRX3("DynamicSliceTypeInfo", 1, true));
    _OnAddUsedFeatures(features);
}

bool QRXFileWriter::WriteFile(std::string const& path)
{
    AddFeatures(GetFeatures(), true, false);
    general.folder = std::filesystem::path(path).parent_path().string();
    _CompleteObjectsLists();
    _AdjustAllOptionsToMode();
    m_result = 0;

    SaxProjectWriter container(*this);
    container.SetArchiveOptions(static_cast<ESAXCompressionLevel>(general.compressionLevel), general.archiveFlag);

    // Keeps the support objects alive while the container writes, since it is given plain pointers
    // to them.
    std::vector<std::shared_ptr<ISaxProjectObject>> supports;
    auto const keepSupport = [&supports, this](MStlBase const* mesh)
    {
        if (auto support = GetSupportObjectForWriting(mesh, *this))
            supports.push_back(std::move(support));
    };
    for (MStlBase const* mesh : m_meshes)
    {
        auto* object = new MSaxProjectObjectStl(MStlBaseHandle(const_cast<MStlBase*>(mesh)), MMTransformMatrix(), false);
        object->GetOptions().structureOnly = general.identityOnly;
        container.AddObject(object, true);
        keepSupport(mesh);
    }
    for (M2DSliceStack const* stack : m_sliceStacks)
    {
        auto* object = new SaxProjectObjectSliceStack(const_cast<M2DSliceStack*>(stack), false);
        object->GetOptions().skipSliceData = general.identityOnly;
        container.AddObject(object, true);
    }
    QRXSideFiles sideFiles;
    if (!partInstances.instancesOnly || partInstances.withUniqueParts)
    {
        for (UniquePart const* part : m_uniqueParts)
        {
            auto* object = new SaxProjectObjectUniquePart(Unowned(part), *this, &sideFiles);
            // Decided for each part: by reference if its mesh is in m_meshes and so has an object
            // of its own in the file. A part without a mesh gives false, and the null test keeps
            // Contains from being asked about it.
            object->GetContext().shapes.meshByReference = part->GetStl() != nullptr && m_meshes.Contains(part->GetStl());
            container.AddObject(object, true);
            if (!partInstances.instancesOnly && part->GetStl() != nullptr)
                keepSupport(part->GetStl());
        }
        for (auto const& support : supports)
            container.AddObject(support.get(), false);
    }
    for (Platform const* platform : m_platforms)
        container.AddObject(new SaxProjectObjectPlatform(const_cast<Platform*>(platform), false, *this), true);

    // Needs the completed lists, and has to come before container.Write, where the header is
    // derived from the features.
    _DetectUsedFeatures();
    container.SetValidation(!general.passedOnFlag);
    if (!GetCompatibilityInfo().GetApplicationInfo().m_product.empty())
        container.SetCompatibilityInfo(&GetCompatibilityInfo());
    // The side files are committed after the container was written; if that fails, the short
    // circuit skips Commit. Either failure gives result 2.
    if (!container.Write(path, general.passedOnFlag) || !sideFiles.Commit())
    {
        m_result = 2;
        return false;
    }
    return m_result == 0;
}

} // namespace TrevAM
