/*
 * Reads a QRX project file and, if a database is set, puts the result into it. ReadFile prepares
 * the lists of parts, registers handlers for platforms, parts, slice stacks and supports with a
 * SaxProjectReader, and has that parse the file; the nested class adds the root check, the feature
 * check and the external properties. If slice stacks are deferred, _Finalize starts a second read
 * of the same path on a thread held by the QRXFileReaderThreadManager, whose destructor waits for
 * it.
 */
#include "am/qrxfileio/QRXFileReader.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXProjectObjects.h"
#include "am/qrxfileio/QRXSupportHandler.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackReferenceQueue.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/project/TrevSaxProject.h"

#include <filesystem>
#include <stdexcept>

namespace TrevAM
{

namespace
{

// Leaves a parse at the end of a feature list that this reader cannot honour.
struct UnsupportedFeature : std::runtime_error
{
    UnsupportedFeature() : std::runtime_error("The file uses a QRX3 feature that this reader does not support.") {}
};

} // namespace

QRXFileReaderThreadManager::Instance::~Instance()
{
    // A std::thread destroyed while still joinable calls std::terminate, so the instance waits
    // here until its read has finished.
    if (m_thread.joinable())
        m_thread.join();
}

QRXFileReaderThreadManager::~QRXFileReaderThreadManager()
{
    // Removes the instances one by one from the back; a removal blocks until that instance's
    // thread has ended.
    while (!m_instances.empty())
        m_instances.pop_back();
}

/// The container of a QRX file: the feature list, the external properties and the result codes raised
/// while parsing, around the container's own handling.
class QRXFileReader::SaxProjectReader : public TrevSaxProjectReader
{
public:
    explicit SaxProjectReader(QRXFileReader& reader)
        : TrevSaxProjectReader(true, false), m_reader(reader), m_compatibilityRead(reader)
    {
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (reader.GetNumParentTags() == 0)
        {
            // Whatever another program's file holds, it is not to be read as a project.
            std::size_t const colon = tag.rfind(':');
            // The prefix is skipped: in "a:ProjectFile" the colon is at 1 and the comparison
            // starts at 2; without a colon it starts at 0.
            if (tag.compare(colon == std::string::npos ? 0 : colon + 1, std::string::npos, RootTag) != 0)
                throw TrevSDK::FileIO::MSAXError::MGenericRead(
                    "The file's root element \"" + tag + "\" is not that of a project file.", 0);
        }
        if (tag == "ExternalProperties")
        {
            std::string const parent = reader.GetParentTag(1);
            if (parent == "Object" || parent == "Objects")
            {
                // Without a database there is nothing to merge the properties into, so the element
                // is reported as not handled.
                if (m_reader.m_database == nullptr)
                    return false;
                reader.PushTagHandlerHelper(new DatabaseExternalPropertiesSax(&m_externalProperties));
                return true;
            }
        }
        // Asked before the base class, so that the feature list is caught here; tags it declines
        // go on to the container.
        if (m_compatibilityRead.HandleTag(tag, reader))
            return true;
        return TrevSaxProjectReader::HandleTag(tag, reader);
    }

    void HandleEndTag(std::string const& tag) override
    {
        if (tag != "QRX3")
            return;
        // The check waits for the end tag because the list is complete by then. It ends the parse
        // for a major version above 2; at 2 or below, reading goes on even with unsupported
        // features.
        std::vector<FeatureQRX3> unsupported;
        if (!m_reader.GetFeatures().AllFeaturesSupported(unsupported) && m_reader.GetMajor() > 2)
        {
            // Recorded before the throw, because ReadFile takes its result from m_codes once the
            // container reports failure.
            m_codes.push_back(eUnsupportedFeature);
            throw UnsupportedFeature();
        }
    }

    /// The local name of the root element of a project file (its prefix is the writer's namespace).
    static constexpr char const* RootTag = "ProjectFile";

    /// The external properties read, kept apart until the whole file was read.
    DatabaseExternalProperties m_externalProperties;
    std::vector<std::int32_t> m_codes;

private:
    QRXFileReader& m_reader;
    QRXFileCompatibilityRead m_compatibilityRead;
};

QRXFileReader::QRXFileReader() = default;
QRXFileReader::~QRXFileReader() = default;

void QRXFileReader::_OnAddUsedFeatures(QRXFeatures& features) const
{
    if (m_database != nullptr)
        m_database->AddFeatures(features, true, false);
}

void QRXFileReader::_OnAddSupportedFeatures(QRXFeatures& features) const
{
    if (m_database != nullptr)
        m_database->AddFeatures(features, false, true);
}

void QRXFileReader::_Prepare(std::string const& path)
{
    m_path = path;
    folder = std::filesystem::path(path).parent_path().string();
    // Lists supplied by the caller are kept. Otherwise the pointers lead to members of this
    // reader, so a copy of the context must not use them after the reader is gone.
    if (uniqueParts.known == nullptr && m_database != nullptr)
    {
        m_database->GetAllUniqueParts(m_databaseParts);
        uniqueParts.known = &m_databaseParts;
    }
    if (uniqueParts.read == nullptr)
        uniqueParts.read = &m_readParts;
    // A reader with deferred turned off skips this, so the second reader started by _Finalize
    // keeps the queue it was handed.
    if (sliceStacks.deferred)
        sliceStacks.queue = std::make_shared<M2DSliceStackReferenceQueue>();
}

void QRXFileReader::_ResolveUnresolvedObjects()
{
    if (m_database != nullptr)
        m_database->ResolveUnresolvedObjects();
}

void QRXFileReader::_Finalize()
{
    if (!sliceStacks.deferred || m_threadManager == nullptr)
        return;
    // The thread works on copies of the context and the path, since this reader may be gone before
    // it runs. Turning deferred off keeps the second reader from starting a third. The part lists
    // are cleared because they can point into this reader; _Prepare then gives the second one a
    // list of its own.
    QRXFileContextRead context = *this;
    context.sliceStacks.deferred = false;
    context.uniqueParts.known = nullptr;
    context.uniqueParts.read = nullptr;
    std::string const path = m_path;
    m_threadManager->Add(std::make_unique<QRXFileReaderThreadManager::Instance>(std::thread(
        [context, path]()
        {
            QRXFileReader second;
            static_cast<QRXFileContextRead&>(second) = context;
            second.ReadFile(path);
        })));
}

bool QRXFileReader::ReadFile(std::string const& path)
{
    // The supported features have to be known before the parse, during which HandleEndTag checks
    // the file's list against them.
    AddFeatures(GetFeatures(), false, true);
    // A deferred read relies on the second pass, and that needs the manager to hold its thread;
    // without one the call fails before anything is prepared.
    if (sliceStacks.deferred && m_threadManager == nullptr)
        return false;
    _Prepare(path);
    m_result = eSuccess;
    // A path that cannot be made canonical (a folder that cannot be searched) is kept as given; the read
    // below then reports it.
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    m_chain.push_back(error ? path : canonical.string());

    // The handlers outlive the container: its destructor detaches them.
    SaxProjectObjectHandlerPlatform platforms(*this);
    SaxProjectObjectHandlerUniquePart partHandler(*this, &m_chain);
    SaxProjectObjectHandlerSliceStack sliceStackHandler;
    std::shared_ptr<ISaxProjectObjectHandler> const support = GetSupportHandlerForReading(*this);
    SaxProjectReader container(*this);
    // A value outside 0 to eReadKeepState is not cast to the enumeration, and the container stays
    // in the mode it already has.
    if (meshCompression >= 0 && meshCompression <= std::int32_t(MSaxStlOptions::eReadKeepState))
        container.SetModelReadMode(static_cast<MSaxStlOptions::MReadMode>(meshCompression));
    container.AddHandler(&platforms);
    container.AddHandler(&partHandler);
    container.AddHandler(&sliceStackHandler);
    if (support)
        container.AddHandler(support.get());
    if (!GetCompatibilityInfo().GetApplicationInfo().m_product.empty())
        container.SetCompatibilityInfo(&GetCompatibilityInfo());

    // The database is filled after a complete parse, so a failed one adds nothing here. On failure
    // the first code in m_codes wins; without one, the container's result 3 becomes
    // eIncompatibleVersion and other results become eReadFailure.
    if (container.Read(path))
    {
        if (m_database != nullptr)
        {
            std::vector<std::shared_ptr<MSaxProjectObjectStl>> meshes;
            container.GetObjects(meshes);
            for (auto const& object : meshes)
                m_database->AddStl(object->GetStl(true).GetObject(), true);
            std::vector<std::shared_ptr<SaxProjectObjectSliceStack>> stacks;
            container.GetObjects(stacks);
            for (auto const& object : stacks)
                m_database->AddSliceStack(object->GetStack(true), true);
            // Parts that were named in the file but hold no data are left out.
            for (auto const& part : *uniqueParts.read)
                if (part->HasData())
                    m_database->AddUniquePart(part);
            std::vector<std::shared_ptr<SaxProjectObjectPlatform>> read;
            container.GetObjects(read);
            for (auto const& object : read)
                m_database->AddPlatform(object->GetPlatform(true));
            m_database->GetExternalProperties().GetDatabase().MergeWithProperties(
                container.m_externalProperties.GetDatabase(), true);
            // Comes last, when the shapes, parts, platforms and properties have all been handed
            // over.
            _ResolveUnresolvedObjects();
        }
    }
    else if (!container.m_codes.empty())
        m_result = container.m_codes.front();
    else
        m_result = container.GetResult() == 3 ? eIncompatibleVersion : eReadFailure;
    m_error = m_result == eSuccess ? std::string() : container.GetError();
    m_chain.pop_back();
    _Finalize();
    return m_result == eSuccess;
}

} // namespace TrevAM
