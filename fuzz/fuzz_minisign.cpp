// SPDX-License-Identifier: MIT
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
#include "testsigning.h"
#include "update/minisign.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using update::MinisignPublicKey;
using update::MinisignSignature;

// The corpus holds inputs found with this key: keep the seed and key id.
const TestSigningKey &fixedKey()
{
    static const TestSigningKey key = [] {
        QByteArray seed(crypto_sign_SEEDBYTES, '\0');
        for (qsizetype i = 0; i < seed.size(); ++i)
            seed[i] = static_cast<char>(0xA5 ^ (i * 37));
        return TestSigningKey::fromSeed(seed, QByteArray("\x3c\x51\x09\xe2\x77\x1a\xb4\x60", 8));
    }();
    return key;
}

template <std::size_t N>
QByteArray bytes(const std::array<unsigned char, N> &array)
{
    return QByteArray(reinterpret_cast<const char *>(array.data()), static_cast<qsizetype>(N));
}

// The fixed key as the checker holds it.
const MinisignPublicKey &fixedPublicKey()
{
    static const MinisignPublicKey key = [] {
        MinisignPublicKey k; // fromSeed made both fields exactly this long
        std::memcpy(k.keyId.data(), fixedKey().keyId.constData(), k.keyId.size());
        std::memcpy(k.key.data(), fixedKey().publicKey.constData(), k.key.size());
        return k;
    }();
    return key;
}

// The line minisign prints for a key read from the input.
QByteArray keyText(const MinisignPublicKey &key)
{
    return TestSigningKey{bytes(key.keyId), bytes(key.key), {}}.publicKeyLine();
}

// A signature read from the input, to write back or compare.
TestSignature parts(const MinisignSignature &s)
{
    return {s.prehashed ? "ED" : "Ed", bytes(s.keyId), bytes(s.signature), s.trustedComment, bytes(s.globalSignature)};
}

bool sameKey(const MinisignPublicKey &a, const MinisignPublicKey &b)
{
    return a.keyId == b.keyId && a.key == b.key;
}

std::string show(const QByteArray &bytes)
{
    return "\"" + fuzzcheck::printable(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
           + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TestSigningKey &fixed = fixedKey();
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
        const QByteArray canonical = parts(*signature).text("\r\n");
        const auto again = update::parseSignature(canonical);
        FUZZ_CHECK(again && parts(*again) == parts(*signature),
                   "signature part " + show(signaturePart) + " does not read back from " + show(canonical));
    }
    if (key && signature)
        update::verifyData(rest, *signature, *key);
    if (signature)
        update::verifyData(rest, *signature, fixedPublicKey());

    // A valid signature over the rest under the fixed key.
    const bool legacy = (data[0] & 1) != 0;
    QByteArray comment("timestamp:1700000000\tfile:");
    for (qsizetype i = 0; i < rest.size() && i < 40; ++i)
        comment.append(static_cast<char>(0x20 + static_cast<unsigned char>(rest[i]) % 0x5f));
    const TestSignature made = fixed.signature(rest, comment, legacy);
    const QByteArray madeText = made.text();
    const QByteArray madeKeyText = fixed.publicKeyLine();
    const auto readKey = update::parsePublicKey(madeKeyText);
    const auto readSignature = update::parseSignature(madeText);
    const auto readSignatureCrLf = update::parseSignature(made.text("\r\n"));
    const auto context = [&] { return "data: " + show(rest) + "\nsignature file: " + show(madeText); };
    FUZZ_CHECK(readKey && sameKey(*readKey, fixedPublicKey()),
               "the fixed key " + show(madeKeyText) + " does not read back");
    FUZZ_CHECK(readSignature && parts(*readSignature) == made, context() + "\ndoes not read back");
    FUZZ_CHECK(readSignatureCrLf && parts(*readSignatureCrLf) == made,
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
