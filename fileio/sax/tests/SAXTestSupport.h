/*
 * Lets tests save and load documents without a container file. On the way out, the writer front
 * turns values, ids and blob handles into elements of an XML writer the test supplies, while blob
 * bytes go to a shared store under their names. On the way in, the reader front feeds text to the
 * parsing core, which calls the handlers, and finds blobs in the store by name. The fronts keep
 * references or pointers to the XML writer and the store, so the test must keep those alive
 * longer. Write limits let a test make output fail at a chosen byte count.
 */
#pragma once

// Test doubles of a SAX writer and reader: the element stream goes through
// the library's XML writer into a string, blobs live in memory and are
// referred to by "offset size name" values; reading goes through the element
// reader core. They stand in for the containers in these tests.

#include "MSAXReaderImpBase.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MXMLWriter.h"
#include "fileio/sax/SAXReferences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "testsupport/Command.h"

namespace SAXTest
{

/// An XML writer into a string; `fail_after` bytes may be accepted before
/// every further write fails (-1: never fails).
class StringXMLWriter : public TrevSAX::MXMLWriterBase
{
public:
    explicit StringXMLWriter(TrevSAX::EXMLEncoding encoding, long fail_after = -1)
        : MXMLWriterBase(encoding), m_fail_after(fail_after)
    {
    }
    // Sets no write limit: m_fail_after keeps its default of -1.
    StringXMLWriter(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor,
                    TrevSAX::EXMLEncoding encoding)
        : MXMLWriterBase(std::move(encryptor), encoding)
    {
    }
    std::string m_output;

protected:
    bool _WriteData(void const* data, std::size_t size) override
    {
        // A write that would pass the limit is refused whole and stores nothing. With a limit of
        // 10 and 8 bytes held, 3 more would make 11 and fail, while 2 more still fit.
        if (m_fail_after >= 0 && static_cast<long>(m_output.size() + size) > m_fail_after)
            return false;
        m_output.append(static_cast<char const*>(data), size);
        return true;
    }

private:
    long m_fail_after = -1;
};

/// All blobs of one test file, by name.
using BlobStore = std::map<std::string, std::vector<char>>;

class MemoryBlobWriteStorage : public TrevSAX::ISAXBlobInfoWriteImp
{
public:
    MemoryBlobWriteStorage(BlobStore& store, std::string name, int fail_after = -1)
        : m_store(store), m_name(std::move(name)), m_fail_after(fail_after)
    {
        // Indexing creates the entry at once, so a blob that never gets a byte still exists in the
        // store, and its name counts as taken from here on.
        m_store[m_name];
    }
    bool Initialise() override { return true; }
    bool IsEndOfFile() override { return true; }
    // Each blob has a store entry of its own, so it starts at 0 rather than somewhere inside a
    // shared file.
    int GetBlobOffset() override { return 0; }
    int GetBlobSize() override { return static_cast<int>(m_store[m_name].size()); }
    std::string const& GetFileName() override { return m_name; }
    int GetFileOffset() override { return 0; }
    int WriteBuffer(void const* data, int size) override
    {
        auto& bytes = m_store[m_name];
        // Unlike the XML writer above, this one takes as much as fits and reports the short count.
        // With a limit of 10, 8 bytes stored and 5 offered, it accepts 2 and returns 2; once the
        // limit is reached it returns 0.
        int accepted = size;
        if (m_fail_after >= 0 && static_cast<int>(bytes.size()) + size > m_fail_after)
            accepted = std::max(0, m_fail_after - static_cast<int>(bytes.size()));
        bytes.insert(bytes.end(), static_cast<char const*>(data), static_cast<char const*>(data) + accepted);
        return accepted;
    }

private:
    BlobStore& m_store;
    std::string m_name;
    int m_fail_after;
};

class MemoryBlobReadStorage : public ISAXBlobInfoReadImp
{
public:
    MemoryBlobReadStorage(std::vector<char> bytes, std::string name)
        : m_bytes(std::move(bytes)), m_name(std::move(name))
    {
    }
    // Offset and size are ignored, since the storage already holds exactly the bytes of one blob.
    bool Initialise(int, int) override { return true; }
    bool IsEndOfFile() override { return m_position >= m_bytes.size(); }
    int GetBlobOffset() override { return 0; }
    int GetBlobSize() override { return static_cast<int>(m_bytes.size()); }
    std::string const& GetFileName() override { return m_name; }
    int GetFileOffset() override { return static_cast<int>(m_position); }
    int ReadBuffer(void* data, int size) override
    {
        // Reads no further than the bytes left: with 3 left and 8 asked for it copies 3, and at
        // the end it returns 0. The position never passes the size, so the subtraction cannot wrap
        // around.
        std::size_t const n = std::min(static_cast<std::size_t>(size), m_bytes.size() - m_position);
        std::copy_n(m_bytes.data() + m_position, n, static_cast<char*>(data));
        m_position += n;
        return static_cast<int>(n);
    }

private:
    std::vector<char> m_bytes;
    std::string m_name;
    std::size_t m_position = 0;
};

/// A blob read handle that owns its storage.
class OwningBlobRead : public ISAXBlobRead
{
public:
    OwningBlobRead(std::vector<char> bytes, std::string name)
        : m_storage(std::move(bytes), std::move(name)), m_read(&m_storage)
    {
    }
    MSAXStreamBinaryIn* GetInputStream() override { return m_read.GetInputStream(); }

private:
    // Must stay declared before m_read, which is built with its address: members are built in this
    // order and destroyed in reverse, so the storage exists for the whole life of the reader.
    MemoryBlobReadStorage m_storage;
    MSAXBlobRead m_read;
};

/// A blob write handle that owns its storage.
class OwningBlobWrite : public ISAXBlobWrite
{
public:
    OwningBlobWrite(BlobStore& store, std::string name, int fail_after)
        : m_storage(store, std::move(name), fail_after), m_write(&m_storage)
    {
    }
    bool Close() override { return m_write.Close(); }
    MSAXStreamBinaryOut* GetOutputStream() override { return m_write.GetOutputStream(); }
    std::string const& GetFileName() override { return m_write.GetFileName(); }
    int GetBlobPosition() override { return m_write.GetBlobPosition(); }
    int GetBlobSize() override { return m_write.GetBlobSize(); }

private:
    // Declared before m_write for the same reason as in the read handle: m_write gets the address
    // of this member and has to be destroyed first.
    MemoryBlobWriteStorage m_storage;
    MSAXBlobWrite m_write;
};

/// A writer front over an XML writer of the test.
class TestSAXWriter : public MSAXWriter
{
public:
    TestSAXWriter(TrevSAX::MXMLWriterBase& xml, BlobStore& blobs) : m_xml(xml), m_blobs(blobs) {}
    using MSAXWriter::WriteAttribute;
    using MSAXWriter::WriteValue;

    // Handed to a blob when GetBlob creates it, so set it before that call; blobs already created
    // keep their old limit. -1 means no limit.
    int m_blob_fail_after = -1;
    TrevSAX::MWriteReferences m_references;

    void SetXMLEncoding(TrevSAX::EXMLEncoding) override {}
    void SetProjectTag(std::string) override {}
    void SetProjectNamespaceName(std::string) override {}
    void SetProjectNamespaceValue(std::string) override {}
    // Path, encryption and compression are ignored. Opening only writes the XML header into the
    // writer given to the constructor.
    bool Open(char const*, TrevSDK::FileIO::Encryption::EEncryptionLevel, ESAXCompressionLevel, bool) override
    {
        return m_xml.WriteXMLHeader();
    }
    bool Open(char const*, std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&,
              ESAXCompressionLevel, bool) override
    {
        return m_xml.WriteXMLHeader();
    }
    void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const&) override {}
    std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> GetSAXContext() override { return {}; }
    std::string GetFilename() override { return {}; }
    bool OpenXMLBase64(char const*) override { return m_xml.WriteXMLHeader(); }
    bool Close() override
    {
        // The XML is closed before the references are checked, so the output is finished even when
        // the check throws. An object that was referred to but never registered ends in
        // MMissingReference, and the result of closing the XML is then not returned.
        bool const ok = m_xml.Close();
        auto const validation = m_references.Validate();
        if (!validation.valid)
            throw TrevSDK::FileIO::MSAXError::MMissingReference(validation.missing);
        return ok;
    }
    bool WriteStartTag(char const* tag) override { return m_xml.WriteStartTag(tag); }
    bool WriteEndTag(char const* tag) override { return m_xml.WriteEndTag(tag); }
    bool WriteReference(char const* tag, ISAXReference const* object) override
    {
        // Asking for the id allocates one on first mention, so a reference may be written before
        // the object it points to. RegisterReference later finds the same id. A null object is
        // written as id 0.
        unsigned id = 0;
        m_references.GetReferenceID(object, id);
        return _WriteId(tag, id);
    }
    bool RegisterReference(ISAXReference const* object) override
    {
        unsigned id = 0;
        m_references.GetReferenceID(object, id);
        // This mark is what Validate looks for in Close; without it the object would count as
        // missing although its id was written.
        m_references.RegisterReference(object);
        return _WriteId("id", id);
    }
    void GetReferenceID(ISAXReference const* object, unsigned& id) override
    {
        m_references.GetReferenceID(object, id);
    }
    // Numbers the blob by the count in the store, including blobs that were given names of their
    // own: with two blobs present the next one is "blob_3".
    ISAXBlobWrite* GetBlob() override { return GetBlob("blob_" + std::to_string(m_blobs.size() + 1)); }
    ISAXBlobWrite* GetBlob(std::string name) override
    {
        // A name already in the store gives null rather than a second handle that would append to
        // the same bytes, so callers have to check the result.
        if (m_blobs.count(name) != 0)
            return nullptr;
        // The caller owns the handle until it passes it to WriteValue, which deletes it.
        return new OwningBlobWrite(m_blobs, name, m_blob_fail_after);
    }
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() override
    {
        return {};
    }
    void SetCurrentBlobEncryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&) override
    {
    }
    bool WriteValue(std::string value) override { return m_xml.WriteCharacterData(value); }
    bool WriteValue(float value, int precision, bool fixed) override
    {
        // Widening a float to double is exact, so both overloads can share one formatting path.
        return _WriteNumber(static_cast<double>(value), precision, fixed);
    }
    bool WriteValue(double value, int precision, bool fixed) override
    {
        return _WriteNumber(value, precision, fixed);
    }
    bool WriteValue(char const* tag, std::string value) override
    {
        bool ok = m_xml.WriteStartTag(tag);
        // The call stands left of && so that it runs even after a failure. With ok first, a failed
        // step would skip the end tag and leave the element open.
        ok = m_xml.WriteCharacterData(value) && ok;
        return m_xml.WriteEndTag(tag) && ok;
    }
    bool WriteValue(char const* tag, ISAXBlobWrite*& blob) override
    {
        // The handle must not be null. It is closed before its position and size are read, and the
        // text is built before the delete because the name comes from the handle. Setting the
        // caller's pointer to null keeps it from using the deleted handle. A failed Close still
        // writes the element but makes the result false.
        bool ok = blob->Close();
        std::ostringstream text;
        text << blob->GetBlobPosition() << ' ' << blob->GetBlobSize() << ' ' << blob->GetFileName();
        delete blob;
        blob = nullptr;
        return WriteValue(tag, text.str()) && ok;
    }
    bool WriteAttribute(char const* name, std::string value) override
    {
        return m_xml.WriteAttribute(name, value.c_str());
    }
    void SubstituteInvalidXMLChars(char replacement) override
    {
        m_xml.SubstituteInvalidXMLChars(replacement);
    }
    bool _WriteTrimmedCharData(std::string value) override
    {
        // For " 12 " first is 1 and last is 2, so substr(1, 2) gives "12". Text of nothing but
        // blanks, or no text, has no first position and is written as an empty string; the check
        // is needed because substr would throw for npos.
        auto const first = value.find_first_not_of(" \t\r\n");
        auto const last = value.find_last_not_of(" \t\r\n");
        return m_xml.WriteCharacterData(first == std::string::npos ? std::string()
                                                                   : value.substr(first, last - first + 1));
    }

private:
    // Shared by references and registrations, so both write an id in the same form, as a plain
    // decimal number inside the given tag.
    bool _WriteId(char const* tag, unsigned id)
    {
        MStreamTextOut out;
        out << id;
        bool ok = m_xml.WriteStartTag(tag);
        ok = _WriteTrimmedCharData(out.str()) && ok;
        return m_xml.WriteEndTag(tag) && ok;
    }
    bool _WriteNumber(double value, int precision, bool fixed)
    {
        MStreamTextOut out;
        // Asks the stream for a decimal point even on whole numbers. Fixed notation is added on
        // request; otherwise the stream keeps its default notation.
        out.GetBaseStream() << std::showpoint;
        if (fixed)
            out.GetBaseStream() << std::fixed;
        out.SetDoublePrecision(precision);
        out << value;
        return _WriteTrimmedCharData(out.str());
    }

    TrevSAX::MXMLWriterBase& m_xml;
    BlobStore& m_blobs;
};

/// A reader front over the element reader core; blobs come from a store.
class TestSAXReader : public MSAXReader
{
public:
    // Without a store the reader still parses elements, but reading a blob value returns false.
    explicit TestSAXReader(BlobStore const* blobs = nullptr)
        : m_blobs(blobs), m_core(*this, m_references, [] {})
    {
    }

    // Must stay declared before m_core, whose constructor takes a reference to it, so that it is
    // built first and destroyed last.
    TrevSAX::MReadReferences m_references;
    using MSAXReader::ReadValue;

    /// Parses a document held in memory into `root`.
    void ParseText(std::string const& text, ISAXPersistBase* root)
    {
        m_core.InitializeParser(root);
        try
        {
            // Feeding 7 bytes at a time cuts tags, names and text across calls, so the core has to
            // carry unfinished pieces over. A text of 20 bytes goes in as 7, 7 and 6.
            for (std::size_t at = 0; at < text.size(); at += 7)
            {
                std::size_t const n = std::min<std::size_t>(7, text.size() - at);
                if (!m_core.ParseXMLBuffer(text.data() + at, static_cast<int>(n), false))
                    throw TrevSDK::FileIO::MSAXError::MParse();
            }
            // Tells the parser that the input has ended, which is when a document with unclosed
            // elements can be reported. An empty text skips the loop and reaches only this call.
            if (!m_core.ParseXMLBuffer(nullptr, 0, true))
                throw TrevSDK::FileIO::MSAXError::MParse();
        }
        catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
        {
            // Stopping early is a handler's choice, not a broken document, so the objects read so
            // far still get their references resolved. The exception goes on to the caller, who
            // can thus tell a stop from a full read.
            m_core.ResolveReferences();
            m_core.FreeParserHandle();
            throw;
        }
        catch (...)
        {
            // After any other failure the objects may be half read, so references are left
            // unresolved and only the parser is released.
            m_core.FreeParserHandle();
            throw;
        }
        m_core.ResolveReferences();
        m_core.FreeParserHandle();
    }

    TrevSAX::MSAXReaderImpBase& Core() { return m_core; }

    void InitHelpersAfterLoading() override { m_core.InitializeHelpersAfterLoading(); }
    void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const&) override {}
    void Parse(char const* path, ISAXPersistBase* root) override
    {
        // Binary mode hands the bytes to the parser unchanged. The whole file is read into memory
        // first and then takes the same path as ParseText.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw TrevSDK::FileIO::MSAXError::MFileOpenRead(path);
        std::stringstream text;
        text << in.rdbuf();
        ParseText(text.str(), root);
    }
    void PushTagHandler(ISAXPersistBase* handler) override { m_core.PushTagHandler(handler); }
    void PushTagHandlerHelper(ISAXPersistHelper* helper) override { m_core.PushTagHandlerHelper(helper); }
    void AddToReferenceResolver(ISAXPersistBase* object) override
    {
        m_references.AddToReferenceResolver(object);
    }
    void SetReferenceForIndex(unsigned id, ISAXReference* object) override
    {
        m_references.SetReferenceForIndex(id, object);
    }
    bool ReadValue(std::string& value) override
    {
        // An empty element and a missing value look the same here: value becomes empty and the
        // result is false.
        value = m_core.GetCurrentData();
        return !value.empty();
    }
    bool ReadValue(ISAXBlobRead*& blob) override
    {
        int offset = 0;
        int size = 0;
        std::string name;
        // Cleared before the checks, so each failing return leaves the caller with null instead of
        // an old handle.
        blob = nullptr;
        if (m_blobs == nullptr || !m_core.ReadBlobInfo(offset, size, name))
            return false;
        // The blob is found by name alone; the offset and size are parsed but not used, since an
        // entry holds one whole blob.
        auto const found = m_blobs->find(name);
        if (found == m_blobs->end())
            return false;
        // The handle gets its own copy of the bytes, so later changes to the store do not reach
        // it.
        blob = new OwningBlobRead(found->second, name);
        m_core.SetLastBlob(blob);
        return true;
    }
    std::map<std::string, std::string> GetCurrentAttributes() override
    {
        return m_core.GetCurrentAttributes();
    }
    std::string GetParentTag(int level) override { return m_core.GetParentTag(level); }
    std::string_view _ParentTagView(int level) override { return m_core.GetParentTagView(level); }
    int GetNumParentTags() override { return m_core.GetNumParentTags(); }
    bool GetFileInfoEncryption(std::string& name) override
    {
        name = "No Encryption";
        return true;
    }
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() override
    {
        return TrevSDK::FileIO::Encryption::eEncryptionNone;
    }
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override
    {
        return {};
    }
    void SetCurrentBlobDecryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const&) override
    {
    }
    std::string GetArchiveFileName() override { return {}; }
    long GetCurrentPosition() override { return m_core.GetCurrentPosition(); }
    std::string _GetCurrentData() override { return m_core.GetCurrentData(); }
    std::string _GetAttribute(std::string const& name) override { return m_core.GetAttribute(name); }
    std::string_view _CurrentDataView() override { return m_core.GetCurrentData(); }
    std::string_view _AttributeView(std::string_view name) override { return m_core.GetAttributeView(name); }
    bool _ForceReferenceForIndex(ISAXReference* id, ISAXReference* object) override
    {
        // The id arrives packed in a pointer and is unpacked before the lookup; the pointer is not
        // an object's address.
        return m_references.ForceReferenceForIndex(TrevSAX::MReadReferences::IdFromPointer(id), object);
    }
    bool _ResolveReference(ISAXReference*& reference) override { return m_references.Resolve(reference); }
    bool _ResolveReference(ISAXReference*& reference, unsigned id) override
    {
        return m_references.Resolve(reference, id);
    }

private:
    BlobStore const* m_blobs;
    TrevSAX::MSAXReaderImpBase m_core;
};

/// Runs a shell command; returns its exit status and fills `output`.
inline int Run(std::string const& command, std::string* output = nullptr)
{
    // Error output is joined to standard output, so a test can look for a tool's messages in one
    // string.
    return TrevTest::RunCommand(command + " 2>&1", output);
}

inline bool HaveTool(std::string const& tool)
{
    return TrevTest::HaveTool(tool);
}

/// A fresh file path in the test binary's folder.
/// A scratch file of the running test: tests run as parallel processes, so the test's own name is
/// part of the path (the same name gives the same path within one test).
inline std::string TempPath(std::string const& name)
{
    // Stays empty when no test is running, and the path then has no test part.
    std::string test;
    if (::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name() + "_";
    // Names of parameterised tests contain slashes, which the path would take for folders:
    // "All/Suite.Case/0" becomes "All-Suite.Case-0".
    for (char& c : test)
        if (c == '/')
            c = '-';
    // Only builds the path and neither creates nor removes a file, so one left by an earlier run
    // may still be there.
    return std::string(TREV_TEST_BINARY_DIR) + "/sax_test_" + test + name;
}

inline void WriteFile(std::string const& path, std::string const& bytes)
{
    // Truncating drops whatever an earlier run left at this path, and binary mode keeps line ends
    // as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(std::string const& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file, so a test
    // that cares must check that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace SAXTest
