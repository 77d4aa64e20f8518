#pragma once

// The readers and writers of the XML job description. Each writer writes its object's elements into the
// element opened by its caller and answers false when the writer reported a failure; each reader answers
// the elements of its object and refuses (skips) what it does not know. A damaged value stops the read
// with an error that names it.

#include "am/jobfile/buildjob/Job.h"

#include "am/common/objects/QRXFileContexts.h"
#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>

namespace TrevAM
{
namespace BuildJob
{

/// The form of a summary element.
enum SummaryType : std::int32_t
{
    eSummaryDataBlock = 0, ///< MarkDistance, JumpDistance, NumMarkSegments, NumJumpSegments
    eSummaryLayer = 1,     ///< TotalMarkDistance, TotalJumpDistance, XMin, XMax, YMin, YMax
    eSummaryDistances = 2, ///< MarkDistance, JumpDistance
};

class JobSaxRead : public ISAXPersistHelper, public QRXFileObjectRead
{
public:
    struct Version
    {
        std::int64_t Major = 0;
        std::int64_t Minor = 0;
    };

    JobSaxRead(Job* job, QRXFileContextRead const& context = QRXFileContextRead());
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    Version const& GetVersion() const { return m_version; }

protected:
    /// A child of "Layers" other than "LayerThickness" and "Layer"; the generic reader refuses it.
    virtual bool _ReadAdditionalLayersData(std::string const& tag, MSAXReader& reader);
    DataLayer& _LastLayer(std::string const& tag);
    /// A new block at the end of `layer`, the last layer read.
    DataBlock& _AddDataBlock(DataLayer& layer);

    Job* m_job;
    Version m_version;
    boost::shared_ptr<BinaryFile> m_pendingBinary;
};

class JobSaxWrite : public ISAXPersistHelper, public QRXFileObjectWrite
{
public:
    JobSaxWrite(Job const* job, QRXFileContextWrite const& context = QRXFileContextWrite());
    /// The whole document; the job must have a general info (Job::Validate).
    bool Write(MSAXWriter& writer) const override;
    virtual std::string GetRootTag() const { return "TrevalisBuildJob"; }

protected:
    virtual bool _WriteAdditionalLayersData(MSAXWriter& writer) const
    {
        (void)writer;
        return true;
    }
    virtual bool _WriteAdditionalPartsInfo(MSAXWriter& writer) const
    {
        (void)writer;
        return true;
    }
    virtual bool _WriteFileInfo(MSAXWriter& writer) const;
    virtual bool _WriteGeneralInfo(MSAXWriter& writer) const;

    Job const* m_job;
    std::vector<boost::shared_ptr<BinaryFile>> const& m_binaries;
};

// Bases of the families' readers and writers of general info, parts and parameter sets.
class IGeneralInfoSaxRead : public ISAXPersistHelper, public QRXFileObjectRead
{
public:
    using QRXFileObjectRead::QRXFileObjectRead;
};
class IGeneralInfoSaxWrite : public ISAXPersistHelper, public QRXFileObjectWrite
{
public:
    using QRXFileObjectWrite::QRXFileObjectWrite;
};
class IPartSaxRead : public ISAXPersistHelper, public QRXFileObjectRead
{
public:
    using QRXFileObjectRead::QRXFileObjectRead;
};
class IPartSaxWrite : public ISAXPersistHelper, public QRXFileObjectWrite
{
public:
    IPartSaxWrite(std::int64_t number, QRXFileContextWrite const& context)
        : QRXFileObjectWrite(context), m_number(number)
    {
    }

protected:
    std::int64_t m_number;
};
class IParameterSetSaxRead : public ISAXPersistHelper, public QRXFileObjectRead
{
public:
    using QRXFileObjectRead::QRXFileObjectRead;
};
class IParameterSetSaxWrite : public ISAXPersistHelper, public QRXFileObjectWrite
{
public:
    IParameterSetSaxWrite(std::int64_t number, QRXFileContextWrite const& context)
        : QRXFileObjectWrite(context), m_number(number)
    {
    }

protected:
    std::int64_t m_number;
};

/// The reader of a family's own parameter set type.
template <class Set>
class OwnParameterSetSaxRead : public IParameterSetSaxRead
{
public:
    OwnParameterSetSaxRead(Set* set, QRXFileContextRead const& context = QRXFileContextRead())
        : IParameterSetSaxRead(context), m_set(set)
    {
    }

protected:
    Set* m_set;
};

/// The writer of a family's own parameter set type.
template <class Set>
class OwnParameterSetSaxWrite : public IParameterSetSaxWrite
{
public:
    OwnParameterSetSaxWrite(Set const* set, std::int64_t number,
                            QRXFileContextWrite const& context = QRXFileContextWrite())
        : IParameterSetSaxWrite(number, context), m_set(set)
    {
    }

protected:
    Set const* m_set;
};

/// Reads and writes the six values of a Dimensions in millimetres.
class DimensionsSax : public ISAXPersistHelper
{
public:
    explicit DimensionsSax(Dimensions* read) : m_read(read), m_write(read) {}
    explicit DimensionsSax(Dimensions const* write) : m_write(write) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    Dimensions* m_read = nullptr;
    Dimensions const* m_write = nullptr;
};

class GeneralInfoSaxRead : public IGeneralInfoSaxRead
{
public:
    GeneralInfoSaxRead(GeneralInfo* info, QRXFileContextRead const& context = QRXFileContextRead())
        : IGeneralInfoSaxRead(context), m_info(info)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    GeneralInfo* m_info;
};

class GeneralInfoSaxWrite : public IGeneralInfoSaxWrite
{
public:
    GeneralInfoSaxWrite(GeneralInfo const* info, QRXFileContextWrite const& context = QRXFileContextWrite())
        : IGeneralInfoSaxWrite(context), m_info(info)
    {
    }
    bool Write(MSAXWriter& writer) const override { return _WriteGeneral(writer); }

protected:
    bool _WriteGeneral(MSAXWriter& writer) const;
    GeneralInfo const* m_info;
};

class PartSaxRead : public IPartSaxRead
{
public:
    PartSaxRead(Part* part, QRXFileContextRead const& context = QRXFileContextRead())
        : IPartSaxRead(context), m_part(part)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    Part* m_part;
};

class PartSaxWrite : public IPartSaxWrite
{
public:
    PartSaxWrite(Part const* part, std::int64_t number,
                 QRXFileContextWrite const& context = QRXFileContextWrite())
        : IPartSaxWrite(number, context), m_part(part)
    {
    }
    bool Write(MSAXWriter& writer) const override
    {
        return _WriteGeneral(writer) && _WriteComponents(writer);
    }

protected:
    bool _WriteGeneral(MSAXWriter& writer) const;
    bool _WriteComponents(MSAXWriter& writer) const;
    Part const* m_part;
};

class ParameterSetSaxRead : public IParameterSetSaxRead
{
public:
    ParameterSetSaxRead(ParameterSet* set, QRXFileContextRead const& context = QRXFileContextRead())
        : IParameterSetSaxRead(context), m_set(set)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    ParameterSet* m_set;
};

class ParameterSetSaxWrite : public IParameterSetSaxWrite
{
public:
    ParameterSetSaxWrite(ParameterSet const* set, std::int64_t number,
                         QRXFileContextWrite const& context = QRXFileContextWrite())
        : IParameterSetSaxWrite(number, context), m_set(set)
    {
    }
    bool Write(MSAXWriter& writer) const override;

protected:
    ParameterSet const* m_set;
};

class BinaryFileSaxRead : public ISAXPersistHelper, public QRXFileObjectRead
{
public:
    BinaryFileSaxRead(BinaryFile* file, QRXFileContextRead const& context = QRXFileContextRead())
        : QRXFileObjectRead(context), m_file(file)
    {
    }
    /// "ID" (dropped) and "Name", which must be a plain file name.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    BinaryFile* m_file;
};

class BinaryFileSaxWrite : public ISAXPersistHelper, public QRXFileObjectWrite
{
public:
    BinaryFileSaxWrite(BinaryFile const* file, std::int64_t number,
                       QRXFileContextWrite const& context = QRXFileContextWrite())
        : QRXFileObjectWrite(context), m_file(file), m_number(number)
    {
    }
    bool Write(MSAXWriter& writer) const override;

protected:
    BinaryFile const* m_file;
    std::int64_t m_number;
};

class SummarySaxRead : public ISAXPersistHelper
{
public:
    SummarySaxRead(Summary* summary, SummaryType type = eSummaryDataBlock) : m_summary(summary), m_type(type)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Summary* m_summary;
    SummaryType m_type;
};

class SummarySaxWrite : public ISAXPersistHelper
{
public:
    SummarySaxWrite(Summary const* summary, SummaryType type = eSummaryDataBlock)
        : m_summary(summary), m_type(type)
    {
    }
    bool Write(MSAXWriter& writer) const override;

private:
    Summary const* m_summary;
    SummaryType m_type;
};

class DataBlockTimingSaxRead : public ISAXPersistHelper
{
public:
    explicit DataBlockTimingSaxRead(DataBlockTiming* timing) : m_timing(timing) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// "wait" gives mode 0, "start" mode 1, other text leaves the mode; true when a value was read.
    static bool HandleStartMode(MSAXReader& reader, DataBlockTiming::EDataBlockStartMode& mode);

private:
    DataBlockTiming* m_timing;
};

class DataBlockTimingSaxWrite : public ISAXPersistHelper
{
public:
    explicit DataBlockTimingSaxWrite(DataBlockTiming const* timing) : m_timing(timing) {}
    bool Write(MSAXWriter& writer) const override;

private:
    DataBlockTiming const* m_timing;
};

class DataBlockSaxRead : public ISAXPersistHelper, public QRXFileObjectRead
{
public:
    DataBlockSaxRead(DataBlock* block, QRXFileContextRead const& context = QRXFileContextRead())
        : QRXFileObjectRead(context), m_block(block)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    DataBlock* m_block;
};

class DataBlockSaxWrite : public ISAXPersistHelper, public QRXFileObjectWrite
{
public:
    DataBlockSaxWrite(DataBlock const* block, QRXFileContextWrite const& context = QRXFileContextWrite())
        : QRXFileObjectWrite(context), m_block(block)
    {
    }
    bool Write(MSAXWriter& writer) const override;

protected:
    /// "Polygon", "Chains", "Vectors", "Points", or empty.
    virtual std::string _GetSaxType() const;
    DataBlock const* m_block;
};

} // namespace BuildJob
} // namespace TrevAM
