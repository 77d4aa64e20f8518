/*
 * Tests how the key type in the parameters selects the key: the user's own, or one of four library
 * keys in a table shared by the whole process. SetLibraryKey changes that table and
 * ResetLibraryKeys restores it, so a test that changes it holds a guard. Wrong types are refused
 * in two ways: the table throws a logic_error with one text, and the cipher operations throw an
 * out_of_range with another, before they touch an input stream.
 */
#include "CryptoTestHelpers.h"

#include "fileio/crypto/AES256GCM.h"
#include "fileio/crypto/BuiltInKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace TrevSDK::FileIO::Crypto;

namespace
{

// Restores the library keys a test changed.
struct LibraryKeysGuard
{
    // A destructor also runs when an assertion returns early or an exception leaves the test, so
    // changed keys do not leak into later tests of the same process.
    ~LibraryKeysGuard() { ResetLibraryKeys(); }
};

TEST(KeyType, LibraryKeyAndEqualUserKeyAreInterchangeable)
{
    AESEncryptionParameters library;
    library.SetKeyType(LibraryKey3);
    AESEncryptionParameters user;
    // The key type stays at its default, UserKey, so the key set here is the one used. It equals
    // the library key, and each side must therefore open the other's message.
    user.SetKey(GetLibraryKey(LibraryKey3));

    std::string by_library, by_user, plain;
    Encryption::AES_256_GCM(by_library, "interchangeable", library);
    Encryption::AES_256_GCM(by_user, "interchangeable", user);
    ASSERT_TRUE(Decryption::AES_256_GCM(plain, by_library, user));
    EXPECT_EQ(plain, "interchangeable");
    // Cleared so that the comparison below cannot be met by text left from the first decryption.
    plain.clear();
    ASSERT_TRUE(Decryption::AES_256_GCM(plain, by_user, library));
    EXPECT_EQ(plain, "interchangeable");
}

TEST(KeyType, LibraryKeysDiffer)
{
    // Starting `b` above `a` compares each of the six pairs once and never a key with itself.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(GetLibraryKey(EKeyType(a)), GetLibraryKey(EKeyType(b)));
}

TEST(KeyType, LibraryKeyIsASetting)
{
    LibraryKeysGuard guard;
    AESEncryptionParameters parameters;
    parameters.SetKeyType(LibraryKey1);
    std::string sealed;
    Encryption::AES_256_GCM(sealed, "configured", parameters);

    AESEncryptionParameters::Key other{};
    other.fill(0x5a);
    SetLibraryKey(LibraryKey1, other);
    EXPECT_EQ(GetLibraryKey(LibraryKey1), other);
    std::string plain;
    // `parameters` has not changed since sealing. The refusal shows that the library key is looked
    // up when an operation runs and is not fixed by SetKeyType.
    EXPECT_FALSE(Decryption::AES_256_GCM(plain, sealed, parameters));

    // The reset is part of what is tested here; the guard covers the case that the test ends
    // before this line.
    ResetLibraryKeys();
    EXPECT_TRUE(Decryption::AES_256_GCM(plain, sealed, parameters));
    EXPECT_EQ(plain, "configured");
}

TEST(KeyType, ResetRestoresEveryLibraryKey)
{
    LibraryKeysGuard guard;
    AESEncryptionParameters::Key other{};
    other.fill(0xa5);
    for (int type = 0; type < 4; ++type)
    {
        // Read before the change, so the test needs no copy of the built-in keys. It relies on the
        // table being in its reset state at this point, which the reset at the end of each pass
        // keeps up for the next type.
        auto const built_in = GetLibraryKey(EKeyType(type));
        SetLibraryKey(EKeyType(type), other);
        ResetLibraryKeys();
        EXPECT_EQ(GetLibraryKey(EKeyType(type)), built_in) << type;
    }
}

TEST(KeyType, TableRefusesOutOfRangeTypes)
{
    // These are the neighbours of the table's range 0 to 3. The cipher operations accept -1 as a
    // key type, but it has no entry in the table.
    for (int type : {-1, 4})
    {
        // The text is checked as well as the type, because out_of_range derives from logic_error
        // and would be caught here too.
        try
        {
            GetLibraryKey(EKeyType(type));
            FAIL() << type;
        }
        catch (std::logic_error const& error)
        {
            EXPECT_STREQ(error.what(), "Wrong EKeyType");
        }
        EXPECT_THROW(SetLibraryKey(EKeyType(type), {}), std::logic_error);
    }
}

// Each operation with a key type outside -1..3 throws before it reads input.
using Operation = std::function<void(AESEncryptionParameters const&)>;

// Wraps overloads with different inputs and outputs in one signature, so that a single loop can
// run them. Each lambda creates its own streams and buffers, so no operation sees what another
// left behind. A new overload gets the check for invalid key types only once it has an entry here.
std::vector<std::pair<char const*, Operation>> AllOperations()
{
    // Static because the lambdas use it without a capture and run after this function has
    // returned; a plain local would be gone by then.
    static std::string const text = "input";
    return {
        {"Encryption string",
         [](auto const& p) {
             std::string o;
             Encryption::AES_256_GCM(o, text, p);
         }},
        {"Encryption stream",
         [](auto const& p) {
             std::istringstream i(text);
             std::ostringstream o;
             Encryption::AES_256_GCM(o, i, p);
         }},
        {"Encryption string to stream",
         [](auto const& p) {
             std::ostringstream o;
             Encryption::AES_256_GCM(o, text, p);
         }},
        {"Encryption vector",
         [](auto const& p) {
             std::vector<unsigned char> o;
             // The key type is expected to be refused before the input is looked at, so a null
             // pointer with length 0 will do.
             Encryption::AES_256_GCM(o, nullptr, 0, p);
         }},
        {"Decryption string",
         [](auto const& p) {
             std::string o;
             Decryption::AES_256_GCM(o, text, p);
         }},
        {"Decryption stream",
         [](auto const& p) {
             std::istringstream i(text);
             std::ostringstream o;
             Decryption::AES_256_GCM(o, i, p);
         }},
        {"Decryption stream to string",
         [](auto const& p) {
             std::istringstream i(text);
             std::string o;
             Decryption::AES_256_GCM(o, i, p);
         }},
        {"Decryption vector",
         [](auto const& p) {
             std::vector<unsigned char> o;
             Decryption::AES_256_GCM(o, nullptr, 0, p);
         }},
        {"CompressAndEncrypt string",
         [](auto const& p) {
             std::string o;
             CompressAndEncrypt::AES_256_GCM(o, text, p);
         }},
        {"CompressAndEncrypt stream to string",
         [](auto const& p) {
             std::istringstream i(text);
             std::string o;
             CompressAndEncrypt::AES_256_GCM(o, i, p);
         }},
        {"CompressAndEncrypt stream",
         [](auto const& p) {
             std::istringstream i(text);
             std::ostringstream o;
             CompressAndEncrypt::AES_256_GCM(o, i, p);
         }},
        {"CompressAndEncrypt bytes",
         [](auto const& p) {
             std::ostringstream o;
             CompressAndEncrypt::AES_256_GCM(o, nullptr, 0, p);
         }},
        {"DecryptAndDecompress string",
         [](auto const& p) {
             std::string o;
             DecryptAndDecompress::AES_256_GCM(o, text, p);
         }},
        {"DecryptAndDecompress string to stream",
         [](auto const& p) {
             std::ostringstream o;
             DecryptAndDecompress::AES_256_GCM(o, text, p);
         }},
        {"DecryptAndDecompress stream",
         [](auto const& p) {
             std::istringstream i(text);
             std::ostringstream o;
             DecryptAndDecompress::AES_256_GCM(o, i, p);
         }},
        {"IncrementalEncryptor",
         [](auto const& p) {
             std::ostringstream o;
             // Construction alone has to throw; no Put is needed to reach the check.
             IncrementalEncryptor e(o, p);
         }},
    };
}

TEST(KeyType, InvalidKeyTypeThrowsFromEveryOperation)
{
    // The nearest values on either side of the accepted range -1 to 3.
    for (int type : {4, -2})
    {
        AESEncryptionParameters parameters;
        parameters.SetKeyType(EKeyType(type));
        for (auto const& [name, operation] : AllOperations())
        {
            try
            {
                operation(parameters);
                // ADD_FAILURE records the failure and goes on, so one run names each operation
                // that did not throw, where FAIL would leave the test at the first.
                ADD_FAILURE() << name << " did not throw for key type " << type;
            }
            catch (std::out_of_range const& error)
            {
                EXPECT_STREQ(error.what(), "KeyType error") << name;
            }
        }
    }
}

// The key type is checked before any input is read: a stream given to an
// operation that throws stays where it was.
TEST(KeyType, InvalidKeyTypeLeavesTheInputStreamUnread)
{
    AESEncryptionParameters parameters;
    parameters.SetKeyType(EKeyType(4));
    // Only operations that read from a stream are listed, since strings and pointers have no read
    // position to compare. The lambdas refer to `parameters`, which outlives them in this test.
    std::vector<std::pair<char const*, std::function<void(std::istream&)>>> const operations = {
        {"Encryption stream",
         [&](std::istream& i) {
             std::ostringstream o;
             Encryption::AES_256_GCM(o, i, parameters);
         }},
        {"Decryption stream",
         [&](std::istream& i) {
             std::ostringstream o;
             Decryption::AES_256_GCM(o, i, parameters);
         }},
        {"Decryption stream to string",
         [&](std::istream& i) {
             std::string o;
             Decryption::AES_256_GCM(o, i, parameters);
         }},
        {"CompressAndEncrypt stream to string",
         [&](std::istream& i) {
             std::string o;
             CompressAndEncrypt::AES_256_GCM(o, i, parameters);
         }},
        {"CompressAndEncrypt stream",
         [&](std::istream& i) {
             std::ostringstream o;
             CompressAndEncrypt::AES_256_GCM(o, i, parameters);
         }},
        {"DecryptAndDecompress stream",
         [&](std::istream& i) {
             std::ostringstream o;
             DecryptAndDecompress::AES_256_GCM(o, i, parameters);
         }},
    };
    for (auto const& [name, operation] : operations)
    {
        // A new stream for each operation, so the position starts at 0 and one operation cannot
        // hide what another consumed.
        std::istringstream in(std::string(100, 'x'));
        EXPECT_THROW(operation(in), std::out_of_range) << name;
        // tellg returns -1 on a failed stream, so 0 shows both that nothing was consumed and that
        // the stream is still usable.
        EXPECT_EQ(in.tellg(), 0) << name;
    }
}

} // namespace
