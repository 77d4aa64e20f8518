/*
 * Writes a job as a description with its binary files in the same folder, and reads it back as a
 * source of slices. Writing makes the binaries first and the description second; reading parses
 * the description into the job and then creates the reader for the binary data. JobFromFile owns
 * the job, that reader and a slice stack: slice count, Z and thickness come from the job, slice
 * content from the reader, and the remaining parameters from the stack. Failures come back as
 * false or as a stored error text.
 */
#include "am/jobfile/buildjob/JobFile.h"

#include "am/jobfile/buildjob/JobSax.h"

#include "fileio/sax/SAXDocument.h"

#include <exception>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// "a/b.xml" gives "a", "/b.xml" gives "/", and a bare "b.xml" gives an empty folder, which the
// reader later joins as the name alone.
std::string FolderOf(std::string const& path)
{
    std::size_t const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A null error means that the caller wants no text; the return value still reports the failure.
void SetError(std::string* error, std::string const& text)
{
    if (error != nullptr)
        *error = text;
}
} // namespace

bool CreateJobBinaries(Job& job, ISource2DSlices const& source, std::string const& path, std::string* error)
{
    std::unique_ptr<JobSlicesWrite> writer = job._CreateBinariesWrite(source, FolderOf(path));
    if (writer->CreateBinaries())
        return true;
    SetError(error, writer->GetError());
    return false;
}

bool CreateJobFileAndBinaries(Job& job, ISource2DSlices const& source, std::string const& path, bool xmlOnly,
                              std::string* error)
{
    // A description is written only over complete binaries, so it never points into broken files.
    if (!CreateJobBinaries(job, source, path, error))
        return false;
    // The description writer returns false for a job without general info, which Job::_OnValidate
    // fills in.
    job.Validate();
    if (WriteBuildJob(job, path, xmlOnly))
        return true;
    SetError(error, "cannot write the job description " + path);
    return false;
}

bool WriteBuildJob(Job& job, std::string const& path, bool xmlOnly)
{
    std::unique_ptr<JobSaxWrite> description = job._CreateSaxPersistWrite();
    description->general.folder = FolderOf(path);
    // The first callback sets up and opens the document, the second writes its content. Both use
    // description by reference, so it has to live until this call returns.
    return TrevSAX::SaveSAXDocument(
        [&](TrevSAX::SAXWriter& writer) {
            writer.SetProjectTag(description->GetRootTag());
            writer.SetProjectNamespaceName(std::string());
            writer.SetProjectNamespaceValue(std::string());
            writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
            if (xmlOnly)
                return writer.OpenXMLBase64(path.c_str());
            return writer.Open(path.c_str(), static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(0),
                               eSAXCompressionDefault, true);
        },
        [&](TrevSAX::SAXWriter& writer) { return description->Write(writer); });
}

bool ReadBuildJob(Job& job, std::string const& path, std::string* error)
{
    try
    {
        std::unique_ptr<JobSaxRead> description = job._CreateSaxPersistRead();
        // Must be set before parsing: a binary file is opened under this folder as soon as its end
        // tag arrives.
        description->folder = FolderOf(path);
        description->SetDefaults();
        TrevSAX::SAXReader reader(nullptr);
        // The layers make up nearly all of a description: their content is parsed on worker threads.
        reader.SetParallelElements({"Layers"});
        reader.Parse(path.c_str(), description.get());
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& failure)
    {
        // The failure may carry no text; the message then names at least the path.
        std::string const text = failure.GetText();
        SetError(error, text.empty() ? "cannot read the job description " + path : text);
        return false;
    }
    catch (std::exception const& failure)
    {
        SetError(error, failure.what());
        return false;
    }
}

JobFromFile::JobFromFile() : m_stack(std::make_unique<M2DSliceStack>()) {}

JobFromFile::JobFromFile(std::string path, std::unique_ptr<Job> job)
    : m_path(std::move(path)), m_stack(std::make_unique<M2DSliceStack>()), m_job(std::move(job))
{
}

JobFromFile::~JobFromFile()
{
    // The reader first: it may be reading the job's layers ahead.
    m_reader.reset();
    m_job.reset();
    m_stack.reset();
}

// May be called again to read anew. The binary reader is created even when the description could
// not be read, so only the return value tells whether the reading succeeded.
bool JobFromFile::_Initialize()
{
    if (!m_job)
    {
        m_error = "no job to read into";
        return false;
    }
    // ReadBuildJob sets the text only on failure, so an old one has to go first.
    m_error.clear();
    m_reader.reset(); // it may be reading the layers ahead
    bool const read = ReadBuildJob(*m_job, m_path, &m_error);
    m_reader = m_job->_CreateBinariesRead();
    return read;
}

// Fills the stack passed in, not m_stack, and needs the reader that _Initialize creates.
bool JobFromFile::ConvertToSliceStack(M2DSliceStack& stack)
{
    if (!m_reader)
    {
        m_error = "the job has not been read";
        return false;
    }
    if (m_reader->ReadSlices(stack))
        return true;
    m_error = m_reader->GetError();
    return false;
}

long JobFromFile::_OnGetSliceThickness() const
{
    return m_job ? static_cast<long>(m_job->GetLayers().LayerThickness) : 0;
}

PersistentProperties const* JobFromFile::_OnGetProperties() const
{
    return m_stack->GetProperties();
}

MSliceFileParameters const* JobFromFile::_OnGetSliceParameters() const
{
    return m_stack->GetSliceParameters();
}

M2DSliceIOParameters const* JobFromFile::_OnGetSliceIOParameters() const
{
    return m_stack->GetSliceIOParameters();
}

M2DSliceXYArea JobFromFile::_OnGetXYArea() const
{
    return m_stack->GetXYArea();
}

unsigned long JobFromFile::_OnGetNumSlices() const
{
    return m_job ? static_cast<unsigned long>(m_job->GetLayers().Layers.size()) : 0;
}

// Without a job, or with an index past the last layer, the area is a default one. Otherwise it is
// made from the layer's Z alone.
M2DSliceZArea JobFromFile::_OnGetSliceZArea(unsigned long i) const
{
    if (!m_job || i >= m_job->GetLayers().Layers.size())
        return M2DSliceZArea();
    return M2DSliceZArea(m_job->GetLayers().Layers[i]->Z);
}

// There is no return value: without a job or reader, or with an index out of range, the slice
// stays untouched, and a failed read leaves its reason in m_error.
void JobFromFile::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    if (!m_job || !m_reader || i >= m_job->GetLayers().Layers.size())
        return;
    if (!m_reader->ReadLayerAt(i, slice))
        m_error = m_reader->GetError();
}

boost::shared_ptr<M2DSlice const> JobFromFile::_OnGetSlice(unsigned long i) const
{
    if (!m_job)
        return boost::shared_ptr<M2DSlice const>();
    return ISource2DSlices::_OnGetSlice(i);
}

} // namespace BuildJob
} // namespace TrevAM
