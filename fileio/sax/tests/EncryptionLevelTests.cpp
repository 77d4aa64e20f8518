// Encryption levels: factories, hooks, settings records, round trips and a
// cross-check of level 7 against python's cryptography module.

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXEncryptors.h"

#include "common/zip/MZipArchive.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

using namespace TrevSDK::FileIO::Encryption;

// A fixed seed gives the same bytes on each run. They can take any value, zero included, so a
// codec that stopped at a null byte would be caught.
std::string RandomText(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (auto& c : text)
        c = static_cast<char>(random() & 0xFF);
    return text;
}

// What one level is expected to report and write. Only the start of the settings record is fixed,
// since a record may carry more after the level number, as level 1 does with its key.
struct LevelCase
{
    int level;
    bool compresses;
    bool full_buffer;
    char const* name; // display name, "Invalid" for none
    std::vector<unsigned char> record_prefix;
};

class EncryptionLevels : public ::testing::TestWithParam<LevelCase>
{
};

// Takes one level through factory, self-description, settings record, encryption and decryption.
// The decryptor gets its settings from the record, so ReadSettings has to come before
// DecryptBuffer; level 1, whose key is new for each encryptor, could not be opened otherwise.
TEST_P(EncryptionLevels, RoundTripsAndDescribesItself)
{
    LevelCase const& c = GetParam();
    auto const level = static_cast<EEncryptionLevel>(c.level);
    std::unique_ptr<ISAXEncryptor> encryptor(CreateNewEncryptor(level));
    ASSERT_NE(encryptor, nullptr);
    EXPECT_EQ(encryptor->GetLevel(), level);
    EXPECT_EQ(encryptor->DoesCompressBuffer(), c.compresses);
    EXPECT_EQ(encryptor->DoesNeedFullBuffer(), c.full_buffer);

    std::vector<unsigned char> const record = encryptor->WriteSettings();
    ASSERT_GE(record.size(), c.record_prefix.size());
    // This form of std::equal reads as many record bytes as the prefix has, so the size assertion
    // above must stop a shorter record first.
    EXPECT_TRUE(std::equal(c.record_prefix.begin(), c.record_prefix.end(), record.begin()));

    std::unique_ptr<ISAXDecryptor> decryptor(CreateNewDecryptor(level));
    ASSERT_NE(decryptor, nullptr);
    EXPECT_TRUE(decryptor->ReadSettings(record.data(), record.size()));
    EXPECT_EQ(decryptor->DoesNeedFullBuffer(), c.full_buffer);

    // 1001 is 250 * 4 + 1, so one byte falls outside the full 4-byte groups and the tail is
    // exercised as well.
    std::string const plain = RandomText(1001, static_cast<unsigned>(c.level));
    std::string sealed;
    ASSERT_TRUE(encryptor->EncryptBuffer(sealed, plain));
    if (c.level != 0)
    {
        EXPECT_NE(sealed, plain);
    }
    std::string opened;
    ASSERT_TRUE(decryptor->DecryptBuffer(opened, sealed));
    EXPECT_EQ(opened, plain);

    if (!c.full_buffer)
    {
        // In place, in pieces that are multiples of 4 bytes: same bytes as whole.
        std::string pieces = plain;
        auto* bytes = reinterpret_cast<unsigned char*>(pieces.data());
        ASSERT_TRUE(encryptor->EncryptBuffer(bytes, 400));
        // The first piece ends on a 4-byte boundary, 400 = 100 * 4, and the remaining 601 bytes
        // take the odd one at the end. To match the whole-text result, the transform must not
        // depend on earlier calls to the same encryptor.
        ASSERT_TRUE(encryptor->EncryptBuffer(bytes + 400, pieces.size() - 400));
        EXPECT_EQ(pieces, sealed);
        ASSERT_TRUE(decryptor->DecryptBuffer(bytes, pieces.size()));
        EXPECT_EQ(pieces, plain);
    }

    std::string name;
    // Levels 4 to 6 have working codecs but no display name: the call returns false and still
    // writes Invalid into the string.
    EXPECT_EQ(GetEncryptionLevelName(level, name), std::string(c.name) != "Invalid");
    EXPECT_EQ(name, c.name);
}

// Only level 7 compresses and needs the full buffer, so it alone skips the in-place part. The
// generator builds names such as Level3, because gtest accepts only letters, digits and
// underscores there and the display names contain spaces.
INSTANTIATE_TEST_SUITE_P(AllLevels, EncryptionLevels,
                         ::testing::Values(LevelCase{0, false, false, "No Encryption", {0, 0, 0, 0}},
                                           LevelCase{1, false, false, "Trevalis 32 Bit", {1, 0, 0, 0}},
                                           LevelCase{2, false, false, "Trevalis 32 Bit Fixed", {2, 0, 0, 0}},
                                           LevelCase{
                                               3, false, false, "Trevalis 32 Bit Fixed OEM", {3, 0, 0, 0}},
                                           LevelCase{4, false, false, "Invalid", {4, 0, 0, 0}},
                                           LevelCase{5, false, false, "Invalid", {5, 0, 0, 0}},
                                           LevelCase{6, false, false, "Invalid", {6, 0, 0, 0}},
                                           LevelCase{7, true, true, "Trevalis AES-256-GCM", {7, 0, 0, 0}}),
                         [](auto const& info) { return "Level" + std::to_string(info.param.level); });

// The two factories fail differently: an unknown level gives a null encryptor, but the decryptor
// factory throws. These checks depend on no hook being set, and hooks outlast a single test, so
// the hook test has to clear them at its end.
TEST(EncryptionLevelFactory, UnknownLevelsWithoutHooks)
{
    EXPECT_EQ(CreateNewEncryptor(static_cast<EEncryptionLevel>(8)), nullptr);
    try
    {
        delete CreateNewDecryptor(static_cast<EEncryptionLevel>(8));
        FAIL() << "no exception";
    }
    catch (TrevSDK::FileIO::MSAXError::MDecryptUnknownLevel const& error)
    {
        EXPECT_EQ(error.GetText(), "Unknown Encryption level");
        EXPECT_EQ(error.GetCode(), 531u);
    }
    EXPECT_EQ(CreateNewEncryptor(), nullptr);
    EXPECT_EQ(CreateNewDecryptor(), nullptr);
}

ISAXEncryptor* HookA(EEncryptionLevel)
{
    return nullptr;
}
// Answers null for level 2, so the level 2 encryptor in the test below can only have come from the
// built-in factory.
ISAXEncryptor* HookB(EEncryptionLevel level)
{
    return level == 9 ? new MSAXEncryptorDummy() : nullptr;
}
ISAXDecryptor* NullDecryptorHook(EEncryptionLevel)
{
    return nullptr;
}
ISAXDecryptor* DummyDecryptorHook(EEncryptionLevel)
{
    return new MSAXDecryptorDummy();
}

TEST(EncryptionLevelFactory, HooksServeOnlyUnknownLevels)
{
    EXPECT_EQ(SetSAXEncryptorCreator(&HookA), nullptr);
    EXPECT_EQ(SetSAXEncryptorCreator(&HookB), &HookA);
    std::unique_ptr<ISAXEncryptor> nine(CreateNewEncryptor(static_cast<EEncryptionLevel>(9)));
    EXPECT_NE(nine, nullptr);
    std::unique_ptr<ISAXEncryptor> two(CreateNewEncryptor(eEncryptionTrev32BitFixed));
    EXPECT_EQ(two->GetLevel(), eEncryptionTrev32BitFixed);
    EXPECT_EQ(SetSAXEncryptorCreator(nullptr), &HookB);

    SetSAXDecryptorCreator(&NullDecryptorHook);
    // A hook that answers null counts as an unknown level, so the exception is the same as with no
    // hook.
    EXPECT_THROW(delete CreateNewDecryptor(static_cast<EEncryptionLevel>(9)),
                 TrevSDK::FileIO::MSAXError::MDecryptUnknownLevel);
    SetSAXDecryptorCreator(&DummyDecryptorHook);
    std::unique_ptr<ISAXDecryptor> decryptor(CreateNewDecryptor(static_cast<EEncryptionLevel>(9)));
    EXPECT_NE(decryptor, nullptr);
    EXPECT_EQ(SetSAXDecryptorCreator(nullptr), &DummyDecryptorHook);
}

TEST(EncryptionLevelSettings, RecordsThatDoNotFitAreRefused)
{
    unsigned char const level2[] = {2, 0, 0, 0};
    unsigned char const level1_short[] = {1, 0, 0, 0};
    // Four bytes of level, then the key with its low byte first: 78 56 34 12 reads as 0x12345678.
    unsigned char const level1[] = {1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    MSAXDecryptorTrev32 trev32;
    EXPECT_FALSE(trev32.ReadSettings(level2, sizeof level2));
    EXPECT_FALSE(trev32.ReadSettings(level1_short, sizeof level1_short));
    EXPECT_FALSE(trev32.ReadSettings(level1, 3));
    // Long enough, but not a level-1 record.
    unsigned char const level2_long[] = {2, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    EXPECT_FALSE(trev32.ReadSettings(level2_long, sizeof level2_long));
    EXPECT_TRUE(trev32.ReadSettings(level1, sizeof level1));
    EXPECT_EQ(trev32.GetKey(), 0x12345678u);

    // The level is a constructor argument here, so an object built for level 5 refuses a level 2
    // record.
    MSAXDecryptorTrev32Fixed fixed(static_cast<EEncryptionLevel>(5), 1);
    EXPECT_FALSE(fixed.ReadSettings(level2, sizeof level2));
    MSAXDecryptorAES aes;
    EXPECT_FALSE(aes.ReadSettings(level2, sizeof level2));
}

TEST(EncryptionLevelSettings, Level1RecordCarriesTheKeyAndKeysAreFresh)
{
    std::unique_ptr<ISAXEncryptor> a(CreateNewEncryptor(eEncryptionTrev32Bit));
    std::unique_ptr<ISAXEncryptor> b(CreateNewEncryptor(eEncryptionTrev32Bit));
    auto const* trev_a = dynamic_cast<MSAXEncryptorTrev32*>(a.get());
    auto const* trev_b = dynamic_cast<MSAXEncryptorTrev32*>(b.get());
    ASSERT_NE(trev_a, nullptr);
    ASSERT_NE(trev_b, nullptr);
    // Keys come from the system's random source, not from the clock.
    EXPECT_NE(trev_a->GetKey(), trev_b->GetKey());
    std::vector<unsigned char> const record = a->WriteSettings();
    ASSERT_EQ(record.size(), 8u);
    // Bytes promote to int before shifting, so the top one is cast first: 0x80 << 24 would not fit
    // a 32-bit int.
    unsigned const key =
        record[4] | (record[5] << 8) | (record[6] << 16) | (static_cast<unsigned>(record[7]) << 24);
    EXPECT_EQ(key, trev_a->GetKey());
}

TEST(EncryptionLevelSettings, WriteSettingsToFile)
{
    std::unique_ptr<ISAXEncryptor> encryptor(CreateNewEncryptor(eEncryptionTrev32BitFixed));
    std::string const path = SAXTest::TempPath("settings.bin");
    ASSERT_TRUE(encryptor->WriteSettings(path.c_str()));
    // The length is given because the literal contains zeros; without it the string would end
    // after the first byte.
    EXPECT_EQ(SAXTest::ReadFile(path), std::string("\x02\x00\x00\x00", 4));
    EXPECT_FALSE(encryptor->WriteSettings("/nonexistent-folder/settings.bin"));
    std::remove(path.c_str());
}

// Level 7 needs the full text, compresses it and adds an IV and a tag, so its result need not have
// the input's size. The in-place calls therefore return false and leave the bytes as they were.
TEST(EncryptionLevelAES, InPlaceFormsRefuseAndKeepTheBuffer)
{
    MSAXEncryptorAES encryptor;
    MSAXDecryptorAES decryptor;
    unsigned char bytes[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(encryptor.EncryptBuffer(bytes, sizeof bytes));
    EXPECT_FALSE(decryptor.DecryptBuffer(bytes, sizeof bytes));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 5);
}

TEST(EncryptionLevelAES, TamperedOrForeignKeyTextIsRefused)
{
    MSAXEncryptorAES encryptor;
    std::string sealed;
    ASSERT_TRUE(encryptor.EncryptBuffer(sealed, "some header text"));
    std::string sealed_again;
    ASSERT_TRUE(encryptor.EncryptBuffer(sealed_again, "some header text"));
    EXPECT_NE(sealed, sealed_again) << "every message needs a fresh IV";

    MSAXDecryptorAES decryptor;
    std::string out = "unchanged";
    std::string tampered = sealed;
    // Flips one bit behind the 16-byte IV, inside the encrypted part, which GCM's tag check must
    // catch. The 10-byte text below is shorter than the IV alone.
    tampered[20] = static_cast<char>(tampered[20] ^ 1);
    EXPECT_FALSE(decryptor.DecryptBuffer(out, tampered));
    EXPECT_FALSE(decryptor.DecryptBuffer(out, sealed.substr(0, 10)));

    auto other = std::make_shared<TrevSDK::FileIO::Crypto::AESEncryptionParameters>();
    TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key key{};
    key[0] = 1;
    other->SetKey(key);
    // An intact message fails the same tag check under another key.
    MSAXDecryptorAES wrong_key(other);
    EXPECT_FALSE(wrong_key.DecryptBuffer(out, sealed));
}

TEST(EncryptionLevelAES, DefaultKeyIsASetting)
{
    auto const original = GetDefaultAESKey();
    EXPECT_EQ(original, TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key{});
    TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key key{};
    key.fill(0x5A);
    SetDefaultAESKey(key);
    // The encryptor takes the default key when it is constructed, so restoring the default before
    // EncryptBuffer does not affect it. The text then opens with the 0x5A key and not with the
    // default one. The restore also keeps the changed setting from reaching other tests.
    MSAXEncryptorAES encryptor;
    SetDefaultAESKey(original);
    std::string sealed;
    ASSERT_TRUE(encryptor.EncryptBuffer(sealed, "text"));
    std::string out;
    EXPECT_FALSE(MSAXDecryptorAES().DecryptBuffer(out, sealed));
    auto parameters = CreateDefaultAESParameters();
    parameters->SetKey(key);
    EXPECT_TRUE(MSAXDecryptorAES(parameters).DecryptBuffer(out, sealed));
    EXPECT_EQ(out, "text");
}

// Checks the stored layout with an independent implementation: 16 bytes of IV, then the ciphertext
// with the GCM tag at its end. The decrypted frame starts with the plain length as 8 little-endian
// bytes, followed by a zlib stream. For this text the length field is 39.
TEST(EncryptionLevelAES, PythonCryptographyOpensLevel7Text)
{
    MSAXEncryptorAES encryptor;
    std::string const plain = "<?xml version=\"1.0\"?><a>level seven</a>";
    std::string sealed;
    ASSERT_TRUE(encryptor.EncryptBuffer(sealed, plain));
    std::string const path = SAXTest::TempPath("level7.bin");
    SAXTest::WriteFile(path, sealed);
    std::string const script = SAXTest::TempPath("level7.py");
    SAXTest::WriteFile(script, "import sys, zlib, struct\n"
                               "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "frame = AESGCM(bytes(32)).decrypt(data[:16], data[16:], None)\n"
                               "n = struct.unpack('<Q', frame[:8])[0]\n"
                               "text = zlib.decompress(frame[8:])\n"
                               "assert len(text) == n\n"
                               "sys.stdout.write(text.decode())\n");
    std::string output;
    // A failed tag check or assert in the script gives a nonzero exit code, and the captured
    // output is printed to show the reason.
    ASSERT_EQ(SAXTest::Run(std::string(TREV_PYTHON3) + " " + script + " " + path, &output), 0) << output;
    EXPECT_EQ(output, plain);
    std::remove(path.c_str());
    std::remove(script.c_str());
}

TEST(EncryptionLevelFactory, SharedParameterForms)
{
    auto aes = std::make_shared<TrevSDK::FileIO::Crypto::AESEncryptionParameters>();
    std::shared_ptr<ISAXEncryptor> encryptor = CreateNewEncryptor(aes);
    ASSERT_NE(encryptor, nullptr);
    // Pointer equality: the encryptor holds the caller's parameter object itself, not a copy.
    EXPECT_EQ(std::dynamic_pointer_cast<SAXEncryptorBase>(encryptor)->GetEncryptionParameters(), aes);
    auto two = std::make_shared<TrevSDK::FileIO::Crypto::EncryptionParameters>(
        false, false, TrevSDK::FileIO::Crypto::NoCompression, eEncryptionTrev32BitFixed);
    EXPECT_EQ(CreateNewEncryptor(two)->GetLevel(), eEncryptionTrev32BitFixed);
    EXPECT_EQ(CreateNewDecryptor(two)->GetLevel(), eEncryptionTrev32BitFixed);
    auto eight = std::make_shared<TrevSDK::FileIO::Crypto::EncryptionParameters>(
        false, false, TrevSDK::FileIO::Crypto::NoCompression, static_cast<EEncryptionLevel>(8));
    // Same split as with plain level numbers: null for the encryptor, an exception for the
    // decryptor.
    EXPECT_EQ(CreateNewEncryptor(eight), nullptr);
    EXPECT_THROW(CreateNewDecryptor(eight), TrevSDK::FileIO::MSAXError::MDecryptUnknownLevel);
}

// A zip archive with the given settings record (or none).
std::string MakeArchive(char const* name, std::vector<unsigned char> const* record)
{
    std::string const path = SAXTest::TempPath(name);
    MZipArchive archive(false);
    EXPECT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
    // The factory looks for the settings under the entry name blob_0000. Without a record the
    // archive gets one unrelated entry, so it still opens normally and merely has no settings.
    MZipFile entry = archive.FileOpenWrite(record ? "blob_0000" : "other", 0);
    std::vector<unsigned char> bytes = record ? *record : std::vector<unsigned char>{1};
    archive.FileWriteBuffer(entry, bytes.data(), static_cast<unsigned long>(bytes.size()));
    archive.FileCloseWrite(entry);
    EXPECT_TRUE(archive.CloseArchive());
    return path;
}

TEST(EncryptionLevelFactory, DecryptorFromArchive)
{
    std::string const none = MakeArchive("nosettings.zip", nullptr);
    MZipArchive a(false);
    ASSERT_TRUE(a.OpenArchiveRead(none.c_str()));
    std::unique_ptr<ISAXDecryptor> dummy(CreateNewDecryptor(a));
    // A missing settings entry means no encryption, so a level 0 decryptor is returned instead of
    // an exception.
    EXPECT_EQ(dummy->GetLevel(), eEncryptionNone);

    unsigned const saved = GetExternalKey();
    SetExternalKey(0xABCDEF01u);
    std::vector<unsigned char> const three = {3, 0, 0, 0};
    std::string const oem = MakeArchive("oem.zip", &three);
    MZipArchive b(false);
    ASSERT_TRUE(b.OpenArchiveRead(oem.c_str()));
    std::unique_ptr<ISAXDecryptor> level3(CreateNewDecryptor(b));
    // Level 3 takes the external key when the decryptor is created, so putting the saved value
    // back here does not change the key checked below. The setting is global, hence the save and
    // restore.
    SetExternalKey(saved);
    auto* const fixed = dynamic_cast<MSAXDecryptorTrev32Fixed*>(level3.get());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetLevel(), eEncryptionTrev32BitFixedOEM);
    EXPECT_EQ(fixed->GetKey(), 0xABCDEF01u);

    std::vector<unsigned char> const short_record = {3, 0};
    std::string const broken = MakeArchive("shortsettings.zip", &short_record);
    MZipArchive c(false);
    ASSERT_TRUE(c.OpenArchiveRead(broken.c_str()));
    // An entry that exists but is too short for the 4-byte level number is an error, unlike a
    // missing one; 2 and 3 bytes are both refused.
    EXPECT_THROW(delete CreateNewDecryptor(c), TrevSDK::FileIO::MSAXError::MDecrypt);
    // One byte short of the level number.
    std::vector<unsigned char> const three_bytes = {3, 0, 0};
    std::string const almost = MakeArchive("threebytesettings.zip", &three_bytes);
    MZipArchive d(false);
    ASSERT_TRUE(d.OpenArchiveRead(almost.c_str()));
    EXPECT_THROW(delete CreateNewDecryptor(d), TrevSDK::FileIO::MSAXError::MDecrypt);
    for (auto const& p : {none, oem, broken, almost})
        std::remove(p.c_str());
}

} // namespace
