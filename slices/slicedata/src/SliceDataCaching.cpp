/*
 * Keeps slice stacks for reuse, so that a later request with a matching key need not slice again.
 * Databases register themselves in a process-wide set, and a lookup runs a selector over their
 * entries. An entry has a key and a list of Data objects, each of which can hold a loaded stack, a
 * file or both; the file is read when the stack is first needed. GetSlice and SetSlice shift
 * between the caller's position and the key's, so one entry serves a part at different places. The
 * Sax classes at the end store and restore all this.
 */
#include "slices/slicedata/SliceDataCaching.h"

#include "SaxSupport.h"

#include "slices/slicedata/M2DSliceSax.h"
#include "slices/slicedata/M2DSliceStackSax.h"
#include "slices/slicedata/M2DSliceWholeTransform.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "common/logging/Logging.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <cmath>
#include <locale>
#include <mutex>
#include <set>
#include <stdexcept>

namespace SliceDataCaching
{
// The name is stored with the key's properties. If it changes, entries stored earlier no longer
// pass HasSuitedType when a type is asked for.
std::string const PropertyNameCacheType = "TypeSliceDataCache";
std::string const CacheTypeSlicingStlBase = "StandardSlicerStlBase";
std::string const CacheTypeSlicingUniquePart = "StandardSlicerUniquePart";
} // namespace SliceDataCaching

namespace
{
char const* const kNoStack = "No slice stack inside SliceDataCaching::CachedSliceStack";

std::string Lower(std::string text)
{
    // A default-constructed locale is a copy of the current global one, so the lowering follows
    // the program's locale setting.
    std::locale const locale;
    for (char& c : text)
        c = std::tolower(c, locale);
    return text;
}

// The process-wide set of databases.
struct Registry
{
    std::mutex mutex;
    // The pointers are not owned. The set is ordered by address, so the order in which databases
    // are searched is not the order of their creation.
    std::set<DatabaseCachedSliceStacks*> databases;
};
Registry& TheRegistry()
{
    // The first database constructor creates this object before it finishes, so the registry also
    // outlives databases with static lifetime.
    static Registry registry;
    return registry;
}

void LogCacheFailure(std::string const& what)
{
    TrevSDK::Common::Logging::GetLogger("slices.slicedata")
        .Warning(TrevSDK::Common::Logging::LogMessage("slice cache: ") << what);
}

// The root of an entry's own file ("CachedSliceDataFile").
class DataFileRoot : public ISAXPersist
{
public:
    explicit DataFileRoot(CachedSliceStack::Data* data) : m_read(data), m_data(data) {}
    // The root element itself comes here too; its children are the entry's.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        return m_read.HandleTag(tag, reader) || reader.GetParentTag(1).empty();
    }
    // The false selects the plain stack form. The file form would call ValidateTempFile again
    // while m_file is still unset, and so never end.
    bool Write(MSAXWriter& writer) const override { return CachedSliceStackDataSaxWrite(m_data, false).Write(writer); }

private:
    CachedSliceStackDataSaxRead m_read;
    CachedSliceStack::Data* m_data;
};
} // namespace

// ---- key ----

bool CachedSliceStackKeyInfo::ID::operator==(ID const& other) const
{
    // Both parts are compared without regard to case, so "AB12" and "ab12" name the same part.
    return Lower(revision) == Lower(other.revision) && Lower(global) == Lower(other.global);
}

CachedSliceStackKeyInfo::CachedSliceStackKeyInfo() = default;

void CachedSliceStackKeyInfo::Init(std::string const& cacheType, MStlRevisionSystem::MIDCard const& card,
                                   MMTransformMatrix const* transform, M2DSliceZAreaTypeInfo const& zInfo)
{
    m_properties.SetProperty<std::string>(SliceDataCaching::PropertyNameCacheType, cacheType);
    // Without a transform the key keeps the matrix it already has. That matrix is the reference
    // position for later offsets.
    if (transform != nullptr)
        m_transform = *transform;
    m_id.global = TrevAM::GetStringIDGlobal(card);
    m_id.revision = TrevAM::GetStringIDRevision(const_cast<MStlRevisionSystem::MIDCard&>(card));
    m_zInfo = zInfo;
}

// Compares element by element with a tolerance of 1e-6, so 10 and 10.0000005 count as the same
// position.
bool EqualPositions(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            if (std::fabs(a.GetElement(r, c, false) - b.GetElement(r, c, false)) > 1e-6)
                return false;
    return true;
}

// ---- data entries ----

CachedSliceStack::Data::Data() = default;
CachedSliceStack::Data::~Data() = default;

// Replaces whatever was loaded and clears the failure mark, but leaves m_file alone. A caller that
// goes on to change the stack must also drop the file.
void CachedSliceStack::Data::_SetStack(boost::shared_ptr<M2DSliceStack> stack)
{
    m_failed = false;
    m_loaded = std::make_unique<LoadedData>();
    m_loaded->stack = std::move(stack);
}

void CachedSliceStack::Data::_DropFile() { m_file.reset(); }

M2DSliceStack& CachedSliceStack::Data::_PrepareLoadedStack()
{
    if (!m_loaded)
        _SetStack(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack()));
    return *m_loaded->stack;
}

// Makes sure a stack is in memory: it keeps a loaded one, reads the file if there is one, or else
// starts an empty stack. Pass dropFiles when the stack is about to be changed, because the file
// would then hold old layers.
bool CachedSliceStack::Data::ValidateLoadedData(bool dropFiles)
{
    if (m_loaded)
        return true;
    // A failed read is remembered, so later requests miss at once instead of reading and logging
    // again. With dropFiles the file gets one more try before it is given up.
    if (m_failed && !dropFiles)
        return false;
    if (!m_file)
    {
        _SetStack(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack()));
        return true;
    }
    std::string const path = m_file->GetTempFile() ? m_file->GetTempFile()->GetPath() : std::string();
    DataFileRoot root(this);
    bool ok = false;
    try
    {
        ok = TrevAM::SaxUtilities::ReadFile(path, root);
    }
    catch (std::exception const& e)
    {
        LogCacheFailure(e.what());
        ok = false;
    }
    if (!ok)
    {
        // Never serve a partial stack: the entry stays unloaded and requests miss.
        LogCacheFailure("a cached slice stack could not be read; its layers are sliced anew");
        m_loaded.reset();
        m_failed = true;
        // The entry starts over with an empty stack here, yet the result is still false because
        // the stored layers are gone.
        if (dropFiles)
        {
            m_failed = false;
            m_file.reset();
            _SetStack(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack()));
        }
        return false;
    }
    // A file without a "Stack" element reads without error but creates no stack; it counts as an
    // empty one.
    if (!m_loaded)
        _SetStack(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack()));
    if (dropFiles)
        m_file.reset();
    return true;
}

// With write false this only creates the temporary file, which the reader then fills. With write
// true it also stores the loaded stack in it. An existing file is kept as it is and not written
// again.
bool CachedSliceStack::Data::ValidateTempFile(bool write) const
{
    if (m_file)
        return true;
    auto file = std::make_unique<TrevAM::FileContent>();
    file->CreateTempFile(true);
    if (write)
    {
        TrevAM::SaxUtilities::WriteOptions options;
        options.plainXML = false;
        options.projectTag = "CachedSliceDataFile";
        DataFileRoot root(const_cast<Data*>(this));
        if (!file->GetTempFile() || !TrevAM::SaxUtilities::WriteFile(file->GetTempFile()->GetPath(), root, options))
        {
            LogCacheFailure("a cached slice stack could not be written");
            return false;
        }
    }
    // Set only after the write has succeeded, so a failed attempt leaves no half-written file
    // behind and the next call tries again.
    m_file = std::move(file);
    return true;
}

// ---- cached stack ----

CachedSliceStack::CachedSliceStack(CachedSliceStackKeyInfo const& key) : m_key(key) {}

CachedSliceStack::Data& CachedSliceStack::_First() const
{
    // A new entry has no Data until SetSliceStack or the reader adds one. Until then GetStack,
    // GetSlice and SetSlice throw instead of reporting a miss.
    if (m_data.empty())
        throw std::runtime_error(kNoStack);
    return *m_data.front();
}

// Loads each Data, although only the first one's stack is returned. The stack is in the key's
// position; GetAdditionalTransformation gives the remaining shift.
M2DSliceStack* CachedSliceStack::GetStack() const
{
    Data& first = _First();
    for (auto const& d : m_data)
        d->ValidateLoadedData(false);
    return first.GetLoadedStack();
}

// Unreadable entries are left out, so a position in the result need not match the position in
// m_data. The caller shares ownership of the stacks.
std::vector<boost::shared_ptr<M2DSliceStack>> CachedSliceStack::GetStacks() const
{
    std::vector<boost::shared_ptr<M2DSliceStack>> out;
    for (auto const& d : m_data)
        if (d->ValidateLoadedData(false))
            out.push_back(d->GetLoadedStackShared());
    return out;
}

bool CachedSliceStack::ValidateLoadedData(bool dropFiles)
{
    bool ok = true;
    // The call stands before "&& ok" so that the remaining entries are still loaded after one has
    // failed.
    for (auto const& d : m_data)
        ok = d->ValidateLoadedData(dropFiles) && ok;
    return ok;
}

// Gives the shift from the key's position to the requested one, cut to whole units: a key at x 100
// and a request at 150.7 give 50. Null means no shift. Rotation is not looked at here; the
// selector has to rule out entries that differ in it.
void CachedSliceStack::_Offset(MMTransformMatrix const* transform, long& dx, long& dy, long& dz) const
{
    dx = dy = dz = 0;
    if (transform == nullptr)
        return;
    dx = static_cast<long>(transform->GetElement(0, 3, false) - m_key.m_transform.GetElement(0, 3, false));
    dy = static_cast<long>(transform->GetElement(1, 3, false) - m_key.m_transform.GetElement(1, 3, false));
    dz = static_cast<long>(transform->GetElement(2, 3, false) - m_key.m_transform.GetElement(2, 3, false));
}

bool CachedSliceStack::GetSlice(M2DSlice& out, M2DSliceZArea const& area, MMTransformMatrix const* transform) const
{
    long dx, dy, dz;
    _Offset(transform, dx, dy, dz);
    Data& first = _First();
    if (!first.ValidateLoadedData(false) || first.GetLoadedStack() == nullptr)
        return false;
    // Heights in the cached stack belong to the key's position. If the part now stands 500 higher,
    // a request for z 1200 looks up 700.
    M2DSlice const* cached = static_cast<M2DSliceStack const*>(first.GetLoadedStack())->GetSliceAtPosition(area.z - dz);
    if (cached == nullptr)
        return false;
    // The shift is applied to a copy, so the cached slice stays in the key's position for the next
    // request.
    out = *cached;
    M2DSliceUtilities::Translate(out, dx, dy);
    return true;
}

// The reverse of GetSlice: height and contents are moved back to the key's position before they
// are stored, and a slice already at that height is overwritten.
bool CachedSliceStack::SetSlice(M2DSlice const& slice, M2DSliceZArea const& area, MMTransformMatrix const* transform)
{
    long dx, dy, dz;
    _Offset(transform, dx, dy, dz);
    M2DSliceZArea shifted = area;
    shifted.SetZ(area.z - dz);
    Data& first = _First();
    first.ValidateLoadedData(true); // an unreadable file is dropped: the entry starts over
    // Needed even after the call above, which returns early when the stack is already loaded and
    // then keeps the file. A kept file would later be stored without the new layer. Dropping it
    // before loading would lose the layers it holds.
    first._DropFile();
    M2DSlice* target = first._PrepareLoadedStack().GetSliceAtPosition(shifted, true);
    *target = slice;
    M2DSliceUtilities::Translate(*target, -dx, -dy);
    return true;
}

bool CachedSliceStack::SetSliceStack(std::vector<boost::shared_ptr<M2DSliceStack>> const& stacks,
                                     M2DSliceZAreaTypeInfo const&, MMTransformMatrix const*)
{
    m_data.clear();
    for (auto const& s : stacks)
    {
        // The stacks are shared with the caller, not copied, so later changes to them show up in
        // the cache.
        auto d = boost::shared_ptr<Data>(new Data());
        d->_SetStack(s);
        m_data.push_back(d);
    }
    AddUsedPosition(MMTransformMatrix());
    return true;
}

void CachedSliceStack::AddUsedPosition(MMTransformMatrix const& m)
{
    // A set of positions marked deleted (by a merge, say) comes back into use rather than standing
    // in front of a new one, which no lookup would see.
    PersistentProperties* set = nullptr;
    if (auto* existing = PropertyCast<PersistentProperties>(m_properties._GetFirstProperty("UsedPositions")))
    {
        existing->SetDeleted(false);
        set = &existing->GetValue();
    }
    else
        set = &m_properties._AddProperty<PersistentProperties>("UsedPositions", true);
    std::vector<MMTransformMatrix const*> used;
    set->GetProperties<MMTransformMatrix>("UsedPosition", used);
    // A position within the tolerance of a known one is not added again, so repeated use of one
    // place does not lengthen the list.
    for (auto const* u : used)
        if (EqualPositions(*u, m))
            return;
    set->_AddProperty<MMTransformMatrix>("UsedPosition", true) = m;
}

// The matrices still belong to this entry's properties, so the pointers must not be kept beyond
// them.
void CachedSliceStack::GetUsedPositions(std::vector<MMTransformMatrix const*>& out) const
{
    out.clear();
    if (auto const* set = m_properties.GetProperty<PersistentProperties>("UsedPositions"))
        set->GetProperties<MMTransformMatrix>("UsedPosition", out);
}

// Uses the same whole-unit offsets as GetSlice, so a stack moved by this matrix lines up with
// slices fetched singly.
void CachedSliceStack::GetAdditionalTransformation(MMTransformMatrix const* transform, MMTransformMatrix& out) const
{
    long dx, dy, dz;
    _Offset(transform, dx, dy, dz);
    out = MMTransformMatrix();
    out.MakeTranslation(MMPoint3d<double>(static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(dz)));
}

// ---- selection ----

bool CachedSliceStackSelectorDefault::HasSuitedType(CachedSliceStack* stack) const
{
    auto const* wanted = m_key->m_properties.GetProperty<std::string>(SliceDataCaching::PropertyNameCacheType);
    // A selector key without a type accepts any entry. If it has one, an entry without a type is
    // refused.
    if (wanted == nullptr)
        return true;
    auto const* have = stack->GetKeyInfo().m_properties.GetProperty<std::string>(SliceDataCaching::PropertyNameCacheType);
    return have != nullptr && *have == *wanted;
}
bool CachedSliceStackSelectorDefault::HasSuitedID(CachedSliceStack* stack) const { return stack->GetKeyInfo().m_id == m_key->m_id; }
bool CachedSliceStackSelectorDefault::HasSuitedZInfo(CachedSliceStack* stack) const
{
    return stack->GetKeyInfo().m_zInfo == m_key->m_zInfo;
}
bool CachedSliceStackSelectorDefault::HasSuitedTransformation(CachedSliceStack* stack) const
{
    MMTransformMatrix a = stack->GetKeyInfo().m_transform;
    MMTransformMatrix b = m_key->m_transform;
    // Clearing the translation on both copies lets entries match that differ only by a shift,
    // which _Offset corrects later. A difference in the rest of the matrix means a miss.
    a.FillInTranslation(MMPoint3d<double>(0, 0, 0));
    b.FillInTranslation(MMPoint3d<double>(0, 0, 0));
    return a == b;
}
bool CachedSliceStackSelectorDefault::_OnIsSuitedCachedStack(CachedSliceStack* stack) const
{
    return stack != nullptr && HasSuitedType(stack) && HasSuitedID(stack) && HasSuitedZInfo(stack) &&
           HasSuitedTransformation(stack);
}

// ---- databases ----

DatabaseCachedSliceStacks::DatabaseCachedSliceStacks(bool isTarget) : m_isTarget(isTarget)
{
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    TheRegistry().databases.insert(this);
}

DatabaseCachedSliceStacks::~DatabaseCachedSliceStacks()
{
    // This runs before the members are destroyed and waits for a running lookup, so no search
    // meets a database that is half gone.
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    TheRegistry().databases.erase(this);
}

// Ends the life of the entries, so pointers obtained from the lookups or from AddCachedSliceStack
// must not be used afterwards.
void DatabaseCachedSliceStacks::Clear() { m_stacks.clear(); }

CachedSliceStack* DatabaseCachedSliceStacks::GetSuitedCachedStack(ICachedSliceStackSelector const& selector) const
{
    for (auto const& s : m_stacks)
        if (selector.IsSuitedCachedStack(s.get()))
            return s.get();
    return nullptr;
}

// Does not check for an equal key: after adding the same key twice, lookups keep finding the older
// entry. Entries are held by unique_ptr, so the returned pointer stays valid as further ones are
// added.
CachedSliceStack* DatabaseCachedSliceStacks::AddCachedSliceStack(CachedSliceStackKeyInfo const& key)
{
    m_stacks.push_back(std::make_unique<CachedSliceStack>(key));
    return m_stacks.back().get();
}

std::vector<CachedSliceStack*> DatabaseCachedSliceStacks::GetAllCachedStacks() const
{
    std::vector<CachedSliceStack*> out;
    for (auto const& s : m_stacks)
        out.push_back(s.get());
    return out;
}

namespace SliceDataCaching
{
DatabaseCachedSliceStacks* FindSuitedTargetDatabase(CachedSliceStackKeyInfo const& key)
{
    // IsSuitedTargetFor runs while the mutex is held, so an implementation must not create or
    // destroy a database, which would lock the same mutex.
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    for (auto* db : TheRegistry().databases)
        if (db->IsSuitedTargetFor(key))
            return db;
    return nullptr;
}

void FindSuitedTargetDatabases(CachedSliceStackKeyInfo const& key, std::vector<DatabaseCachedSliceStacks*>& out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    for (auto* db : TheRegistry().databases)
        if (db->IsSuitedTargetFor(key))
            out.push_back(db);
}

// The lock covers the search only. The returned entry belongs to its database, and the caller must
// see to it that the database keeps it while it is in use.
CachedSliceStack* FindSuitedCachedStack(ICachedSliceStackSelector const& selector)
{
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    for (auto* db : TheRegistry().databases)
        if (CachedSliceStack* s = db->GetSuitedCachedStack(selector))
            return s;
    return nullptr;
}
} // namespace SliceDataCaching

// ---- stored forms ----

bool CachedSliceStackKeyInfoSaxWrite::Write(MSAXWriter& writer) const
{
    // Each result is combined as "call && ok", so the later elements are still written after an
    // earlier one fails. The braces end each tag writer before the next element starts.
    bool ok = true;
    {
        MSAXTagWriter id(writer, "ID");
        ok = writer.WriteValue("Global", m_key->m_id.global) && ok;
        ok = writer.WriteValue("Revision", m_key->m_id.revision) && ok;
    }
    {
        MSAXTagWriter z(writer, "ZInfo");
        M2DSliceZAreaTypeInfo info = m_key->m_zInfo;
        ok = MSax2DSliceZAreaTypeInfo(&info).Write(writer) && ok;
    }
    {
        MSAXTagWriter t(writer, "Transform");
        ok = WriteValueOfProperty(m_key->m_transform, writer) && ok;
    }
    MSAXTagWriter p(writer, "Properties");
    return PersistentPropertiesSax(const_cast<PersistentProperties*>(&m_key->m_properties), false).Write(writer) && ok;
}

bool CachedSliceStackKeyInfoSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Accepting "ID" lets its children arrive at this same handler, where the parent check keeps
    // "Global" and "Revision" from being taken elsewhere.
    if (tag == "ID")
        return true;
    if (tag == "Global" && reader.GetParentTag(1) == "ID")
        return reader.ReadValue(m_key->m_id.global) || true;
    if (tag == "Revision" && reader.GetParentTag(1) == "ID")
        return reader.ReadValue(m_key->m_id.revision) || true;
    if (tag == "ZInfo")
    {
        reader.PushTagHandlerHelper(new MSax2DSliceZAreaTypeInfo(&m_key->m_zInfo));
        return true;
    }
    if (tag == "Transform")
        return HandleValueOfProperty(m_key->m_transform, reader);
    if (tag == "Properties")
    {
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_key->m_properties, false));
        return true;
    }
    return false;
}

bool CachedSliceStackDataSaxWrite::Write(MSAXWriter& writer) const
{
    if (m_fileMode)
    {
        // A Data that already has a file passes at once, so its content is stored without loading
        // the stack. Otherwise the loaded stack is written to a new file first.
        if (!m_data->ValidateTempFile(true) || m_data->GetFileContent() == nullptr)
            return false;
        MSAXTagWriter element(writer, "FileContent");
        TrevAM::FileContentWriteContext context;
        context.m_use_blob = true;
        return TrevAM::FileContentWrite(*m_data->GetFileContent(), context).Write(writer);
    }
    M2DSliceStack* stack = m_data->GetLoadedStack();
    // Nothing loaded is not an error: no element is written, and ValidateLoadedData later takes
    // such a file as an empty stack.
    if (stack == nullptr)
        return true;
    MSAXTagWriter element(writer, "Stack");
    return MSaxM2DSliceStack(stack).Write(writer);
}

bool CachedSliceStackDataSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "FileContent")
    {
        // Creates the temporary file that the reader is to fill. The stack itself is not built
        // here but when ValidateLoadedData first needs it.
        m_data->ValidateTempFile(false);
        reader.PushTagHandlerHelper(new TrevAM::FileContentRead(*m_data->GetFileContent()));
        return true;
    }
    if (tag == "Stack")
    {
        reader.PushTagHandlerHelper(new MSaxM2DSliceStack(&m_data->_PrepareLoadedStack()));
        return true;
    }
    return false;
}

bool CachedSliceStackSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    {
        MSAXTagWriter key(writer, "KeyInfo");
        ok = CachedSliceStackKeyInfoSaxWrite(&m_stack->GetKeyInfo()).Write(writer) && ok;
    }
    {
        MSAXTagWriter p(writer, "Properties");
        ok = PersistentPropertiesSax(const_cast<PersistentProperties*>(&m_stack->GetProperties()), false).Write(writer) && ok;
    }
    MSAXTagWriter list(writer, "DataVector");
    for (auto const& d : m_stack->_GetData())
    {
        MSAXTagWriter data(writer, "Data");
        ok = CachedSliceStackDataSaxWrite(d.get(), true).Write(writer) && ok;
    }
    return ok;
}

bool CachedSliceStackSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "KeyInfo")
    {
        reader.PushTagHandlerHelper(new CachedSliceStackKeyInfoSaxRead(&m_stack->_GetKeyInfo()));
        return true;
    }
    if (tag == "Properties")
    {
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_stack->GetProperties(), false));
        return true;
    }
    if (tag == "DataVector")
        return true;
    if (tag == "Data" && reader.GetParentTag(1) == "DataVector")
    {
        // The Data is added before its children are read, and the handler keeps a plain pointer to
        // it. That pointer survives further growth of the vector because the object has its own
        // heap allocation.
        m_stack->_GetData().push_back(boost::shared_ptr<CachedSliceStack::Data>(new CachedSliceStack::Data()));
        reader.PushTagHandlerHelper(new CachedSliceStackDataSaxRead(m_stack->_GetData().back().get()));
        return true;
    }
    return false;
}

bool DatabaseCachedSliceStacksSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (CachedSliceStack* s : m_db->GetAllCachedStacks())
    {
        MSAXTagWriter element(writer, "Instance");
        // One failed entry is logged and the others are still written, but the overall result
        // becomes false.
        if (!CachedSliceStackSaxWrite(s).Write(writer))
        {
            LogCacheFailure("a cached slice stack could not be stored");
            ok = false;
        }
    }
    MSAXTagWriter p(writer, "Properties");
    return PersistentPropertiesSax(&m_db->GetProperties(), false).Write(writer) && ok;
}

bool DatabaseCachedSliceStacksSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Instance")
    {
        // The entry starts with an empty key, which the "KeyInfo" child fills in. Entries already
        // in the database stay, so reading adds to them.
        CachedSliceStack* s = m_db->AddCachedSliceStack(CachedSliceStackKeyInfo());
        reader.PushTagHandlerHelper(new CachedSliceStackSaxRead(s));
        return true;
    }
    if (tag == "Properties")
    {
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_db->GetProperties(), false));
        return true;
    }
    return false;
}
