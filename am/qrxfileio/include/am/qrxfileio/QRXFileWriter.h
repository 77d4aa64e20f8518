#pragma once
// Writes a QRX build database, or chosen platforms of it, as a QRX project file.

#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/qrxfileio/QRXFileCompatibility.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class M2DSliceStack;
class MStlBase;

namespace TrevAM
{

class Database;
class Platform;
class UniquePart;

/// An empty interface of the library's SAX writers; nothing implements it.
class IQRXSAXWriter
{
public:
    virtual ~IQRXSAXWriter() = default;
};

/// The writer of a QRX project file: a SAX project file with the QRX file type information, the
/// compatibility record and the QRX3 features in its header, and meshes, slice stacks, unique parts and
/// platforms as its objects. The write context (the first base) says how: plain XML or archive, unique
/// parts inline, by GUID or in files of their own. Used once, by one thread.
class QRXFileWriter : public QRXFileObjectWrite, public QRXFileCompatibility, public IFeatureQRX3User
{
public:
    class SaxProjectWriter;

    /// Nothing added, no database, result 0; identified as TrevQRX, then as the default product when one is
    /// set (SetDefaultVersion).
    QRXFileWriter();
    ~QRXFileWriter() override;
    QRXFileWriter(QRXFileWriter const&) = delete;
    QRXFileWriter& operator=(QRXFileWriter const&) = delete;

    /// Writes the file at `path`: what was added, or the whole database when nothing was. The target is
    /// replaced only by a complete file (and unique-part files only together with it). False, result 2,
    /// when the file could not be written; exceptions of the objects' writers pass through, the target
    /// untouched.
    bool WriteFile(std::string const& path);
    /// 0 after a successful write, 2 when the container could not be written.
    std::int32_t GetResult() const { return m_result; }

    /// Appends a platform (not owned) unless listed already.
    void AddPlatform(Platform const* platform);
    /// Adds a mesh (not owned) to the mesh objects.
    void AddStl(MStlBase const* mesh);
    /// Adds a slice stack (not owned) to the slice-stack objects.
    void AddSliceStack(M2DSliceStack const* stack);
    /// Adds a unique part (not owned) to the unique-part objects.
    void AddUniquePart(UniquePart const* part);

    /// Every new writer identifies itself as `product` (a QRXFileProductNames value; empty: keep TrevQRX).
    /// Thread-safe.
    static void SetDefaultVersion(std::string const& product);

    /// The database to write; not owned, null by default.
    Database* m_database = nullptr;

protected:
    void _AddPlatforms(Database const* database);
    void _AddUniqueParts(Database const* database);
    void _AddUniqueParts(Platform const* platform);
    /// Mode 1: the plain-XML flag off and the geometry-option flag on.
    void _AdjustAllOptionsToMode();
    void _OnAddUsedFeatures(QRXFeatures& features) const override;
    void _OnAddSupportedFeatures(QRXFeatures& features) const override;

private:
    bool _HasExternalProperties() const;
    void _CompleteObjectsLists();
    void _DetectUsedFeatures();

    /// Objects each listed once, in the order they were added (the order of the file).
    template <class T> class OrderedObjects
    {
    public:
        void Insert(T const* object)
        {
            if (m_listed.insert(object).second)
                m_order.push_back(object);
        }
        bool Contains(T const* object) const { return m_listed.count(object) != 0; }
        bool empty() const { return m_order.empty(); }
        std::size_t size() const { return m_order.size(); }
        typename std::vector<T const*>::const_iterator begin() const { return m_order.begin(); }
        typename std::vector<T const*>::const_iterator end() const { return m_order.end(); }

    private:
        std::set<T const*> m_listed;
        std::vector<T const*> m_order;
    };

    OrderedObjects<MStlBase> m_meshes;
    OrderedObjects<M2DSliceStack> m_sliceStacks;
    std::vector<Platform const*> m_platforms;
    OrderedObjects<UniquePart> m_uniqueParts;
    std::int32_t m_result = 0;
};

} // namespace TrevAM
