// Fuzz target for the minisign key and signature readers and the check.
//
// The first byte picks where the rest splits into a key part and a
// signature part. Both are read and, when both read, checked against the
// whole rest; nothing may crash, and whatever reads must read the same
// again when written back in its canonical form.
//
// Then, with a fixed key pair made once from a fixed seed, the rest is
// signed as minisign does (prehashed "ED" or legacy "Ed", picked by the
// first byte's lowest bit) under a trusted comment made from the input:
//  - the key and the signature read back exactly;
//  - the signature verifies, also with CR LF line ends;
//  - changing any one byte of the data, one byte of the trusted comment,
//    the key id, or adding a byte to the data makes it fail.

#include "fuzz_check.h"
#include "update/minisign.h"

#include <QByteArray>

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using update::MinisignPublicKey;
using update::MinisignSignature;

struct FixedKey {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    std::array<unsigned char, 8> keyId{0x3c, 0x51, 0x09, 0xe2, 0x77, 0x1a, 0xb4, 0x60};
};

const FixedKey &fixedKey()
{
    static const FixedKey key = [] {
        if (sodium_init() < 0)
            fuzzcheck::fail(__FILE__, __LINE__, "sodium_init() >= 0", "libsodium did not start");
        FixedKey k;
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        for (std::size_t i = 0; i < seed.size(); ++i)
            seed[i] = static_cast<unsigned char>(0xA5 ^ (i * 37));
        crypto_sign_seed_keypair(k.publicKey.data(), k.secretKey.data(), seed.data());
        return k;
    }();
    return key;
}

QByteArray base64(const unsigned char *bytes, std::size_t size)
{
    QByteArray text(static_cast<qsizetype>(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL)), '\0');
    sodium_bin2base64(text.data(), static_cast<std::size_t>(text.size()), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.chop(1); // the terminating zero
    return text;
}

template <std::size_t A, std::size_t B>
QByteArray base64Of(QByteArrayView algorithm, const std::array<unsigned char, A> &first,
                    const std::array<unsigned char, B> &second)
{
    QByteArray raw(algorithm.data(), algorithm.size());
    raw.append(reinterpret_cast<const char *>(first.data()), static_cast<qsizetype>(A));
    raw.append(reinterpret_cast<const char *>(second.data()), static_cast<qsizetype>(B));
    return base64(reinterpret_cast<const unsigned char *>(raw.constData()), static_cast<std::size_t>(raw.size()));
}

QByteArray keyText(const MinisignPublicKey &key)
{
    return base64Of("Ed", key.keyId, key.key);
}

QByteArray signatureText(const MinisignSignature &s, const char *lineEnd = "\n")
{
    return QByteArray("untrusted comment: signature from the fuzz key") + lineEnd
           + base64Of(s.prehashed ? "ED" : "Ed", s.keyId, s.signature) + lineEnd + "trusted comment: "
           + s.trustedComment + lineEnd
           + base64(s.globalSignature.data(), s.globalSignature.size()) + lineEnd;
}

bool sameKey(const MinisignPublicKey &a, const MinisignPublicKey &b)
{
    return a.keyId == b.keyId && a.key == b.key;
}

bool sameSignature(const MinisignSignature &a, const MinisignSignature &b)
{
    return a.prehashed == b.prehashed && a.keyId == b.keyId && a.signature == b.signature
           && a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

std::string show(const QByteArray &bytes)
{
    return "\"" + fuzzcheck::printable(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
           + "\"";
}

// Signs `data` with the fixed key as minisign does.
MinisignSignature sign(const QByteArray &data, bool prehashed, const QByteArray &trustedComment)
{
    const FixedKey &key = fixedKey();
    MinisignSignature s;
    s.prehashed = prehashed;
    s.keyId = key.keyId;
    s.trustedComment = trustedComment;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    if (prehashed) {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, bytes, static_cast<std::size_t>(data.size()), nullptr, 0);
        crypto_sign_detached(s.signature.data(), nullptr, hash, sizeof hash, key.secretKey.data());
    } else {
        crypto_sign_detached(s.signature.data(), nullptr, bytes, static_cast<std::size_t>(data.size()),
                             key.secretKey.data());
    }
    QByteArray global(reinterpret_cast<const char *>(s.signature.data()), static_cast<qsizetype>(s.signature.size()));
    global.append(trustedComment);
    crypto_sign_detached(s.globalSignature.data(), nullptr, reinterpret_cast<const unsigned char *>(global.constData()),
                         static_cast<std::size_t>(global.size()), key.secretKey.data());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FixedKey &fixed = fixedKey();
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype split = static_cast<qsizetype>(data[0]) * rest.size() / 255;
    const QByteArray keyPart = rest.left(split);
    const QByteArray signaturePart = rest.mid(split);

    // Arbitrary key and signature text.
    const auto key = update::parsePublicKey(keyPart);
    const auto signature = update::parseSignature(signaturePart);
    if (key) {
        const QByteArray canonical = keyText(*key);
        const auto again = update::parsePublicKey(canonical);
        const auto withComment = update::parsePublicKey("untrusted comment: minisign public key\n" + canonical + "\n");
        FUZZ_CHECK(again && sameKey(*again, *key) && withComment && sameKey(*withComment, *key),
                   "key part " + show(keyPart) + " does not read back from " + show(canonical));
    }
    if (signature) {
        // CR LF line ends: a trusted comment read from "...\r\r\n" ends in CR.
        const QByteArray canonical = signatureText(*signature, "\r\n");
        const auto again = update::parseSignature(canonical);
        FUZZ_CHECK(again && sameSignature(*again, *signature),
                   "signature part " + show(signaturePart) + " does not read back from " + show(canonical));
    }
    if (key && signature)
        update::verifyData(rest, *signature, *key);
    if (signature) {
        MinisignPublicKey ours;
        ours.keyId = fixed.keyId;
        ours.key = fixed.publicKey;
        update::verifyData(rest, *signature, ours);
    }

    // A valid signature over the rest under the fixed key.
    const bool prehashed = (data[0] & 1) == 0;
    QByteArray comment("timestamp:1700000000\tfile:");
    for (qsizetype i = 0; i < rest.size() && i < 40; ++i)
        comment.append(static_cast<char>(0x20 + static_cast<unsigned char>(rest[i]) % 0x5f));
    const MinisignSignature made = sign(rest, prehashed, comment);
    const QByteArray madeText = signatureText(made);
    const QByteArray madeKeyText = keyText({fixed.keyId, fixed.publicKey});
    const auto readKey = update::parsePublicKey(madeKeyText);
    const auto readSignature = update::parseSignature(madeText);
    const auto readSignatureCrLf = update::parseSignature(signatureText(made, "\r\n"));
    const auto context = [&] { return "data: " + show(rest) + "\nsignature file: " + show(madeText); };
    FUZZ_CHECK(readKey && readKey->keyId == fixed.keyId && readKey->key == fixed.publicKey,
               "the fixed key " + show(madeKeyText) + " does not read back");
    FUZZ_CHECK(readSignature && sameSignature(*readSignature, made), context() + "\ndoes not read back");
    FUZZ_CHECK(readSignatureCrLf && sameSignature(*readSignatureCrLf, made),
               context() + "\ndoes not read back with CR LF line ends");
    FUZZ_CHECK(update::verifyData(rest, *readSignature, *readKey), context() + "\na valid signature fails");

    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : rest)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    if (!rest.isEmpty()) {
        QByteArray changed = rest;
        const auto at = static_cast<qsizetype>(hash % static_cast<std::uint64_t>(rest.size()));
        changed[at] = static_cast<char>(changed[at] ^ static_cast<char>(1 + (hash >> 32) % 255));
        FUZZ_CHECK(!update::verifyData(changed, *readSignature, *readKey),
                   context() + "\nverifies data changed at byte " + std::to_string(at));
    }
    FUZZ_CHECK(!update::verifyData(rest + char(hash >> 8), *readSignature, *readKey),
               context() + "\nverifies data with a byte added");

    MinisignSignature otherComment = *readSignature;
    const auto commentAt = static_cast<qsizetype>((hash >> 16) % static_cast<std::uint64_t>(comment.size()));
    otherComment.trustedComment[commentAt] = static_cast<char>(otherComment.trustedComment[commentAt] ^ 0x01);
    FUZZ_CHECK(!update::verifyData(rest, otherComment, *readKey),
               context() + "\nverifies with the trusted comment changed at byte " + std::to_string(commentAt));

    MinisignSignature otherId = *readSignature;
    otherId.keyId[(hash >> 24) % otherId.keyId.size()] ^= 0x80;
    FUZZ_CHECK(!update::verifyData(rest, otherId, *readKey), context() + "\nverifies under another key id");
    return 0;
}
