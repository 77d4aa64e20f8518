/*
 * Owns the container that a save is written into and guards access to it. Open picks the container
 * kind, a database, a zip archive or plain XML, and the shared _Open step installs it, opens it
 * and writes the project's opening tag. From then on the write calls go through only while m_open
 * is set, and return false or null otherwise. The references are reset at each opening, so ids do
 * not carry over from one save to the next. The number formatting here is independent of all that:
 * it builds text with integers or to_chars and falls back to a stream for the cases those do not
 * cover.
 */
#include "fileio/sax/SAXWriter.h"

#include "DatabaseContainer.h"
#include "XMLContainer.h"
#include "ZipContainer.h"
#include "fileio/sax/MSAXError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>

namespace TrevSAX
{

SAXWriterBase::SAXWriterBase(std::shared_ptr<SAXContexts::ISAXContext> context)
    : m_context(std::move(context)), m_project_tag(gp_project_file_tag),
      m_namespace_name(gp_project_namespace_name), m_namespace_value(gp_project_namespace_value)
{
}

SAXWriterBase::~SAXWriterBase() = default;

// Makes an encryptor for the level and continues in the overload below; a level that yields no
// encryptor fails before anything is touched.
bool SAXWriterBase::Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
                         ESAXCompressionLevel compression, bool variant_signature,
                         std::map<unsigned int, ISAXReference*> const* initial_references)
{
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor(
        TrevSDK::FileIO::Encryption::CreateNewEncryptor(level));
    if (!encryptor)
        return false;
    return Open(path, encryptor, compression, variant_signature, initial_references);
}

bool SAXWriterBase::Open(char const* path,
                         std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                         ESAXCompressionLevel compression, bool variant_signature,
                         std::map<unsigned int, ISAXReference*> const* initial_references)
{
    if (!encryptor)
        return false;
    m_references.Reset();
    // An encryptor that compresses by itself turns the container's compression off, so the data is
    // not compressed twice.
    auto const level = encryptor->DoesCompressBuffer() ? eSAXCompressionNone : compression;
    // The context's type selects the container. Initial references are used only for a database,
    // and the variant signature only for the archive form.
    if (auto const database = std::dynamic_pointer_cast<SAXContexts::ISAXDatabaseContext>(m_context))
    {
        if (initial_references != nullptr)
            m_references.Initialize(*initial_references);
        return _Open(std::make_unique<Database::MSAXWriterDBImp>(encryptor, level, m_encoding,
                                                                 database->GetDatabaseContext()),
                     path);
    }
    return _Open(std::make_unique<MSAXWriterImp>(encryptor, level, m_encoding, variant_signature), path);
}

bool SAXWriterBase::OpenXMLBase64(char const* path)
{
    m_references.Reset();
    return _Open(std::make_unique<MSAXWriterXMLImp>(m_encoding), path);
}

bool SAXWriterBase::_Open(std::unique_ptr<ISAXWriterImp> container, char const* path)
{
    // Any earlier container is destroyed here, before the new one opens its file.
    m_implementation = std::move(container);
    m_open = false;
    m_ever_opened = true;
    if (!m_implementation->Open(path))
        return false;
    // Must be set before the project tag is written, since WriteStartTag refuses to work while
    // m_open is false.
    m_open = true;
    // A replacement character chosen before opening was only remembered; the new container learns
    // of it here, ahead of the first text.
    if (m_replacement != 0)
        m_implementation->SubstituteInvalidXMLChars(m_replacement);
    return _WriteProjectOpenTag();
}

bool SAXWriterBase::Close()
{
    if (!m_implementation || !m_open)
        return false;
    // Cleared before the container closes, so a second Close returns false even if this one fails.
    // The container object itself stays, and blob queries can still reach it.
    m_open = false;
    return m_implementation->Close();
}

// Ends the save without the container's Close; the writer then counts as not open.
void SAXWriterBase::Abandon()
{
    m_open = false;
    m_implementation.reset();
}

bool SAXWriterBase::WriteStartTag(char const* tag)
{
    return m_open && m_implementation->WriteStartTag(tag);
}
bool SAXWriterBase::WriteEndTag(char const* tag)
{
    return m_open && m_implementation->WriteEndTag(tag);
}
namespace
{

// The stream's form, for what the fast form below does not cover.
std::string FormatNumberByStream(double value, int precision, bool fixed)
{
    MStreamTextOut out;
    out.GetBaseStream() << std::showpoint;
    if (fixed)
        out.GetBaseStream() << std::fixed;
    out.SetDoublePrecision(precision);
    out << value;
    return out.str();
}

// The exponent of a scientific form such as "1.25e-07".
int ExponentOf(char const* first, char const* last)
{
    char const* e = std::find(first, last, 'e');
    if (e == last || e + 1 == last)
        return 0;
    ++e;
    bool const negative = *e == '-';
    if (*e == '+' || *e == '-')
        ++e;
    int exponent = 0;
    std::from_chars(e, last, exponent);
    return negative ? -exponent : exponent;
}

// The fixed form with 1 to 4 decimals of a value below 10^14 in magnitude, made with integers: the
// value times 10^precision is exact in the 64-bit significand of a long double (53 bits of the value and
// at most 10 of 5^4), so rounding it half to even gives the digits the correctly rounded form has,
// whatever the rounding mode. Answers the end of the text, or null outside that range.
char* FormatSmallFixed(double value, int precision, char* out)
{
    static_assert(std::numeric_limits<long double>::digits >= 64, "the product must be exact");
    static constexpr std::int64_t kScale[] = {1, 10, 100, 1000, 10000};
    // Written as a negated comparison so that NaN is refused as well. The limits also keep the
    // product below 10^18, which fits in 64 bits.
    if (precision < 1 || precision > 4 || !(std::fabs(value) < 1e14))
        return nullptr;
    long double const scaled = static_cast<long double>(std::fabs(value)) * kScale[precision];
    auto units = static_cast<std::int64_t>(scaled);
    long double const rest = scaled - static_cast<long double>(units);
    // Ties go to the even digit: 0.125 with two decimals scales to 12.5 and stays 12, giving
    // "0.12", while 0.375 scales to 37.5 and becomes 38, giving "0.38".
    if (rest > 0.5L || (rest == 0.5L && (units & 1) != 0))
        ++units;
    // Tests the sign bit and not value < 0, so negative zero keeps its sign, as it does in printf.
    if (std::signbit(value))
        *out++ = '-';
    out = std::to_chars(out, out + 24, units / kScale[precision]).ptr;
    *out++ = '.';
    std::int64_t decimals = units % kScale[precision];
    // Fills from the right so that leading zeros survive: 1.05 with two decimals has 105 units,
    // whose remainder 5 is written as "05".
    for (int i = precision - 1; i >= 0; --i, decimals /= 10)
        out[i] = static_cast<char>('0' + decimals % 10);
    return out + precision;
}

} // namespace

std::string SAXWriterBase::FormatNumber(double value, int precision, bool fixed)
{
    // The stream's "C" form with a decimal point always shown (printf's "%#.*f" and "%#.*g"), made
    // without a stream for each number: element values are written by the hundred thousand.
    if (precision < 0 || precision > 64 || !std::isfinite(value))
        return FormatNumberByStream(value, precision, fixed);
    // Large enough for the longest fixed form let through above: a sign, 309 digits, the point and
    // 64 decimals.
    char buffer[512];
    char* const end = buffer + sizeof buffer;
    std::string text;
    if (fixed)
    {
        if (char* const small = FormatSmallFixed(value, precision, buffer))
        {
            text.assign(buffer, small);
            text += ' ';
            return text;
        }
        auto const r = std::to_chars(buffer, end, value, std::chars_format::fixed, precision);
        if (r.ec != std::errc())
            return FormatNumberByStream(value, precision, fixed);
        text.assign(buffer, r.ptr);
        // With no decimals to_chars leaves out the point, so 3 comes as "3" and is completed to
        // "3.".
        if (precision == 0)
            text += '.';
    }
    else
    {
        // The general form treats precision 0 as one significant digit, as "%g" does.
        int const digits = precision == 0 ? 1 : precision;
        auto const r = std::to_chars(buffer, end, value, std::chars_format::scientific, digits - 1);
        if (r.ec != std::errc())
            return FormatNumberByStream(value, precision, fixed);
        int const exponent = ExponentOf(buffer, r.ptr);
        // Where rounding carries into the next power of ten (99.5 to two digits), the C library picks
        // its notation in a way of its own: leave those few to it.
        char exact[64];
        // The shortest form shows the exponent before rounding. For 99.5 to two digits it is 1,
        // while the rounded "1.0e+02" has 2, so the stream takes over.
        auto const shortest = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::scientific);
        if (shortest.ec != std::errc() || ExponentOf(exact, shortest.ptr) != exponent)
            return FormatNumberByStream(value, precision, fixed);
        // This is the "%g" choice between notations. With 6 digits, 1234.5 has exponent 3 and so 6
        // - 1 - 3 = 2 decimals, giving "1234.50"; 0.00001 has exponent -5 and stays scientific.
        if (exponent < digits && exponent >= -4)
        {
            int const decimals = digits - 1 - exponent;
            auto const f = std::to_chars(buffer, end, value, std::chars_format::fixed, decimals);
            if (f.ec != std::errc())
                return FormatNumberByStream(value, precision, fixed);
            text.assign(buffer, f.ptr);
            if (decimals == 0)
                text += '.';
        }
        else
        {
            text.assign(buffer, r.ptr);
            // One digit gives a form such as "5e-07" without a point; the point goes in before the
            // exponent, making "5.e-07".
            if (digits == 1)
                text.insert(text.find('e'), 1, '.');
        }
    }
    // The separating space is part of the result, as on the small fixed path above; callers that
    // do not want it ask for trimmed output.
    text += ' ';
    return text;
}

bool SAXWriterBase::WriteAttribute(char const* name, char const* value)
{
    return m_open && m_implementation->WriteAttribute(name, value);
}
bool SAXWriterBase::WriteCharData(std::string const& text, bool trimmed)
{
    return m_open && m_implementation->WriteCharData(text, trimmed);
}
bool SAXWriterBase::WriteTextElement(char const* tag, std::string_view text, bool trimmed)
{
    if (!m_open)
        return false;
    return m_implementation->WriteTextElement(tag, text, trimmed);
}
bool SAXWriterBase::CanWriteMarkup()
{
    return m_open && m_implementation->CanWriteMarkup();
}
bool SAXWriterBase::WriteMarkup(std::string_view markup)
{
    return m_open && m_implementation->WriteMarkup(markup);
}
bool SAXWriterBase::WriteValue(std::string const& text)
{
    return m_open && m_implementation->WriteValue(text);
}
ISAXBlobWrite* SAXWriterBase::GetBlob()
{
    return m_open ? m_implementation->GetBlob() : nullptr;
}
ISAXBlobWrite* SAXWriterBase::GetBlob(std::string const& name)
{
    return m_open ? m_implementation->GetBlob(name) : nullptr;
}

bool SAXWriterBase::WriteValue(char const* tag, ISAXBlobWrite*& blob)
{
    if (!m_open)
    {
        // Even a refused call consumes the blob: it is deleted and the caller's pointer is set to
        // null, so the caller must not use or free it afterwards.
        delete blob;
        blob = nullptr;
        return false;
    }
    return m_implementation->WriteValue(tag, blob);
}

bool SAXWriterBase::DoesBlobExist(std::string const& name)
{
    // Needs a container but not an open one, unlike the write calls, so it can still be asked
    // after Close. After Abandon the answer is false.
    return m_implementation && m_implementation->DoesBlobExist(name);
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> SAXWriterBase::GetCurrentBlobEncryptor()
{
    return m_implementation ? m_implementation->GetCurrentBlobEncryptor() : nullptr;
}

void SAXWriterBase::SetCurrentBlobEncryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e)
{
    if (m_implementation)
        m_implementation->SetCurrentBlobEncryptor(e);
}

// Kept in a member for containers opened later, and passed on at once if one is open now.
void SAXWriterBase::SubstituteInvalidXMLChars(char32_t replacement)
{
    m_replacement = replacement;
    if (m_implementation && m_open)
        m_implementation->SubstituteInvalidXMLChars(replacement);
}

ProjectTagData SAXWriterBase::GetProjectTagData() const
{
    return BuildProjectTagData(m_project_tag, m_namespace_name, m_namespace_value);
}

bool SAXWriterBase::DoesSupportIncremetalSave() const
{
    // Compares the whole type and not a single bit, so a context that combines the database type
    // with other bits does not qualify.
    return m_context && m_context->GetType() == SAXContexts::eContextDatabase;
}

bool SAXWriterBase::SkipBlob(std::string const& name)
{
    return m_implementation && m_implementation->SkipBlob(name);
}
bool SAXWriterBase::KeepBlob(std::string const& name)
{
    return m_implementation && m_implementation->KeepBlob(name);
}

bool SAXWriterBase::_WriteProjectOpenTag()
{
    // An empty project tag means the document gets no enclosing element; that counts as success,
    // and the closing side makes the same test so that the two agree.
    if (m_project_tag.empty())
        return true;
    ProjectTagData const data = GetProjectTagData();
    bool ok = WriteStartTag(data.tag.c_str());
    // The namespace is an attribute of the project element, so it has to follow the start tag
    // directly, before any content.
    if (data.has_namespace)
        ok = WriteAttribute(data.namespace_attribute.c_str(), data.namespace_value.c_str()) && ok;
    return ok;
}

bool SAXWriterBase::_WriteProjectCloseTag()
{
    if (m_project_tag.empty())
        return true;
    return WriteEndTag(GetProjectTagData().tag.c_str());
}

} // namespace TrevSAX
