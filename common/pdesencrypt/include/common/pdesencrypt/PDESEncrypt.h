#pragma once

// The 32-bit-key block cipher with which the structured file persistence
// scrambles its containers at the 32-bit encryption levels. This is a
// scrambler kept for the file format: it is no protection and nothing may rely
// on it alone to keep a secret. All functions are pure and thread-safe.

namespace TrevCryptography
{

/// Enciphers `length` bytes at `data` in place with `key`: whole 32-bit words
/// (little-endian) first, then a tail of one 16-bit and/or one 8-bit block.
/// Any alignment is accepted; the result does not depend on it. Length 0 does
/// nothing; `data` may then be null.
void PDESEncryptData(unsigned char* data, unsigned long length, unsigned int key);
/// Inverse of PDESEncryptData with the same key.
void PDESDecryptData(unsigned char* data, unsigned long length, unsigned int key);

/// The buffer pass of PDESEncryptData on a 4-byte-aligned buffer.
void EncryptAligned(unsigned char* data, unsigned long length, unsigned int key);
/// The buffer pass of PDESDecryptData on a 4-byte-aligned buffer.
void DecryptAligned(unsigned char* data, unsigned long length, unsigned int key);

/// One 32-bit block enciphered / deciphered with `key`.
unsigned int PDESEncrypt(unsigned int word, unsigned int key);
unsigned int PDESDecrypt(unsigned int word, unsigned int key);

/// One 16-bit block; only the low 16 bits of the key count.
unsigned short Encrypt(unsigned short block, unsigned int key);
unsigned short Decrypt(unsigned short block, unsigned int key);
/// One 8-bit block; only the low 8 bits of the key count.
unsigned char Encrypt(unsigned char block, unsigned int key);
unsigned char Decrypt(unsigned char block, unsigned int key);

/// The low `n` bits of `value` in reverse order (bit 0 becomes bit n-1);
/// the other bits are dropped. n is 0..32.
unsigned int BitMix(unsigned int value, unsigned int n);

/// value * (key | 1) + addend of the value's width, modulo 2^width.
unsigned int Encode(unsigned int value, unsigned int key);
unsigned short Encode(unsigned short value, unsigned int key);
unsigned char Encode(unsigned char value, unsigned int key);
/// Inverse of Encode with the same key.
unsigned int Decode(unsigned int value, unsigned int key);
unsigned short Decode(unsigned short value, unsigned int key);
unsigned char Decode(unsigned char value, unsigned int key);

/// A 32-bit key derived from a zero-terminated text (each char taken as a
/// signed value). The empty text gives the initial key value. `text` must not
/// be null.
unsigned int PDESKeyGen(char const* text);
/// The same for a wide text; only the low byte of each character counts.
unsigned int PDESKeyGen(wchar_t const* text);

} // namespace TrevCryptography
