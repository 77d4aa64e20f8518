#pragma once

#include "MSAXReaderImpBase.h"
#include "fileio/sax/ISAXContainer.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace TrevSAX
{

/// The part of a container reader that every container answers the same way:
/// the handler stack, the open elements and the current element's text and
/// attributes come from `Core` (an MSAXReaderImpBase or a class derived from
/// it), which this base owns. A container derives from it and implements the
/// parse, blob and encryption calls itself.
template <class Core> class MSAXReaderOnCore : public ISAXReaderImp
{
public:
    void InitializeHelpersAfterLoading() override { m_core.InitializeHelpersAfterLoading(); }
    void PushTagHandler(ISAXPersistBase* handler) override { m_core.PushTagHandler(handler); }
    void PushTagHandlerHelper(ISAXPersistHelper* helper) override { m_core.PushTagHandlerHelper(helper); }
    std::string GetCurrentData() override { return m_core.GetCurrentData(); }
    std::string_view GetCurrentDataView() override { return m_core.GetCurrentData(); }
    std::string_view GetAttributeView(std::string_view name) override
    {
        return m_core.GetAttributeView(name);
    }
    std::string GetCurrentTag() override { return m_core.GetCurrentTag(); }
    std::uint64_t GetNumberOfTags(unsigned long level) override { return m_core.GetNumberOfTags(level); }
    long GetCurrentPosition() override { return m_core.GetCurrentPosition(); }
    std::string GetAttribute(std::string const& name) override { return m_core.GetAttribute(name); }
    std::map<std::string, std::string> GetCurrentAttributes() override
    {
        return m_core.GetCurrentAttributes();
    }
    std::string GetParentTag(int level) override { return m_core.GetParentTag(level); }
    std::string_view GetParentTagView(int level) override { return m_core.GetParentTagView(level); }
    int GetNumParentTags() override { return m_core.GetNumParentTags(); }
    void SetHandleIDsOurselves(bool handle) override { m_core.SetHandleIDsOurselves(handle); }

protected:
    /// Builds the core from `args`; the core may keep callbacks into the
    /// derived reader, which it calls only while parsing.
    template <class... Args> explicit MSAXReaderOnCore(Args&&... args) : m_core(std::forward<Args>(args)...)
    {
    }

    Core m_core;
};

} // namespace TrevSAX
