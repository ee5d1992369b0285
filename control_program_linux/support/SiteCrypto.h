#pragma once

#include <QByteArray>
#include <QString>

// AES in CBC mode as the site's wire format uses it. The block cipher is
// OpenSSL's; padding is done here, because the format's padding removal is
// lenient (a malformed pad is left in place, never reported) and OpenSSL's
// is not.
namespace SiteCrypto {

// Enciphers data under key with a random block that serves both as IV and
// as the first plaintext block, so the receiver needs no IV: decrypt() takes
// the first cipher block as the IV of the rest. 16 * (size / 16) + 32 bytes.
// The random block cancels out (the first cipher block is the encryption of
// a zero block), so equal data under one key give equal output: the format
// relies on fresh keys and on data that begins with a fresh cipher block.
QByteArray encrypt(const QByteArray& data, const QByteArray& key);
// The first 16 bytes are the IV, the rest is deciphered.
QByteArray decrypt(const QByteArray& data, const QByteArray& key);

// Key of 16, 24 or 32 bytes and a 16-byte IV, else an empty result. The IV
// is copied, never changed.
QByteArray cbcEncrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv);
// The result has the length of data and stays zero when that length is not
// a whole number of blocks; unpad() runs on it in both cases.
QByteArray cbcDecrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv);

// PKCS#7 to 16-byte blocks: always 1 to 16 bytes are added.
QByteArray pad(const QByteArray& data);
// Removes at most n trailing bytes of value n, n being the last byte as a
// signed number; 0 and negative values remove nothing.
QByteArray unpad(const QByteArray& data);

QByteArray keyFromHex(const QString& hex);

}  // namespace SiteCrypto
