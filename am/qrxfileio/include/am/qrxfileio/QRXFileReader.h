#pragma once
// Reads a QRX project file into a QRX build database.

#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/qrxfileio/QRXFileCompatibility.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TrevAM
{

class Database;
class UniquePart;

/// Joins the threads of deferred second reading passes: each instance owns one thread and joins it when
/// destroyed; the manager destroys its instances from the last to the first.
class QRXFileReaderThreadManager
{
public:
    class Instance
    {
    public:
        explicit Instance(std::thread thread) : m_thread(std::move(thread)) {}
        ~Instance();
        Instance(Instance const&) = delete;
        Instance& operator=(Instance const&) = delete;

    private:
        std::thread m_thread;
    };

    QRXFileReaderThreadManager() = default;
    ~QRXFileReaderThreadManager();
    QRXFileReaderThreadManager(QRXFileReaderThreadManager const&) = delete;
    QRXFileReaderThreadManager& operator=(QRXFileReaderThreadManager const&) = delete;

    void Add(std::unique_ptr<Instance> instance) { m_instances.push_back(std::move(instance)); }

private:
    std::vector<std::unique_ptr<Instance>> m_instances;
};

/// The reader of a QRX project file: checks the file's compatibility record and QRX3 features against its
/// own, creates the file's meshes, slice stacks, unique parts and platforms and, only when the whole file
/// was read, hands them to the attached database and resolves the references left. On failure the
/// database is left as it was. Used once, by one thread.
class QRXFileReader : public QRXFileObjectRead, public QRXFileCompatibility, public IFeatureQRX3User
{
public:
    class SaxProjectReader;

    enum eResult : std::int32_t
    {
        eSuccess = 0,
        eIncompatibleVersion = 2, ///< the file's record rejects this reader or the reader the file
        eUnsupportedFeature = 3,  ///< the file uses a QRX3 feature this reader does not support
        eReadFailure = 4          ///< any other failure: damaged, unreadable or unsafe content
    };

    /// Default context, no database, identified as TrevQRX (3.0).
    QRXFileReader();
    ~QRXFileReader() override;
    QRXFileReader(QRXFileReader const&) = delete;
    QRXFileReader& operator=(QRXFileReader const&) = delete;

    /// Reads the file at `path`; true when the result code is 0. Deferred loading without a thread manager
    /// returns false at once.
    bool ReadFile(std::string const& path);
    std::int32_t GetResult() const { return m_result; }
    /// After a failed ReadFile: what failed it, as a text for the user ("Part instance "A" names unique
    /// part 7, which the file does not hold."); empty when the container gave no text.
    std::string const& GetError() const { return m_error; }
    /// The manager (not owned, must outlive the reader) that receives the threads of second passes.
    void SetThreadManager(QRXFileReaderThreadManager* manager) { m_threadManager = manager; }

    /// The files being read up the chain of unique-part files, outermost first (for a nested reader).
    void _SetReadChain(std::vector<std::string> chain) { m_chain = std::move(chain); }

    /// The database to fill; not owned, null by default (the file is then only checked).
    Database* m_database = nullptr;

protected:
    void _Prepare(std::string const& path);
    void _Finalize();
    void _ResolveUnresolvedObjects();
    void _OnAddUsedFeatures(QRXFeatures& features) const override;
    void _OnAddSupportedFeatures(QRXFeatures& features) const override;

private:
    std::int32_t m_result = eSuccess;
    std::string m_error;
    std::string m_path;
    std::vector<std::shared_ptr<UniquePart>> m_databaseParts;
    std::vector<std::shared_ptr<UniquePart>> m_readParts;
    std::vector<std::string> m_chain;
    QRXFileReaderThreadManager* m_threadManager = nullptr;
};

} // namespace TrevAM
