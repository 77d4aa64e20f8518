#pragma once
// Signed updates of the maker's profiles for the tests: a DSA key pair that openssl makes once per test
// binary, an update file and the version feed that publishes it.

#include "ProfileTestSupport.h"

#include "quillmark/profiles/ProfileFile.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace SignedUpdates
{

// A DSA key pair made by openssl, and signatures made by it.
struct SigningKeys
{
    SigningKeys()
    {
        folder = TrevTest::ScratchPath("keys");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto const made = TrevTest::RunTool("cd '" + folder +
                                            "' && openssl dsaparam -genkey -noout -out private.pem 2048 && "
                                            "openssl dsa -in private.pem -pubout -out public.pem");
        ok = made.status == 0;
        publicKey = TrevTest::ReadBytes(folder + "/public.pem");
    }

    /// Base64 of openssl's DER signature over SHA-256 of the file.
    std::string Sign(std::string const& file) const
    {
        std::string signature = TrevTest::CommandOutput("openssl dgst -sha256 -sign '" + folder +
                                                        "/private.pem' '" + file + "' | base64 -w0");
        return signature;
    }

    std::string folder;
    std::string publicKey;
    bool ok = false;
};

inline SigningKeys const& Keys()
{
    static SigningKeys const keys;
    return keys;
}

// An update file: the defaults of version 3.1 with one profile "OEM PLA".
inline std::string UpdateFile(std::string const& name = "update.bpprof")
{
    auto database = ProfileParameters::CreateDefaultDatabase(ProfileTest::ShippedMeta(), "");
    database->m_version = VersionInfo(3, 1);
    database->FindGroup("Material")->AddDefaultProfile()->m_name = "OEM PLA";
    std::string const path = TrevTest::ScratchPath(name);
    EXPECT_TRUE(ProfileParameters::ExportDatabase(*database, path));
    return path;
}

inline std::string Feed(std::string const& url, std::string const& signature, std::string const& extra = "")
{
    return "<rss><channel><item><enclosure url=\"" + url + "\" dsaSignature=\"" + signature +
           "\" version=\"3.1\"/></item><item><enclosure url=\"old\" version=\"0.0\"/></item>" + extra +
           "</channel></rss>";
}

} // namespace SignedUpdates
