/*
 * Implements AES-CBC with a padding scheme of its own on top of OpenSSL's raw block cipher.
 * encrypt() and decrypt() wrap cbcEncrypt() and cbcDecrypt() by putting a random first block in
 * front or taking the first block off. cbcEncrypt() and cbcDecrypt() check the key and IV, then
 * pass whole blocks to runBlocks(). pad() and unpad() handle the block rounding on either side of
 * runBlocks().
 */
#include "support/SiteCrypto.h"

#include <memory>

#include <QUuid>

#include <openssl/evp.h>

namespace SiteCrypto {
namespace {

constexpr int kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Picks the AES variant from the key length in bytes; any other length gives null, which every
// caller treats as failure.
const EVP_CIPHER* cbcCipher(int keySize) {
    switch (keySize) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
    }
}

// Runs whole blocks through the cipher without OpenSSL's own padding; the
// output has the length of the input. Empty on any failure.
QByteArray runBlocks(const QByteArray& data, const QByteArray& key, const QByteArray& iv, bool encrypting) {
    const EVP_CIPHER* cipher = cbcCipher(key.size());
    if (cipher == nullptr || iv.size() != kBlock || data.size() % kBlock != 0) {
        return {};
    }
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) {
        return {};
    }
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypting ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return {};
    }
    QByteArray out(data.size(), '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    // EVP_CipherUpdate is skipped for empty input, so zero blocks in gives an empty but successful
    // result.
    if (!data.isEmpty() &&
        EVP_CipherUpdate(context.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(data.constData()),
                         data.size()) != 1) {
        return {};
    }
    int last = 0;
    // With padding off, the final call should add nothing, so written + last must equal the input
    // length; any shortfall returns empty.
    if (EVP_CipherFinal_ex(context.get(), outBytes + written, &last) != 1 || written + last != data.size()) {
        return {};
    }
    return out;
}

bool validKeyAndIv(const QByteArray& key, const QByteArray& iv) {
    return cbcCipher(key.size()) != nullptr && iv.size() == kBlock;
}

}  // namespace

QByteArray encrypt(const QByteArray& data, const QByteArray& key) {
    // toRfc4122() gives the UUID's 16 raw bytes, which is exactly one block.
    const QByteArray random = QUuid::createUuid().toRfc4122();
    return cbcEncrypt(random + data, key, random);
}

QByteArray decrypt(const QByteArray& data, const QByteArray& key) {
    // Input shorter than one block leaves mid() empty and left() shorter than 16 bytes, so
    // validKeyAndIv rejects it and the result is empty.
    return cbcDecrypt(data.mid(kBlock), key, data.left(kBlock));
}

QByteArray cbcEncrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv) {
    if (!validKeyAndIv(key, iv)) {
        return {};
    }
    return runBlocks(pad(data), key, iv, true);
}

QByteArray cbcDecrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv) {
    if (!validKeyAndIv(key, iv)) {
        return {};
    }
    // The zero buffer remains only when the length is not a whole number of blocks. unpad() then
    // sees a last byte of 0 and returns it unchanged.
    QByteArray plain(data.size(), '\0');
    if (data.size() % kBlock == 0) {
        plain = runBlocks(data, key, iv, false);
    }
    return unpad(plain);
}

QByteArray pad(const QByteArray& data) {
    // A 20-byte input gives 16 - 4 = 12 bytes of value 12, making 32 bytes. A 16-byte input gets a
    // full block of 16s.
    const int count = kBlock - data.size() % kBlock;
    return data + QByteArray(count, static_cast<char>(count));
}

QByteArray unpad(const QByteArray& data) {
    if (data.isEmpty()) {
        return data;
    }
    const auto count = static_cast<signed char>(data.back());
    if (count <= 0) {
        return data;
    }
    int end = data.size();
    // Stops at the first byte that differs, so a pad of 03 03 05 03 loses only its last two bytes.
    for (int removed = 0; removed < count && end > 0 && data[end - 1] == static_cast<char>(count); ++removed) {
        --end;
    }
    return data.left(end);
}

// Characters that are not hex digits are skipped by fromHex. A 32-digit key gives 16 bytes.
QByteArray keyFromHex(const QString& hex) { return QByteArray::fromHex(hex.toLatin1()); }

}  // namespace SiteCrypto
