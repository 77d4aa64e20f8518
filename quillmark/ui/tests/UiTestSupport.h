#pragma once
// Shared helpers of the editor's tree tests: one offscreen application and
// tree objects looked up by the element names of their models.

#include "ProfileTestSupport.h"
#include "quillmark/ui/QtLeaves.h"
#include "quillmark/ui/QtTree.h"
#include "testsupport/QtTestApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>
#include <string>

namespace UiTest
{

inline QGuiApplication& App()
{
    return TrevTest::OffscreenQtTestApplication("Quillmark.UI.Tests");
}

/// Runs the deferred deletions, also those that deletions schedule.
inline void Flush()
{
    for (int round = 0; round < 8; ++round)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

/// The element name of a tree object's model ("" once detached).
inline std::string ModelName(QtBase const& object)
{
    if (auto const* leaf = qobject_cast<QtLeaf const*>(&object))
        return leaf->GetModel() ? leaf->GetModel()->GetName() : "";
    if (auto const* composite = qobject_cast<QtComposite const*>(&object))
        return composite->GetModel() ? composite->GetModel()->GetName() : "";
    if (auto const* list = qobject_cast<QtList const*>(&object))
        return list->GetModel() ? list->GetModel()->GetName() : "";
    return "";
}

/// The tree object at a path of element names ("Hopping/Enabled") below `parent`.
template <class T = QtBase> T* At(QtParent& parent, std::string const& path)
{
    QtParent* at = &parent;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t const slash = path.find('/', start);
        std::string const name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        QtBase* found = nullptr;
        for (QtBase* child : at->GetChildren())
            if (ModelName(*child) == name)
                found = child;
        if (!found)
            throw std::runtime_error("no tree object " + path);
        if (slash == std::string::npos)
        {
            auto* typed = qobject_cast<T*>(found);
            if (!typed)
                throw std::runtime_error("tree object " + path + " has another type");
            return typed;
        }
        at = qobject_cast<QtParent*>(found);
        if (!at)
            throw std::runtime_error("tree object " + name + " has no children");
        start = slash + 1;
    }
}

/// A default database of the shipped description with `named` profiles in every multi-profile group.
inline std::unique_ptr<ProfileParameters::Database> Database(int named = 1)
{
    auto database = ProfileParameters::CreateDefaultDatabase(ProfileTest::ShippedMeta(), "");
    for (auto const& group : database->m_groups)
        if (!group->GetMeta().m_singleProfile)
            for (int i = 0; i < named; ++i)
                group->AddDefaultProfile();
    return database;
}

} // namespace UiTest
