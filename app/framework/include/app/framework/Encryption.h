#pragma once

#include <string>

/// The key and the older fixed initialisation vector with which secret
/// preference values are stored. They belong to the deployment: a program
/// that must read existing preference files is configured with the values
/// those installations used. Both are byte strings.
struct EncryptionSettings
{
    /// 32 bytes: the AES-256 key.
    std::string key;
    /// 16 bytes: the IV of values stored before each value carried its own.
    /// Used only to read such values.
    std::string legacyIV;
};

/// Secret preference values (the proxy password, for instance) kept as the
/// Base64 text of their AES-256-GCM encryption. Every encryption draws a fresh
/// random IV, stored in front of the ciphertext; the tag follows it.
class Encryption
{
public:
    /// Replaces the process's settings. Returns false, keeping the old ones,
    /// when the key is not 32 bytes or the IV not 16. Meant for start-up,
    /// before preference values are read; guarded by a lock.
    static bool Configure(EncryptionSettings const& settings);
    /// The settings in use: the configured ones, else the defaults.
    static EncryptionSettings GetSettings();
    /// Restores the default settings.
    static void ResetSettings();

    /// Sets `out` to the Base64 text (RFC 4648, padded, no line breaks) of
    /// `in` encrypted under the configured key. The empty text gives 44
    /// characters. Returns false, leaving `out` unchanged, when encryption
    /// fails.
    static bool EncryptToBase64(std::string& out, std::string const& in);
    /// Decodes the Base64 text `in` (characters outside the alphabet are
    /// skipped) and decrypts it, in the current form or, failing that, in the
    /// older form without IV in front (which a later EncryptToBase64 rewrites
    /// in the current form). An empty `in` returns false and leaves `out`
    /// unchanged; any other failure (wrong key, changed value, too short)
    /// returns false and empties `out`. No unauthenticated text is handed out.
    static bool DecryptFromBase64(std::string& out, std::string const& in);
};
