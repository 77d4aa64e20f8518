#pragma once

#include "am/common/objects/ObjectPersistence.h"

#include <cstdint>
#include <string>

namespace TrevAM
{

class AssemblyComponent;

/// What kind of component an assembly component is.
enum AssemblyComponentType : std::int32_t
{
    MainComponent = 0,
    SubComponentGeneric = 1,
    SubComponentLabel = 2,
    SubComponentSupport = 3
};

/// "MainComponent", "SubComponentGeneric", "SubComponentLabel", "SubComponentSupport"; empty for any other
/// value.
std::string ConvertToSaxString(AssemblyComponentType const& type);

/// The kind of a component, the part it stands for and its support mark ("Type", "PartID", "IsSupport").
/// Its undo record is empty.
class AssemblyComponentTypeInfo : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    /// Type MainComponent; the owner (may be null) is not owned.
    explicit AssemblyComponentTypeInfo(AssemblyComponent* owner);
    AssemblyComponentTypeInfo(AssemblyComponentType const& type, AssemblyComponent* owner);
    AssemblyComponentTypeInfo(AssemblyComponentTypeInfo const&) = delete;
    /// Copies the type and the support flag; the part ID and the owner stay.
    AssemblyComponentTypeInfo& operator=(AssemblyComponentTypeInfo const& other);

    AssemblyComponentType GetType() const { return m_type; }
    void SetType(AssemblyComponentType type) { m_type = type; }
    std::uint64_t GetPartID() const { return m_partID; }
    void SetPartID(std::uint64_t id) { m_partID = id; }
    AssemblyComponent* GetOwner() const { return m_owner; }

    /// The support mark of the owner's mesh when there is one, else the own flag.
    bool GetIsSupport() const;
    /// Sets the owner's mesh mark (through the owner's GetShapeUpdate) when there is one, then the flag.
    void SetIsSupport(bool on);

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _ReadFileIO() override { return true; }
    bool _WriteFileIO() const override { return true; }

private:
    AssemblyComponentType m_type;
    std::uint64_t m_partID = 0;
    bool m_isSupport = false;
    AssemblyComponent* m_owner;
};

/// How a component's geometry is combined with the main component ("ModeToMain") and how much of it is
/// built ("Mode"). Stored, copied and persisted only.
class AssemblyComponentBuildMode : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    enum eModeToMain : std::int32_t
    {
        eMerge = 0,
        eSubtract = 1,
        eUnite = 2,
        eIntersect = 3,
        eCoreArea = 4
    };
    enum eMode : std::int32_t
    {
        Void = 0,
        IntersectedArea = 1,
        Complete = 2
    };

    AssemblyComponentBuildMode() = default;
    AssemblyComponentBuildMode(AssemblyComponentBuildMode const& other)
        : ISAXReference(), IUndoPersist(), ISAXPersist(), IUndoPersistRead(), IUndoPersistWrite(),
          m_modeToMain(other.m_modeToMain), m_mode(other.m_mode)
    {
    }
    AssemblyComponentBuildMode& operator=(AssemblyComponentBuildMode const& other)
    {
        m_modeToMain = other.m_modeToMain;
        m_mode = other.m_mode;
        return *this;
    }

    eModeToMain GetModeToMain() const { return m_modeToMain; }
    void SetModeToMain(eModeToMain mode) { m_modeToMain = mode; }
    eMode GetMode() const { return m_mode; }
    void SetMode(eMode mode) { m_mode = mode; }

    /// The texts of the values; empty outside the tables.
    std::string _ConvertToSaxString(eModeToMain const& mode) const;
    std::string _ConvertToSaxString(eMode const& mode) const;
    /// The values of exact texts; 0 for any other text.
    eModeToMain _ConvertToModeToMain(std::string const& text) const;
    eMode _ConvertToMode(std::string const& text) const;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    /// Two 32-bit integers: the mode to main, then the mode.
    bool _ReadFileIO() override;
    bool _WriteFileIO() const override;

private:
    eModeToMain m_modeToMain = eMerge;
    eMode m_mode = Complete;
};

} // namespace TrevAM
