/*
 * Reads, writes and checks the XML files that hold the values of a ParameterDatabase. Reading is
 * done by a chain of ParameterNodeRead handlers: each looks up an incoming tag in its layout node
 * and either stores the value or pushes a new handler for the element below. In a validation all
 * handlers share one ParameterFileValidity, which collects the messages and the abort flag; in a
 * normal read that pointer is null and nothing is reported. ReadFile and IsValidParameterFile both
 * work on a database of their own, so a bad file does not touch the caller's.
 */
#include "am/buildparams/managed/ParameterFiles.h"

#include "PlainNumber.h"
#include "WriteOptions.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <cctype>

namespace ManagedBPParameters
{

namespace
{

/// The flag attributes an element may carry, made once rather than for every element read.
enum FlagAttribute
{
    eFlagNameReadOnly,
    eFlagCanBeDeleted,
    eFlagDisableAddRemove,
    eFlagReadOnly
};

bool ReadFlag(MSAXReader& reader, FlagAttribute attribute, bool& value)
{
    // Indexed by FlagAttribute, so the order here must match the enumerators.
    static std::string const names[] = {_PropNameReadOnly, _PropNameCanBeDeleted, _PropNameDisableAddRemove,
                                        _PropReadOnly};
    std::string const& name = names[attribute];
    std::string text = reader._GetAttribute(name);
    // A missing or empty attribute leaves value alone and answers false, which lets callers keep
    // the node's setting. Any other text answers true, with value false unless it is "1", "true"
    // or "yes" in any case.
    if (text.empty())
        return false;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    value = text == "1" || text == "true" || text == "yes";
    return true;
}

// The element's number as the reader reads it; most texts are plain numbers, read without a stream.
template <class T> void ReadNumber(MSAXReader& reader, T& value)
{
    // Text that is not a plain number is left to the reader, which then decides about value.
    if (!ReadPlainNumber(reader._CurrentDataView(), value))
        reader.ReadValue(value);
}

} // namespace

ParameterNodeRead::ParameterNodeRead(ParameterNode const& node) : m_node(node) {}

ParameterNodeRead::ParameterNodeRead(ParameterNode const& node,
                                     std::shared_ptr<ParameterFileValidity> validity)
    : m_node(node), m_validity(std::move(validity))
{
}

ParameterNodeRead::~ParameterNodeRead()
{
    // A nested handler has no other call that ends it, so its mandatory children are checked when
    // it is destroyed.
    _EndElement();
}

void ParameterNodeRead::_Report(std::string message)
{
    if (m_validity)
        m_validity->Report(std::move(message));
}

void ParameterNodeRead::_EndElement()
{
    if (m_ended)
        return;
    // Set before anything else, so that an explicit call followed by the destructor reports each
    // missing tag once.
    m_ended = true;
    LayoutNode const& layout = *m_node.GetLayoutNode();
    // After an abort the rest of the file was not read, and every tag in it would be reported as
    // missing.
    if (!m_validity || m_validity->m_aborted || layout.IsProfileList() || layout.IsList())
        return;
    for (std::size_t i = 0; i < layout.Size(); ++i)
    {
        LayoutNode const* child = layout.At(i);
        if (child->m_validity.m_mandatory && m_found.count(child) == 0)
            _Report("Mandatory tag [" + child->GetName() + "] not found in [" + layout.GetName() + "]");
    }
}

bool ParameterNodeRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    try
    {
        return _HandleTag(tag, reader);
    }
    catch (std::exception const& error)
    {
        // The flag marks the error as reported. IsValidParameterFile looks at it when the rethrown
        // exception arrives, and handlers destroyed on the way skip their mandatory check.
        if (m_validity && !m_validity->m_aborted)
        {
            m_validity->Report(error.what());
            m_validity->m_aborted = true;
        }
        throw;
    }
}

bool ParameterNodeRead::_HandleTag(std::string const& tag, MSAXReader& reader)
{
    LayoutNode const& layout = *m_node.GetLayoutNode();
    // Cut off at 0 before the cast, since -1 would become the largest 64-bit number and exceed
    // every level limit.
    auto const level = static_cast<std::uint64_t>(std::max(0, reader.GetNumParentTags()));
    if (m_validity)
    {
        if (level == 0)
        {
            if (layout.GetParent() != nullptr && tag != layout.GetParent()->GetName())
            {
                _Report("Wrong root tag-name.");
                return false;
            }
        }
        else if (level > m_validity->m_levelLimit)
        {
            // Below the level limit nothing is read, so all children count as found; otherwise the
            // end of this element would report mandatory tags that were only skipped.
            for (std::size_t i = 0; i < layout.Size(); ++i)
                m_found.insert(layout.At(i));
            return false;
        }
    }
    std::string const& item = layout.m_container.m_itemName;
    // One layout node describes both the container and its items. IsContainer tells them apart:
    // inside a profile or a list entry the code goes on to the lookup of child tags further down.
    if (layout.IsProfileList() && m_node.IsContainer())
    {
        // The default profile has a tag of its own and already exists in the node, so it is filled
        // in place and not added.
        if (tag == "Default")
        {
            reader.PushTagHandlerHelper(new ParameterNodeRead(m_node.GetDefault(), m_validity));
            return true;
        }
        if (tag != item)
        {
            _Report("Unhandled tag [" + tag + "] in [" + layout.GetName() + "]");
            return false;
        }
        std::string const name = reader._GetAttribute("Name");
        // The reserved default name and a name already present are refused. Of two profiles with
        // the same name the first is kept and the second is not read.
        if (name == _PropDefaultProfile || m_node.GetProfile(name.c_str()).IsValid())
        {
            _Report("Invalid profile name [" + name + "] in [" + layout.GetName() + "]");
            return false;
        }
        ParameterNode profile = m_node.AddProfile(name.c_str(), false);
        bool flag = false;
        if (ReadFlag(reader, eFlagNameReadOnly, flag))
            profile.SetNameReadOnly(flag);
        if (ReadFlag(reader, eFlagCanBeDeleted, flag))
            profile.SetCanBeDeleted(flag);
        reader.PushTagHandlerHelper(new ParameterNodeRead(profile, m_validity));
        return true;
    }
    if (layout.IsList() && m_node.IsContainer())
    {
        if (tag != item)
        {
            _Report("Unhandled tag [" + tag + "] in [" + layout.GetName() + "]");
            return false;
        }
        // Every item tag adds an entry, so the entries follow the order of the file.
        ParameterNode entry = m_node.AddListNode(false);
        return _ReadValue(entry, reader);
    }
    LayoutNode const* child = layout.GetNode(tag);
    if (child == nullptr)
    {
        // The root element stands for the whole layout and not for a child of it, so an unknown
        // tag is accepted at level 0 and nothing is stored for it.
        if (level == 0)
            return true;
        _Report("Invalid tag [" + tag + "] in [" + layout.GetName() + "]");
        return false;
    }
    ParameterNode node = m_node.Get(child);
    bool flag = false;
    if (ReadFlag(reader, eFlagDisableAddRemove, flag))
        node.SetDisableAddRemove(flag);
    if (ReadFlag(reader, eFlagReadOnly, flag))
        node.SetReadOnly(flag);
    // Only a validation checks the mandatory children at the end of the element.
    if (m_validity)
        m_found.insert(child);
    if (!child->IsList() && !child->IsProfileList())
        return _ReadValue(node, reader);
    // Cleared before its items arrive, so that those of the file replace the ones already held.
    // The new handler then takes the item tags.
    node.Clear();
    reader.PushTagHandlerHelper(new ParameterNodeRead(node, m_validity));
    return true;
}

bool ParameterNodeRead::_ReadValue(ParameterNode& value, MSAXReader& reader)
{
    // A group has no value of its own and gets a handler for its children; a file attachment gets
    // one for its content. The other types are read from the element's text at once.
    switch (value.GetLayoutNode()->GetType())
    {
    case eGroup:
        reader.PushTagHandlerHelper(new ParameterNodeRead(value, m_validity));
        return true;
    case eInteger:
        ReadNumber(reader, value._GetReference<long>());
        return true;
    case eDouble:
    case eDistance:
        ReadNumber(reader, value._GetReference<double>());
        return true;
    case eBool: {
        std::string text = reader._GetCurrentData();
        // An empty element keeps the value the node has. Any text other than the three accepted
        // ones, such as "no", sets false.
        if (!text.empty())
        {
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            value._GetReference<bool>() = text == "1" || text == "true" || text == "yes";
        }
        return true;
    }
    case eFileAttachment: {
        PersistentProperties& set = *value.GetSet();
        // Content already held under _PropValue is filled again; only a node without any gets a
        // new property. The handler keeps working on this object after the function has returned.
        auto* content = set.GetProperty<TrevAM::FileContent>(_PropValue);
        if (content == nullptr)
        {
            value._SetValue("");
            content = &set._AddProperty<TrevAM::FileContent>(_PropValue, true);
        }
        reader.PushTagHandlerHelper(new TrevAM::FileContentRead(*content));
        return true;
    }
    default: {
        std::string text;
        reader.ReadValue(text);
        value._GetReference<std::string>() = text;
        return true;
    }
    }
}

ParameterNodeRead* _CreateSaxHandlerForReading(ParameterDatabase& database)
{
    // Made without a validity object, so it reads without reports or mandatory checks. The caller
    // receives a handler created with new and has to take it over.
    return new ParameterNodeRead(database.GetQuillmark());
}

ParameterNodeWrite* _CreateSaxHandlerForWriting(ParameterDatabase const& database)
{
    return new ParameterNodeWrite(database.GetQuillmark());
}

bool WriteFile(ParameterDatabase const& database, std::string const& path)
{
    if (database.GetLayout() == nullptr)
        return false;
    ParameterNodeWrite writer(database.GetQuillmark());
    try
    {
        return TrevAM::SaxUtilities::WriteFile(path, writer,
                                               _ManagedWriteOptions(database.GetLayout()->GetName()));
    }
    catch (std::exception const&)
    {
        return false;
    }
    // The text writer's errors (a character XML cannot carry) are of their own family.
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

bool ReadFile(ParameterDatabase& database, std::string const& path)
{
    if (database.GetLayout() == nullptr)
        return false;
    // The file is read into a copy that replaces the database only on success, so a file that
    // fails halfway leaves the old values in place. The reader works on the copy and ends with the
    // try block, before the copy is moved from.
    ParameterDatabase copy = database;
    try
    {
        ParameterNodeRead reader(copy.GetQuillmark());
        if (!TrevAM::SaxUtilities::ReadFile(path, reader))
            return false;
    }
    catch (std::exception const&)
    {
        return false;
    }
    database = std::move(copy);
    return true;
}

bool IsValidParameterFile(ParameterLayout const& layout, std::string const& path,
                          ParameterFileValidityOptions const& options, ParameterFileValidityResult* result)
{
    ParameterDatabase database(&layout);
    // Shared by pointer because every nested handler reports into it.
    auto validity = std::make_shared<ParameterFileValidity>(options.m_levelLimit);
    try
    {
        ParameterNodeRead reader(database.GetQuillmark(), validity);
        if (!TrevAM::SaxUtilities::ReadFile(path, reader))
        {
            if (result != nullptr)
                result->m_valid = false;
            return false;
        }
        // Called here, an exception from the check still reaches the handler below, which it could
        // not do from the destructor. The destructor then finds the element already ended.
        reader._EndElement();
    }
    catch (std::exception const& error)
    {
        // Errors raised while a tag was handled have been reported by HandleTag; this adds those
        // that come from elsewhere in the reading.
        if (!validity->m_aborted)
            validity->Report(error.what());
    }
    if (result != nullptr)
        *result = validity->m_result;
    return validity->m_result.m_valid;
}

} // namespace ManagedBPParameters
