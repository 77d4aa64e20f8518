/*
 * Writes a ParameterLayout as an XML description, one element per node, and holds the file
 * functions for layouts. _WriteItem and WritePlainItem call each other down the tree: the first
 * adds the extra level a container needs, the second writes a node's attributes and then its
 * default text or its children. The attributes of an element have to come before its content,
 * which fixes the order of the steps. Most answers are gathered in ok without stopping, so one
 * refused attribute does not keep the following ones from being tried.
 */
#include "am/buildparams/managed/ParameterFiles.h"

#include "WriteOptions.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

namespace ManagedBPParameters
{

namespace
{

char const* Flag(bool value)
{
    return value ? "True" : "False";
}

bool WriteIf(MSAXWriter& writer, bool condition, char const* name, std::string const& value)
{
    // An attribute that is left out counts as success. The value is built by the caller in either
    // case; only the writing depends on the condition.
    return !condition || writer.WriteAttribute(name, value);
}

/// The element content of a node as if it were no container.
bool WritePlainItem(LayoutNode const& node, MSAXWriter& writer)
{
    // All attributes of the element are written from here down to the size check, before any text
    // or child element; once content has begun, the start tag can take no more of them.
    bool ok = ParameterLayoutIOMetaFileWrite::_WriteType(node, writer);
    auto const& look = node.m_appearance;
    // The write stands before ok in this and the following lines; the other way round, the first
    // false answer would skip every later attribute.
    ok = WriteIf(writer, !look.m_displayName.empty(), "DisplayName", look.m_displayName) && ok;
    ok = WriteIf(writer, !look.m_postfix.empty(), "Postfix", look.m_postfix) && ok;
    ok = WriteIf(writer, !look.m_prefix.empty(), "Prefix", look.m_prefix) && ok;
    ok = WriteIf(writer, !look.m_description.empty(), "Description", look.m_description) && ok;
    ok = WriteIf(writer, look.m_expanded, "Expanded", "True") && ok;
    ok = WriteIf(writer, look.m_hideParameterName, "HideParameterName", "True") && ok;
    ok = WriteIf(writer, look.m_readOnly, "IsReadOnly", "True") && ok;
    // Visible nodes are the normal case and get no attribute, so only the value False is ever
    // written.
    ok = WriteIf(writer, !look.m_visible, "Visible", "False") && ok;
    ok = WriteIf(writer, node.m_value.m_allowNull, "AllowNull", "True") && ok;
    ok = WriteIf(writer, !node.m_propertyName.empty(), "PropertyName", node.m_propertyName) && ok;
    // One identifier serves both purposes. It is empty until _SetSource has used this node as a
    // source, so nodes nobody depends on carry neither attribute.
    std::string const& id = node.GetSourceIdentifier();
    ok = WriteIf(writer, !id.empty(), "VisibilityIdentifier", id) && ok;
    ok = WriteIf(writer, !id.empty(), "EditabilityIdentifier", id) && ok;
    if (auto const* source = look.m_visibilitySource.m_node)
    {
        // This is the identifier the source node writes for itself as VisibilityIdentifier, which
        // ties the two elements together in the file.
        ok = writer.WriteAttribute("VisibilitySource", source->GetSourceIdentifier()) && ok;
        ok = writer.WriteAttribute("VisibleValue", look.m_visibilitySource.m_value) && ok;
    }
    if (auto const* source = look.m_editabilitySource.m_node)
    {
        ok = writer.WriteAttribute("EditabilitySource", source->GetSourceIdentifier()) && ok;
        ok = writer.WriteAttribute("EditableValue", look.m_editabilitySource.m_value) && ok;
    }
    if (node.GetType() == eString)
    {
        auto const& text = node.m_string;
        ok = WriteIf(writer, text.m_enableMultiLine, "EnableMultiLine", "True") && ok;
        ok = WriteIf(writer, !text.m_regex.empty(), "Regex", text.m_regex) && ok;
        ok = WriteIf(writer, !text.m_regexUserFriendly.empty(), "RegexUserFriendly",
                     text.m_regexUserFriendly) &&
             ok;
        // A maximum length of 0 is not written.
        ok = WriteIf(writer, text.m_maxLength > 0, "MaxLength", std::to_string(text.m_maxLength)) && ok;
    }
    // Only a node without children writes its default, as the text of the element. With children,
    // the elements below take that place and m_default is not written.
    if (node.Size() == 0)
    {
        if (!node.m_value.m_default.empty())
            ok = writer.WriteValue(node.m_value.m_default) && ok;
        return ok;
    }
    for (std::size_t i = 0; i < node.Size(); ++i)
    {
        LayoutNode const& child = *node.At(i);
        // The tag object lives for one pass of the loop, so each child is closed before the next
        // one is opened.
        MSAXTagWriter tag(writer, child.GetName().c_str());
        // Goes through _WriteItem, not WritePlainItem, so that a child that is itself a container
        // gets its item level.
        ok = ParameterLayoutIOMetaFileWrite::_WriteItem(child, writer) && ok;
    }
    return ok;
}

} // namespace

bool ParameterLayoutIOMetaFileWrite::Write(MSAXWriter& writer) const
{
    // No tag is opened for the layout itself; WriteFile passes its name on as the project tag.
    return _WriteItem(*m_layout, writer);
}

bool ParameterLayoutIOMetaFileWrite::_WriteItem(LayoutNode const& node, MSAXWriter& writer)
{
    if (!node.IsContainer())
        return WritePlainItem(node, writer);
    // The container attributes belong to the element the caller has opened and must be written
    // before the item tag. A list Bolts with the item name Bolt gives a Bolts element with the
    // container attributes, holding one Bolt element that describes the items.
    bool ok = _WriteContainerInfo(node, writer);
    MSAXTagWriter tag(writer, node.m_container.m_itemName.c_str());
    // The tag is still open while this runs and is closed when the function returns.
    return WritePlainItem(node, writer) && ok;
}

bool ParameterLayoutIOMetaFileWrite::_WriteType(LayoutNode const& node, MSAXWriter& writer)
{
    auto const& value = node.m_value;
    switch (node.GetType())
    {
    case eDouble:
    case eDistance:
        // The attributes of a type are joined by &&, so here a refused one does stop those after
        // it.
        return writer.WriteAttribute("Type",
                                     std::string(node.GetType() == eDouble ? "Double" : "Distance")) &&
               writer.WriteAttribute("Precision", std::to_string(node.m_appearance.m_precision));
    case eBool:
        return writer.WriteAttribute("Type", std::string("Bool"));
    case eString:
        return writer.WriteAttribute("Type", std::string("String"));
    case eOptions: {
        std::string joined;
        // The separator goes in front of every option but the first: A, B and C give "A;B;C", and
        // no options give an empty text. The list takes the place of a Type attribute.
        for (std::size_t i = 0; i < value.m_options.size(); ++i)
            joined += (i == 0 ? "" : ";") + value.m_options[i];
        return writer.WriteAttribute("Options", joined);
    }
    case eOptionsFromProfiles:
        return writer.WriteAttribute("Type", std::string("OptionsFromProfiles")) &&
               writer.WriteAttribute("ProfileName", value.m_profileName);
    case eOptionsFromProcessor:
        return writer.WriteAttribute("Type", std::string("OptionsFromProcessor")) &&
               writer.WriteAttribute("ProfileName", value.m_profileName) &&
               writer.WriteAttribute("ProcessorRequest", value.m_processorRequest) &&
               writer.WriteAttribute("TriggerPropertyName", value.m_triggerPropertyName);
    case eFileAbsolute:
        return writer.WriteAttribute("Type", std::string("FileAbsolute"));
    case eFileAttachment:
        return writer.WriteAttribute("Type", std::string("FileAttachment"));
    default:
        // Types without a case of their own write no attribute and count as written.
        return true;
    }
}

bool ParameterLayoutIOMetaFileWrite::_WriteContainerInfo(LayoutNode const& node, MSAXWriter& writer)
{
    auto const& c = node.m_container;
    // This is the container's display name; the one in m_appearance goes onto the item element.
    bool ok = WriteIf(writer, !c.m_displayName.empty(), "DisplayName", c.m_displayName);
    ok = WriteIf(writer, c.m_isList, "Type", "ListContainer") && ok;
    // SetCategoryList sets both flags, so the category flag decides which of these two attributes
    // carries the item name. They are never both written.
    ok = WriteIf(writer, c.m_isProfileList && c.m_isCategoryList, "CategoriesName", c.m_itemName) && ok;
    ok = WriteIf(writer, c.m_isProfileList && !c.m_isCategoryList, "ProfilesXMLName", c.m_itemName) && ok;
    // What follows applies to lists only; a profile list that is not also a list ends here.
    if (!c.m_isList)
        return ok;
    // Unlike the flags of a plain item, these two are written for both values.
    ok = writer.WriteAttribute("CanUserAddRemove", std::string(Flag(c.m_canUserAddRemove))) && ok;
    ok = writer.WriteAttribute("CanUserSort", std::string(Flag(c.m_canUserSort))) && ok;
    // For the multiplicity and its two limits, 0 means that the attribute is left out.
    if (c.m_multiplicity > 0)
        ok = writer.WriteAttribute<std::uint64_t>("Multiplicity", c.m_multiplicity) && ok;
    if (c.m_multiplicityLimit > 0)
        ok = writer.WriteAttribute<std::uint64_t>("MultiplicityLimit", c.m_multiplicityLimit) && ok;
    ok = WriteIf(writer, !c.m_multiplicityLimitMessage.empty(), "MultiplicityLimitMessage",
                 c.m_multiplicityLimitMessage) &&
         ok;
    if (c.m_multiplicityMinLimit > 0)
        ok = writer.WriteAttribute<std::uint64_t>("MultiplicityMinLimit", c.m_multiplicityMinLimit) && ok;
    ok = WriteIf(writer, !c.m_multiplicityMinLimitMessage.empty(), "MultiplicityMinLimitMessage",
                 c.m_multiplicityMinLimitMessage) &&
         ok;
    return ok;
}

bool ParameterLayoutIOMetaFileRead::HandleTag(std::string const& /*tag*/, MSAXReader& /*reader*/)
{
    return false;
}

// Used for layouts and for parameter databases alike, so both kinds of file share encoding and
// form and differ in the root name.
TrevAM::SaxUtilities::WriteOptions _ManagedWriteOptions(std::string const& rootName)
{
    TrevAM::SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    options.projectTag = rootName;
    options.namespaceName.clear();
    options.namespaceValue.clear();
    return options;
}

// Only errors of the MSAXError family become a false answer; any other exception goes on to the
// caller.
bool WriteFile(ParameterLayout const& layout, std::string const& path)
{
    ParameterLayoutIOMetaFileWrite writer(&layout);
    try
    {
        return TrevAM::SaxUtilities::WriteFile(path, writer, _ManagedWriteOptions(layout.GetName()));
    }
    // A text of the layout holding a character XML cannot carry.
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

bool ReadFile(ParameterLayout& layout, std::string const& path)
{
    ParameterLayoutIOMetaFileRead reader(&layout);
    return TrevAM::SaxUtilities::ReadFile(path, reader);
}

} // namespace ManagedBPParameters
