// SPDX-License-Identifier: MIT
#pragma once

// Minisign keys and signatures for the tests and the minisign fuzz target:
// libsodium and Qt Core only, so that builds without Qt Test can use it.

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QtGlobal>

#include <sodium.h>

#include <cstddef>

// A ".minisig" file in its parts, so that a test can spoil one before
// writing it out.
struct TestSignature {
    QByteArray algorithm; // "ED": over the data's BLAKE2b-512 hash; "Ed" (legacy): over the data
    QByteArray keyId; // 8 bytes
    QByteArray signature; // 64 bytes
    QByteArray trustedComment; // the text after "trusted comment: "
    QByteArray globalSignature; // 64 bytes, over signature + trustedComment

    QByteArray signatureLine() const { return (algorithm + keyId + signature).toBase64(); }

    QByteArrayList lines() const
    {
        return {"untrusted comment: signature from a test key", signatureLine(), "trusted comment: " + trustedComment,
                globalSignature.toBase64()};
    }

    QByteArray text(QByteArrayView lineEnd = "\n") const { return lines().join(lineEnd).append(lineEnd); }

    bool operator==(const TestSignature &) const = default;
};

// A minisign key pair made for a test, and signatures in minisign's format.
struct TestSigningKey {
    QByteArray keyId; // 8 bytes
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // libsodium's 64-byte form

    // A new key pair and key id.
    static TestSigningKey generate()
    {
        startSodium();
        TestSigningKey key = sized();
        crypto_sign_keypair(bytes(key.publicKey), bytes(key.secretKey));
        randombytes_buf(key.keyId.data(), std::size_t(key.keyId.size()));
        return key;
    }

    // The same key pair every time for the same 32-byte seed, for runs
    // that must repeat exactly.
    static TestSigningKey fromSeed(const QByteArray &seed, const QByteArray &keyId)
    {
        startSodium();
        if (seed.size() != crypto_sign_SEEDBYTES || keyId.size() != 8)
            qFatal("TestSigningKey::fromSeed: the seed takes 32 bytes and the key id 8");
        TestSigningKey key = sized();
        crypto_sign_seed_keypair(bytes(key.publicKey), bytes(key.secretKey), bytes(seed));
        key.keyId = keyId;
        return key;
    }

    // The base64 line minisign prints for the public key.
    QByteArray publicKeyLine() const { return (QByteArray("Ed") + keyId + publicKey).toBase64(); }

    // A signature over `data` in parts: prehashed ("ED") unless `legacy`.
    TestSignature signature(const QByteArray &data, const QByteArray &trustedComment, bool legacy = false) const
    {
        TestSignature parts;
        parts.algorithm = legacy ? "Ed" : "ED";
        parts.keyId = keyId;
        parts.signature = detached(legacy ? data : blake2b512(data));
        parts.trustedComment = trustedComment;
        signGlobal(parts);
        return parts;
    }

    // The same as a ".minisig" file.
    QByteArray sign(const QByteArray &data, const QByteArray &trustedComment, bool legacy = false) const
    {
        return signature(data, trustedComment, legacy).text();
    }

    // Makes the global signature match the signature and trusted comment
    // again, after a test changed one of them.
    void signGlobal(TestSignature &parts) const
    {
        parts.globalSignature = detached(parts.signature + parts.trustedComment);
    }

    // A bare Ed25519 signature of `message`.
    QByteArray detached(const QByteArray &message) const
    {
        QByteArray result(crypto_sign_BYTES, '\0');
        crypto_sign_detached(bytes(result), nullptr, bytes(message), std::size_t(message.size()), bytes(secretKey));
        return result;
    }

private:
    static void startSodium()
    {
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
    }

    static TestSigningKey sized()
    {
        return {QByteArray(8, '\0'), QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'),
                QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    }

    static QByteArray blake2b512(const QByteArray &data)
    {
        QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(bytes(hash), std::size_t(hash.size()), bytes(data), std::size_t(data.size()), nullptr, 0);
        return hash;
    }

    static unsigned char *bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }
    static const unsigned char *bytes(const QByteArray &data)
    {
        return reinterpret_cast<const unsigned char *>(data.constData());
    }
};
