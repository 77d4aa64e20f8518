#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MStreamText.h"
#include "fileio/sax/SAXEncryption.h"
#include "fileio/sax/SAXTypes.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class ISAXBlobRead;

namespace TrevSAX
{

/// The typed value templates of every reader. A value is read from the
/// current element's text (or an attribute) with MStreamTextIn and the
/// `operator>>` of its type.
class ISAXReader
{
public:
    virtual ~ISAXReader() = default;

    /// Reads the current element's text into `value`; false (value unchanged)
    /// when the text is empty. A text that does not parse leaves what the
    /// extraction leaves (0 for numbers, false for flags) and still returns true.
    template <class T> bool ReadValue(T& value)
    {
        std::string_view const text = _CurrentDataView();
        if (text.empty())
            return false;
        MStreamTextIn in{std::string(text)};
        in >> value;
        return true;
    }

    /// The same for the current element's attribute `name`; false when it is
    /// absent or empty.
    template <class T> bool ReadAttribute(T& value, std::string const& name)
    {
        std::string_view const text = _AttributeView(name);
        if (text.empty())
            return false;
        MStreamTextIn in{std::string(text)};
        in >> value;
        return true;
    }

    /// The current element's text.
    virtual std::string _GetCurrentData() = 0;
    /// One attribute of the current element; empty when absent.
    virtual std::string _GetAttribute(std::string const& name) = 0;
    /// The current element's text without a copy. The view stays valid while the element is
    /// handled, that is until the reader moves on to another element.
    virtual std::string_view _CurrentDataView() = 0;
    /// One attribute of the current element without a copy (empty when absent), valid as long
    /// as _CurrentDataView's view.
    virtual std::string_view _AttributeView(std::string_view name) = 0;
};

} // namespace TrevSAX

/// The reader that persistable objects see. It is passed to every HandleTag
/// and ResolveReferences; its element queries are meaningful only while a
/// parse runs.
class MSAXReader : public TrevSAX::ISAXReader
{
public:
    using TrevSAX::ISAXReader::ReadValue;

    /// Calls InitAfterLoading of every helper of the last parse, in order.
    virtual void InitHelpersAfterLoading() = 0;
    virtual void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const& context) = 0;
    /// Reads the file at `path` into `root`; throws MSAXError on failure.
    virtual void Parse(char const* path, ISAXPersistBase* root) = 0;
    /// Makes `handler` the handler of the current element's content (not owned).
    virtual void PushTagHandler(ISAXPersistBase* handler) = 0;
    /// The same for a helper, which the reader owns from now on.
    virtual void PushTagHandlerHelper(ISAXPersistHelper* helper) = 0;
    /// Asks for a ResolveReferences call after the stream has been read.
    virtual void AddToReferenceResolver(ISAXPersistBase* object) = 0;
    /// Registers `object` under `id` without an "id" element.
    virtual void SetReferenceForIndex(unsigned id, ISAXReference* object) = 0;
    /// The current element's text; true when it is not empty.
    virtual bool ReadValue(std::string& value) = 0;
    /// The blob the current element refers to, owned by the reader and valid
    /// until the element's end; false and null when there is none.
    virtual bool ReadValue(ISAXBlobRead*& blob) = 0;
    /// The current element's attributes.
    virtual std::map<std::string, std::string> GetCurrentAttributes() = 0;
    /// The name of an open element, level 0 the innermost; empty when none.
    virtual std::string GetParentTag(int level) = 0;
    /// The same without a copy, valid while the current element is handled.
    virtual std::string_view _ParentTagView(int level) = 0;
    /// The number of open elements minus one.
    virtual int GetNumParentTags() = 0;
    /// The name of the file's encryption level and true; "Invalid" and false
    /// for a level without a name.
    virtual bool GetFileInfoEncryption(std::string& name) = 0;
    virtual TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() = 0;
    virtual std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() = 0;
    virtual void SetCurrentBlobDecryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor) = 0;
    /// Path of the container file being read (empty when none).
    virtual std::string GetArchiveFileName() = 0;
    /// Byte index of the parser in the element stream.
    virtual long GetCurrentPosition() = 0;
    /// Replaces the object registered under an id (the id travels in the low
    /// 32 bits of the first argument); true when the id was known.
    virtual bool _ForceReferenceForIndex(ISAXReference* id, ISAXReference* object) = 0;
    /// `reference` holds an id in the low 32 bits of its pointer value; on
    /// success it becomes the object registered under that id and true is
    /// returned. An unknown id sets it to null and returns false, so a stored
    /// id is never mistaken for an object.
    virtual bool _ResolveReference(ISAXReference*& reference) = 0;
    /// The same for an id given separately.
    virtual bool _ResolveReference(ISAXReference*& reference, unsigned id) = 0;
};
