#pragma once

#include <boost/thread/recursive_mutex.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <string>

namespace MStlRevisionSystem
{

/// The text of a UUID: the 16 bytes in order as two hexadecimal digits each, a '-' after the
/// 4th, 6th, 8th and 10th byte, enclosed in braces (38 characters). Letters are upper case when
/// `upperCase` is true, lower case otherwise.
std::string uuid_to_string(boost::uuids::uuid const& uuid, bool upperCase);

/// A 128-bit identifier. Equality and order look at the 16 UUID bytes only (compared as unsigned
/// bytes from the first on); the extra members of the derived kinds take no part.
class MGuid
{
public:
    /// The nil GUID (all zero bytes).
    MGuid();
    /// Parses `text` (32 hex digits, dashes of the 8-4-4-4-12 grouping and surrounding braces
    /// optional, either case; characters after a complete GUID are ignored). Throws
    /// std::runtime_error "invalid uuid string" on malformed text.
    explicit MGuid(std::string const& text);
    virtual ~MGuid() = default;
    MGuid(MGuid const&) = default;
    MGuid& operator=(MGuid const&) = default;

    /// Replaces the UUID by a new random one (version 4, variant 1). Thread-safe: the random
    /// generator is shared by all GUID kinds and guarded by the class-wide recursive mutex.
    virtual void MakeUnique();

    /// Parses `text` as the constructor does and replaces only the UUID. On malformed text throws
    /// std::runtime_error "invalid uuid string" and leaves the GUID unchanged.
    void SetString(std::string const& text);
    /// The text of the UUID (see uuid_to_string).
    std::string GetString(bool upperCase) const;

    /// True when all 16 bytes are zero.
    bool IsNil() const { return m_uuid.is_nil(); }
    /// The raw UUID.
    boost::uuids::uuid const& GetUuid() const { return m_uuid; }
    /// Replaces the raw UUID.
    void SetUuid(boost::uuids::uuid const& uuid) { m_uuid = uuid; }

    /// The process-wide recursive mutex of the GUID classes (made on first use).
    static boost::recursive_mutex& GetMutex();

    friend bool operator==(MGuid const& a, MGuid const& b) { return a.m_uuid == b.m_uuid; }
    friend bool operator!=(MGuid const& a, MGuid const& b) { return a.m_uuid != b.m_uuid; }
    friend bool operator<(MGuid const& a, MGuid const& b) { return a.m_uuid < b.m_uuid; }
    friend bool operator>(MGuid const& a, MGuid const& b) { return b.m_uuid < a.m_uuid; }
    friend bool operator<=(MGuid const& a, MGuid const& b) { return !(b.m_uuid < a.m_uuid); }
    friend bool operator>=(MGuid const& a, MGuid const& b) { return !(a.m_uuid < b.m_uuid); }

protected:
    boost::uuids::uuid m_uuid;
};

/// The GUID of one revision. Its number (-1 after construction) is copied with it and otherwise
/// not interpreted here.
class MRevGuid : public MGuid
{
public:
    /// Nil GUID, number -1.
    MRevGuid() = default;
    /// Parses `text` (see MGuid); number -1. Throws std::runtime_error on malformed text.
    explicit MRevGuid(std::string const& text) : MGuid(text) {}

    /// New random UUID; the number stays.
    void MakeUnique() override;

    /// The stored number.
    std::int64_t GetNumber() const { return m_number; }
    /// Replaces the stored number.
    void SetNumber(std::int64_t number) { m_number = number; }

private:
    std::int64_t m_number = -1;
};

/// The global identity of an object: a unique UUID and a serial number from a process-wide
/// counter (starting at 1, advanced atomically).
class MGlobalGuid : public MGuid
{
public:
    /// A new unique UUID and the next serial number.
    MGlobalGuid();

    /// New unique UUID and next serial number.
    void MakeUnique() override;

    /// The serial number given at the last MakeUnique.
    std::int64_t GetSerial() const { return m_serial; }

private:
    std::int64_t m_serial = 0;
};

/// One split operation: a unique UUID, the number of pieces and a serial number from its own
/// process-wide counter (starting at 1, advanced atomically).
class MSplitGuid : public MGuid
{
public:
    /// A new unique UUID, the next split serial number and `quantity`.
    explicit MSplitGuid(unsigned short quantity);
    ~MSplitGuid() override = default;
    MSplitGuid(MSplitGuid const&) = default;
    MSplitGuid& operator=(MSplitGuid const&) = default;

    /// New unique UUID and next split serial number; the quantity stays.
    void MakeUnique() override;

    /// The number of pieces of the split.
    unsigned short GetQuantity() const { return m_quantity; }
    /// The split serial number given at the last MakeUnique.
    std::int64_t GetSerial() const { return m_serial; }

private:
    unsigned short m_quantity;
    std::int64_t m_serial = 0;
};

} // namespace MStlRevisionSystem
