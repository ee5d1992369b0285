// The site client's cipher, its wire packing and its reply decoder, without
// a network: published AES vectors, the length and time-stamp rules of the
// body, and every error of the decoder.

#include "support/QtTestSupport.h"
#include "support/SiteCrypto.h"
#include "support/SiteInterface.h"
#include "support/NetworkWrappers.h"
#include "foundation/brand/SiteUrl.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using SiteCrypto::cbcDecrypt;
using SiteCrypto::cbcEncrypt;

// Turns hexadecimal text into bytes, so that keys, vectors and stamps can be written as hex
// digits.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The site key in the form the cipher takes: siteKey() gives hexadecimal text (the SiteKey test
// ties it to SITE_TAVO_KEY), and keyFromHex turns it into 16 bytes.
QByteArray siteKeyBytes() { return SiteCrypto::keyFromHex(SiteInterface::siteKey()); }

// A reply with the given body and network error, as a repeater hands it over.
class CannedReply : public NetworkReplyWrapper {
public:
    // The status is always 200, so only the body and the error number decide what the decoder
    // returns; connectFinished does nothing because the tests call the decoder directly.
    CannedReply(QByteArray body, int error) : body_(std::move(body)), error_(error) {}
    int httpStatus() override { return 200; }
    QByteArray replyData() override { return body_; }
    int error() override { return error_; }
    void connectFinished(QObject*, const char*) override {}
    QString errorString() override { return {}; }

private:
    QByteArray body_;
    int error_;
};

// The outer layer around a middle part of our choosing, for the errors that
// a sound encoder never makes.
QByteArray outerAround(const QByteArray& middle) {
    // The stamp has the form packBody appends for the clock value 0x3CAC80, and the key is the
    // first 12 bytes of the site key followed by those 4 stamp bytes; with it the outer layer is
    // accepted, so errors 2 to 4 in the decoder test come from the middle part.
    const QByteArray stamp = hex("80ac3c01");
    return (SiteCrypto::encrypt(middle, siteKeyBytes().left(12) + stamp) + stamp).toHex();
}

// Checks the raw block cipher against known answers for 128, 192 and 256-bit keys, one block each.
TEST(SiteCrypto, FipsAppendixCVectors) {
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    const QByteArray zeroIv(16, '\0');
    struct Case {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        // One block and one block of padding; with a zero IV the first
        // block is the plain AES output.
        const QByteArray out = cbcEncrypt(plain, hex(c.key), zeroIv);
        ASSERT_EQ(out.size(), 32) << c.key;
        EXPECT_EQ(out.left(16).toHex(), QByteArray(c.cipher)) << c.key;
        EXPECT_EQ(cbcDecrypt(out, hex(c.key), zeroIv), plain) << c.key;
    }
}

// Four blocks chained with a non-zero IV, so each block's output depends on the block before it;
// the 80 bytes are 64 of data plus a whole padding block, because pad adds a full block when the
// length is a multiple of 16.
TEST(SiteCrypto, Sp80038aCbcVectors) {
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = hex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        const QByteArray out = cbcEncrypt(plain, hex(c.key), iv);
        ASSERT_EQ(out.size(), 80) << c.key;
        EXPECT_EQ(out.left(64).toHex(), QByteArray(c.cipher)) << c.key;
        EXPECT_EQ(cbcDecrypt(out, hex(c.key), iv), plain) << c.key;
    }
    // The caller's IV must still hold its value after both calls.
    EXPECT_EQ(iv, hex("000102030405060708090a0b0c0d0e0f"));
}

// A 20-byte key is no AES key size, and an IV must be exactly 16 bytes; either fault gives an
// empty result instead of output.
TEST(SiteCrypto, KeyAndIvSizes) {
    const QByteArray block(16, 'x');
    EXPECT_TRUE(cbcEncrypt(block, QByteArray(20, 'k'), QByteArray(16, 'i')).isEmpty());
    EXPECT_TRUE(cbcEncrypt(block, QByteArray(16, 'k'), QByteArray(15, 'i')).isEmpty());
    EXPECT_TRUE(cbcDecrypt(QByteArray(32, 'c'), QByteArray(20, 'k'), QByteArray(16, 'i')).isEmpty());
    EXPECT_TRUE(cbcDecrypt(QByteArray(32, 'c'), QByteArray(16, 'k'), QByteArray(17, 'i')).isEmpty());
    EXPECT_EQ(cbcEncrypt(block, QByteArray(16, 'k'), QByteArray(16, 'i')).size(), 32);
    // encrypt with a 15-byte key also gives nothing.
    EXPECT_TRUE(SiteCrypto::encrypt(block, QByteArray(15, 'k')).isEmpty());
}

// pad always adds 1 to 16 bytes, each equal to their count: 15 bytes get one 0x01, while 16 bytes
// get a whole block of 0x10.
TEST(SiteCrypto, PadAndLenientUnpad) {
    EXPECT_EQ(SiteCrypto::pad(QByteArray()), QByteArray(16, '\x10'));
    EXPECT_EQ(SiteCrypto::pad(QByteArray(15, 'a')), QByteArray(15, 'a') + '\x01');
    EXPECT_EQ(SiteCrypto::pad(QByteArray(16, 'a')), QByteArray(16, 'a') + QByteArray(16, '\x10'));

    struct Case {
        const char* in;
        const char* out;
    };
    // Lenient unpad, as these cases show: a last byte from 1 to 16 strips at most that many
    // trailing bytes equal to it, stopping at the first one that differs, and 0 or a value above
    // 16 leaves the data as it is. For 010303 the value 3 finds only two 03 bytes and leaves 01;
    // aa10 strips its single 0x10.
    const Case cases[] = {
        {"0501", "05"},
        {"0500", "0500"},
        {"0580", "0580"},
        {"010303", "01"},
        {"", ""},
        {"030303", ""},
        // More bytes of the value than it names: only that many go.
        {"02020202", "0202"},
        {"aa10", "aa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SiteCrypto::unpad(hex(c.in)).toHex(), QByteArray(c.out)) << c.in;
    }
}

TEST(SiteCrypto, EncryptNeedsNoIvToDecrypt) {
    const QByteArray key = hex("00112233445566778899aabbccddeeff");
    // Lengths on both sides of the block edges, plus 0 and 100.
    for (int n : {0, 1, 15, 16, 17, 31, 32, 100}) {
        const QByteArray data(n, static_cast<char>('a' + n % 26));
        const QByteArray out = SiteCrypto::encrypt(data, key);
        // The output is the random block plus the padded data: n=0 gives 16 + 16 = 32, and both
        // n=16 and n=17 give 16 + 32 = 48.
        EXPECT_EQ(out.size(), 16 * (n / 16) + 32) << n;
        // The random block is both IV and first plaintext block: the first
        // cipher block is the encryption of a zero block under the key.
        EXPECT_EQ(out.left(16).toHex(), QByteArray("fde4fbae4a09e020eff722969f83832b")) << n;
        EXPECT_EQ(SiteCrypto::decrypt(out, key), data) << n;
    }
    // 16 bytes of IV and 4 that are no whole block: nothing is deciphered.
    EXPECT_EQ(SiteCrypto::decrypt(QByteArray(20, '\x7f'), key), QByteArray(4, '\0'));
}

// Body lengths in hexadecimal characters: each whole 16-byte block of message adds 32, so 0 and 15
// bytes give 200, 16 bytes give 232, and 100 bytes (6 whole blocks) give 200 + 192 = 392.
TEST(SiteBody, LengthsCharactersAndTimeStamp) {
    const QByteArray key = siteKeyBytes();
    struct Case {
        int n;
        int length;
    };
    for (const Case& c : {Case{0, 200}, Case{15, 200}, Case{16, 232}, Case{100, 392}}) {
        const QByteArray body = SiteInterface::packBody(QByteArray(c.n, 'm'), key, 1000);
        EXPECT_EQ(body.size(), c.length) << c.n;
        // Only lower-case hex digits may go on the wire.
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]*$").match(QString::fromLatin1(body)).hasMatch()) << c.n;
    }
    // The three low bytes of the clock, lowest first, then 1.
    EXPECT_TRUE(SiteInterface::packBody("x", key, 0x3CAC80).endsWith("80ac3c01"));
    // The top byte 7F is dropped, so the suffix is the same as for 0x3CAC80.
    EXPECT_TRUE(SiteInterface::packBody("x", key, 0x7F3CAC80u).endsWith("80ac3c01"));
    // A key of the wrong size gives an empty body.
    EXPECT_TRUE(SiteInterface::packBody("x", QByteArray(15, 'k'), 0).isEmpty());
}

// The message holds a NUL and a 0xff byte in a bytes field and must come back byte for byte.
TEST(SiteBody, UnpacksWhatItPacks) {
    const QByteArray key = siteKeyBytes();
    pb::SendToSiteInfo info;
    info.set_brand("ORVEL");
    // The explicit length 5 keeps the embedded NUL, which a plain C string would cut off.
    info.mutable_support_request()->set_report(std::string("PK\0\x01\xff", 5));
    const QByteArray message = QByteArray::fromStdString(info.SerializeAsString());

    QByteArray out;
    // An empty string means success.
    EXPECT_EQ(SiteInterface::unpackBody(SiteInterface::packBody(message, key, 77), key, out), "");
    EXPECT_EQ(out, message);

    // A single flipped key bit gives Error 3, the same code as a bad digest in the decoder test,
    // and out is left empty.
    QByteArray otherKey = key;
    otherKey[0] = static_cast<char>(otherKey[0] ^ 1);
    EXPECT_EQ(SiteInterface::unpackBody(SiteInterface::packBody(message, otherKey, 77), key, out),
              "Corrupted site reply.Error 3");
    EXPECT_TRUE(out.isEmpty());
}

TEST(SiteReplyDecoder, EveryOutcome) {
    const QByteArray key = siteKeyBytes();
    pb::SendToSiteReply answer;
    answer.mutable_support_reply()->set_request_number("ORV-1");
    const QByteArray good = SiteInterface::packBody(QByteArray::fromStdString(answer.SerializeAsString()), key, 5);
    const QByteArray sixteen(16, 's');

    struct Case {
        const char* what;
        QByteArray body;
        int networkError;
        QString error;
    };
    // Error 0 covers bodies that are no hex packing or are too short for one (empty, eight
    // characters, HTML); 1 is a time stamp whose last byte is not 01; 2, 3 and 4 come from the
    // middle part: too short, a digest mismatch, and 16 bytes followed by their MD5, which passes
    // the digest check but holds no inner layer. With network error 3 the good body does not help,
    // and the message points to the connection.
    const Case cases[] = {
        // A reply without "duplicated_request" is no duplicate.
        {"answer", good, 0, ""},
        {"network error", good, 3, "\nCheck your internet connection"},
        {"empty", "", 0, "Corrupted site reply.Error 0"},
        {"eight characters", "01020301", 0, "Corrupted site reply.Error 0"},
        {"time stamp 02", good.left(good.size() - 8) + "00000002", 0, "Corrupted site reply.Error 1"},
        {"short middle", outerAround("short"), 0, "Corrupted site reply.Error 2"},
        {"bad digest", outerAround(QByteArray(40, 'd')), 0, "Corrupted site reply.Error 3"},
        {"no inner layer", outerAround(sixteen + QCryptographicHash::hash(sixteen, QCryptographicHash::Md5)), 0,
         "Corrupted site reply.Error 4"},
        {"html page", "<html>bad gateway</html>", 0, "Corrupted site reply.Error 0"},
    };
    for (const Case& c : cases) {
        CannedReply reply(c.body, c.networkError);
        pb::SendToSiteReply out;
        DuplicateReplyNote note("EveryOutcome");
        const QString error = SiteInterface::decodeSendToSiteReply(&reply, out, note);
        if (c.error.isEmpty()) {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_EQ(out.support_reply().request_number(), "ORV-1") << c.what;
        } else {
            // Only the start is compared, so any text after the code does not matter.
            EXPECT_TRUE(error.startsWith(c.error)) << c.what << ": " << error.toStdString();
        }
        // None of these replies is a duplicate, so the note must stay unset.
        EXPECT_FALSE(note.ignored) << c.what;
    }

    pb::SendToSiteReply out;
    DuplicateReplyNote note("null");
    // A null reply gets an error message rather than a crash.
    EXPECT_EQ(SiteInterface::decodeSendToSiteReply(nullptr, out, note), "Internal error: null site reply");
}

TEST(SiteReplyDecoder, ParseFailureAndDuplicate) {
    const QByteArray key = siteKeyBytes();
    {
        // An inner layer that is no protobuf message (a field of wire type 7).
        CannedReply reply(SiteInterface::packBody("\xff\xff\xff\xff", key, 5), 0);
        pb::SendToSiteReply out;
        DuplicateReplyNote note("parse");
        EXPECT_EQ(SiteInterface::decodeSendToSiteReply(&reply, out, note), "ERROR: Can't parse response");
    }
    // The capture starts before the duplicate case so that the decoder's log line lands in it.
    QtMessageCapture capture;
    {
        pb::SendToSiteReply duplicate;
        duplicate.set_duplicated_request(true);
        // A reply whose only content is duplicated_request set to true.
        CannedReply reply(SiteInterface::packBody(QByteArray::fromStdString(duplicate.SerializeAsString()), key, 5), 0);
        pb::SendToSiteReply out;
        DuplicateReplyNote note("slotOnSendRequest");
        // A duplicate counts as success, with an empty error, and it sets note.ignored.
        EXPECT_EQ(SiteInterface::decodeSendToSiteReply(&reply, out, note), "");
        EXPECT_TRUE(note.ignored);
    }
    bool noted = false;
    for (const QString& message : capture.messages()) {
        // The logged line carries the text the note was made with, here slotOnSendRequest.
        noted = noted || message.contains("decodeSendToSiteReply ignored result in slotOnSendRequest");
    }
    EXPECT_TRUE(noted);
}

TEST(SiteEnvelope, PackedDate) {
    // The year in the upper half (2026 is 0x07EA), the month, the day.
    EXPECT_EQ(SiteInterface::packedDate(QDate(2026, 12, 31)), 0x07EA0C1Fu);
    // The year carries into the upper half: 2027 is 0x07EB, and January 1 gives 0x0101.
    EXPECT_EQ(SiteInterface::packedDate(QDate(2027, 1, 1)), 0x07EB0101u);
}

TEST(SiteKey, FromTheEnvironmentWhenSet) {
    // The test program runs with SITE_TAVO_KEY set.
    EXPECT_EQ(SiteInterface::siteKey(), qEnvironmentVariable("SITE_TAVO_KEY"));
    // 16 bytes, from the 32 hex digits of the key.
    EXPECT_EQ(siteKeyBytes().size(), 16);
}

TEST(SiteUrl, OnlyHttpsOrLoopbackHttp) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://site.example.invalid/guirq", true},
        {"http://127.0.0.1:8080/guirq", true},
        {"http://127.3.4.5/tositetavo.php", true},
        {"http://[::1]:99/guirq", true},
        {"http://site.example.invalid/guirq", false},
        {"http://localhost/guirq", false},
        {"http://127.0.0.1.example.invalid/guirq", false},
        {"ftp://127.0.0.1/guirq", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"M1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAllowedSiteUrl(c.url), c.allowed) << c.url;
    }
}

}  // namespace
