/*
 * An XML document with binary blobs embedded as base64 is written and read here. On the writing
 * side, blobs are staged in temporary files and copied into the document when their value is
 * written, while the document itself grows under a temporary name until Close puts it in place. On
 * the reading side, expat callbacks pass ordinary elements to the base reader and divert blob
 * content through a decoder into one temporary file, which ReadValue then opens. That file is
 * shared by all blobs of a reader, so a blob has to be read before the next one starts.
 */
#include "XMLContainer.h"

#include "FileHelpers.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXUtilities.h"

#include "common/filesystem/TemporaryDirectory.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace TrevSAX
{
namespace
{

char const* const kBase64Tag = "TrevBase64Data";
constexpr std::size_t kChunk = 4096;
// A document goes to the parser in pieces of this size; a shorter piece is the last.
constexpr std::size_t kReadPiece = 4096;

std::string NewTemporaryPath()
{
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
}

} // namespace

// --- Blob staging ------------------------------------------------------------------

MXMLBlobWrite::MXMLBlobWrite(std::string name)
    : m_path(NewTemporaryPath()), m_name(std::move(name)), m_stream(m_path)
{
}

// The stream is closed before the removal because some platforms refuse to delete an open file. A
// failed removal is only printed, as a destructor should not throw.
MXMLBlobWrite::~MXMLBlobWrite()
{
    m_stream.Close();
    if (std::remove(m_path.c_str()) != 0)
        std::perror(("MXMLBlobWrite::_RemoveFile - " + m_path).c_str());
}

bool MXMLBlobWrite::Close()
{
    return m_stream.Close();
}
int MXMLBlobWrite::GetBlobPosition()
{
    return static_cast<int>(m_stream.GetPosition());
}
int MXMLBlobWrite::GetBlobSize()
{
    return static_cast<int>(m_stream.GetSize());
}

// Each later step is called before its result is combined with ok, so a failure does not stop the
// rest and the end tag is still attempted after a missing file or a failed write.
bool MXMLBlobWrite::WriteToXML(MXMLWriterBase& writer)
{
    bool ok = writer.WriteStartTag(kBase64Tag);
    FilePtr file(std::fopen(m_path.c_str(), "rb"));
    if (file)
    {
        // One encoder serves all chunks: base64 groups three bytes, and 4096 is not a multiple of
        // three, so a group can span two reads. Finish therefore comes once, after the last read.
        Base64Encoder encoder;
        unsigned char chunk[kChunk];
        std::string text;
        for (;;)
        {
            std::size_t const n = std::fread(chunk, 1, sizeof chunk, file.get());
            text.clear();
            encoder.Add(chunk, n, text);
            // A short read means end of file or an error, and ferror tells them apart. A file of
            // 8192 bytes takes three reads, the last returning 0.
            if (n < sizeof chunk)
            {
                ok = !std::ferror(file.get()) && ok;
                encoder.Finish(text);
            }
            if (!text.empty())
                ok = writer.WriteCharacterData(text) && ok;
            if (n < sizeof chunk)
                break;
        }
    }
    else
    {
        ok = false;
    }
    ok = writer.WriteEndTag(kBase64Tag) && ok;
    return ok;
}

// --- Writer ----------------------------------------------------------------------

MSAXWriterXMLImp::MSAXWriterXMLImp(EXMLEncoding encoding) : m_encoding(encoding) {}

MSAXWriterXMLImp::~MSAXWriterXMLImp()
{
    _Discard();
}

// Abandons the document in progress and leaves the target file alone. Destroying the pending blobs
// also removes their staging files, and the writer goes before the file it was writing is deleted.
void MSAXWriterXMLImp::_Discard()
{
    m_pending.clear();
    m_xml.reset();
    RemoveFileQuietly(m_temp_path);
    m_temp_path.clear();
}

// An unfinished earlier document is dropped first, even when the new path is then refused. From
// here on a non-null m_xml marks an open document.
bool MSAXWriterXMLImp::Open(char const* path)
{
    _Discard();
    if (path == nullptr || *path == '\0')
        return false;
    m_path = path;
    m_temp_path = MakeSiblingTemporaryPath(m_path);
    m_xml = std::make_unique<MXMLWriter>(m_encoding);
    if (!m_xml->Open(m_temp_path.c_str()))
    {
        _Discard();
        return false;
    }
    m_xml->WriteBehindFor(m_path);
    return true;
}

bool MSAXWriterXMLImp::Close()
{
    if (!m_xml)
        return false;
    // Blobs handed out but never passed to WriteValue are dropped here, and pointers to them
    // become invalid.
    m_pending.clear();
    bool const ok = m_xml->Close();
    // The writer must be gone before its file is renamed. If closing it failed, the short circuit
    // below skips the replacement, so the target keeps its old content.
    m_xml.reset();
    if (!ok || !ReplaceFile(m_temp_path, m_path))
    {
        _Discard();
        return false;
    }
    // The temporary name no longer belongs to this object; clearing it keeps a later _Discard from
    // acting on it.
    m_temp_path.clear();
    return true;
}

bool MSAXWriterXMLImp::WriteValue(std::string const& text)
{
    return m_xml && m_xml->WriteCharacterData(text);
}

bool MSAXWriterXMLImp::DoesBlobExist(std::string const& name)
{
    return m_pending.count(name) != 0;
}

ISAXBlobWrite* MSAXWriterXMLImp::GetBlob()
{
    // Blobs finished out of order can free a number; skip names still pending
    // so that every pending blob keeps a writer of its own.
    std::size_t number = m_pending.size();
    // With blob_0.bin written and blob_1.bin still pending, the size is 1, so "blob_1.bin" is
    // tried, found taken, and "blob_2.bin" is used.
    std::string name;
    do
        name = "blob_" + std::to_string(number++) + ".bin";
    while (m_pending.count(name) != 0);
    return GetBlob(name);
}

// The writer owns the blob, and the same name returns the same object while it is pending. The
// pointer lasts until WriteValue consumes the blob or Open, Close or the destructor clears the
// pending ones.
ISAXBlobWrite* MSAXWriterXMLImp::GetBlob(std::string const& name)
{
    auto found = m_pending.find(name);
    if (found != m_pending.end())
        return found->second.get();
    auto blob = std::make_unique<MXMLBlobWrite>(name);
    MXMLBlobWrite* const result = blob.get();
    m_pending.emplace(name, std::move(blob));
    return result;
}

// Takes ownership of the blob whatever the result and sets the caller's pointer to null. A blob of
// another type is deleted and refused.
bool MSAXWriterXMLImp::WriteValue(char const* tag, ISAXBlobWrite*& blob)
{
    auto* const own = dynamic_cast<MXMLBlobWrite*>(blob);
    if (own == nullptr)
    {
        delete blob;
        blob = nullptr;
        return false;
    }
    std::unique_ptr<MXMLBlobWrite> holder;
    auto found = m_pending.find(own->GetFileName());
    // The name alone is not enough: a different blob may be pending under it, and that one must
    // stay in the map.
    if (found != m_pending.end() && found->second.get() == own)
    {
        // Ownership moves out before the erase, which would otherwise destroy the blob about to be
        // written.
        holder = std::move(found->second);
        m_pending.erase(found);
    }
    else
    {
        holder.reset(own);
    }
    blob = nullptr;
    // Closing the staging stream comes first because WriteToXML reads the file back through a
    // handle of its own.
    bool ok = holder->Close();
    ok = WriteStartTag(tag) && ok;
    ok = m_xml && holder->WriteToXML(*m_xml) && ok;
    ok = WriteEndTag(tag) && ok;
    return ok;
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> MSAXWriterXMLImp::GetCurrentBlobEncryptor()
{
    throw std::logic_error("Not implemented yet");
}

void MSAXWriterXMLImp::SetCurrentBlobEncryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&)
{
    throw std::logic_error("Not implemented yet");
}

bool MSAXWriterXMLImp::SkipBlob(std::string const&)
{
    return false;
}
bool MSAXWriterXMLImp::KeepBlob(std::string const&)
{
    return false;
}

// --- Reader core ---------------------------------------------------------------------

MSAXReaderXMLCore::MSAXReaderXMLCore(MSAXReader& reader, MReadReferences& references)
    : MSAXReaderImpBase(reader, references, [] {}), m_blob_path(NewTemporaryPath())
{
}

MSAXReaderXMLCore::~MSAXReaderXMLCore()
{
    // The decoder was built on the file stream, so it goes first; the stream then has to be gone
    // before its file is removed.
    m_decoder.reset();
    m_blob_file.reset();
    RemoveFileQuietly(m_blob_path);
}

void MSAXReaderXMLCore::_BeginParse(ISAXPersistBase* root)
{
    InitializeParser(root);
    _CreateParser(&MSAXReaderXMLCore::_Start, &MSAXReaderXMLCore::_End, &MSAXReaderXMLCore::_Chars);
    // A parse that stopped inside a blob leaves the depth above zero, and the next document's
    // elements would then be taken for blob content.
    m_base64_depth = 0;
}

MSAXReaderXMLCore::ParseEnd::~ParseEnd()
{
    self.FreeParserHandle();
    self.m_decoder.reset();
    self.m_blob_file.reset();
}

void MSAXReaderXMLCore::ParseFile(std::string const& path, ISAXPersistBase* root)
{
    _BeginParse(root);
    // Declared before the file and the try block, so the parser is released last, after references
    // have been resolved.
    ParseEnd const end{*this};

    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw TrevSDK::FileIO::MSAXError::MFileOpenRead(path);
    try
    {
        std::vector<char> piece(kReadPiece);
        for (;;)
        {
            std::size_t const n = std::fread(piece.data(), 1, piece.size(), file.get());
            if (n < piece.size() && std::ferror(file.get()))
                throw TrevSDK::FileIO::MSAXError::MFileOpenRead(path);
            // A file of exactly 4096 bytes needs a second, empty read to be recognised as
            // finished.
            bool const final = n < piece.size();
            if (!ParseXMLBuffer(piece.data(), static_cast<int>(n), final))
                throw TrevSDK::FileIO::MSAXError::MParse();
            if (final)
                break;
        }
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        // A deliberate stop still resolves the references gathered so far before it is passed on;
        // other exceptions skip this.
        ResolveReferences();
        throw;
    }
    ResolveReferences();
}

void MSAXReaderXMLCore::BeginPieces(ISAXPersistBase* root)
{
    _BeginParse(root);
    m_decoder.reset();
    m_blob_file.reset();
}

// Unlike EndPieces, this has no ParseEnd guard, since the parser must survive from one piece to
// the next.
void MSAXReaderXMLCore::ParsePiece(char const* data, std::size_t size)
{
    try
    {
        if (m_parser == nullptr || !_Feed(data, size, false))
            throw TrevSDK::FileIO::MSAXError::MParse();
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        ResolveReferences();
        throw;
    }
}

void MSAXReaderXMLCore::EndPieces()
{
    ParseEnd const end{*this};
    try
    {
        // The empty final feed tells the parser that no more text follows, so a document cut off
        // midway is noticed.
        if (m_parser == nullptr || !_Feed(nullptr, 0, true))
            throw TrevSDK::FileIO::MSAXError::MParse();
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        ResolveReferences();
        throw;
    }
    ResolveReferences();
}

bool MSAXReaderXMLCore::_HandleTag(std::string const& tag)
{
    // This container numbers elements 1, 3, 5, ...: the counter also moves
    // when an element is handled.
    _AdvanceTagCounter();
    return MSAXReaderImpBase::_HandleTag(tag);
}

std::size_t MSAXReaderXMLCore::_OfferLeafValues(XMLLeafValues const& values, std::size_t first,
                                                std::size_t count)
{
    if (m_base64_depth > 0)
        return 0;
    std::size_t const taken = MSAXReaderImpBase::_OfferLeafValues(values, first, count);
    // Only values taken move the counter: with five offered and three taken, it advances by three
    // here.
    _AdvanceTagCounter(taken);
    return taken;
}

void MSAXReaderXMLCore::_Start(void* user, char const* name, char const** attributes)
{
    // The pointer goes through MXMLExpat first, the type the base handlers expect behind user; a
    // direct cast to the derived class could give a wrong address.
    auto* const self = static_cast<MSAXReaderXMLCore*>(static_cast<MXMLExpat*>(user));
    if (self->m_base64_depth == 0 && (name[0] != kBase64Tag[0] || std::strcmp(name, kBase64Tag) != 0))
    {
        MXMLExpat::_BeginHandler(user, name, attributes);
        return;
    }
    self->_Guard([&] {
        // Elements nested in a blob only raise the depth: one child gives 1, 2, 1, 0, and the blob
        // ends at 0. Inside skipped content the depth is counted too, but without a decoder the
        // text is ignored.
        if (self->m_base64_depth++ > 0 || self->m_skip_depth > 0)
            return;
        self->m_decoder.reset();
        self->m_blob_file = std::make_unique<MFileStreamBinaryOut>(self->m_blob_path);
        self->m_decoder = std::make_unique<Base64Decoder>(*self->m_blob_file);
    });
}

void MSAXReaderXMLCore::_End(void* user, char const* name)
{
    auto* const self = static_cast<MSAXReaderXMLCore*>(static_cast<MXMLExpat*>(user));
    if (self->m_base64_depth == 0)
    {
        MXMLExpat::_EndHandler(user, name);
        return;
    }
    self->_Guard([&] {
        if (--self->m_base64_depth == 0)
            self->_EndBlob();
    });
}

void MSAXReaderXMLCore::_EndBlob()
{
    // The decoder is released before its stream is closed. A skipped blob has no stream, so
    // nothing more happens.
    m_decoder.reset();
    if (m_blob_file)
    {
        bool const ok = m_blob_file->Close();
        m_blob_file.reset();
        if (!ok)
            throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(m_blob_path);
    }
}

void MSAXReaderXMLCore::_Chars(void* user, char const* data, int length)
{
    auto* const self = static_cast<MSAXReaderXMLCore*>(static_cast<MXMLExpat*>(user));
    if (self->m_base64_depth == 0)
    {
        MXMLExpat::_CharHandler(user, data, length);
        return;
    }
    self->_Guard([&] {
        // Expat may split the text anywhere, so one decoder lives across all calls for a blob.
        if (self->m_decoder && length > 0 && !self->m_decoder->Add(data, static_cast<std::size_t>(length)))
            throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(self->m_blob_path);
    });
}

// --- Reader ----------------------------------------------------------------------------

MSAXReaderXMLImp::MSAXReaderXMLImp(MSAXReader& reader, MReadReferences& references)
    : MSAXReaderOnCore(reader, references)
{
}
MSAXReaderXMLImp::~MSAXReaderXMLImp() = default;

void MSAXReaderXMLImp::Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>*)
{
    // The previous blob's read stream is released first, because the new parse may write to the
    // same file.
    m_blob.reset();
    m_core.ParseFile(path != nullptr ? path : "", root);
}

void MSAXReaderXMLImp::BeginPieces(ISAXPersistBase* root)
{
    m_blob.reset();
    m_core.BeginPieces(root);
}

void MSAXReaderXMLImp::ParseXMLBuffer(std::vector<signed char> const&, ISAXPersistBase*)
{
    throw TrevSDK::FileIO::MSAXError::MParse();
}

// The reader keeps ownership of the returned blob, which stays valid until the next ReadValue,
// Parse or BeginPieces. The old stream is released before the file is opened again.
bool MSAXReaderXMLImp::ReadValue(ISAXBlobRead*& blob)
{
    m_blob.reset();
    m_blob = std::make_unique<MXMLBlobRead>(m_core.GetBlobPath());
    blob = m_blob.get();
    return true;
}

std::string MSAXReaderXMLImp::GetArchiveFileName()
{
    return {};
}

bool MSAXReaderXMLImp::GetFileInfoEncryption(std::string& name)
{
    name = "No Encryption";
    return true;
}

TrevSDK::FileIO::Encryption::EEncryptionLevel MSAXReaderXMLImp::GetFileInfoEncryption()
{
    return TrevSDK::FileIO::Encryption::eEncryptionNone;
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> MSAXReaderXMLImp::GetCurrentBlobDecryptor()
{
    throw std::logic_error("Not implemented yet");
}

void MSAXReaderXMLImp::SetCurrentBlobDecryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const&)
{
    throw std::logic_error("Not implemented yet");
}

} // namespace TrevSAX
