/*
 * Makes Ed25519 key pairs with libsodium and writes the public key line and the signature file
 * that belong to them. sign() hashes the data unless the legacy form is asked for, signs the
 * result, then signs that signature together with the trusted comment, both through detached() and
 * the same secret key. A key has to come from generate(), which also starts libsodium.
 */
#pragma once

#include <QByteArray>

#include <array>

#include <sodium.h>

// A minisign key pair made for a test, and signatures in minisign's format.
struct TestSigningKey {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    // Random, not derived from the key; the public key line and the signature carry the same 8
    // bytes, which ties them together.
    std::array<unsigned char, 8> keyId{};

    static TestSigningKey generate()
    {
        TestSigningKey key;
        // A repeated call returns 1, so only a negative result is a failure.
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
        crypto_sign_keypair(key.publicKey.data(), key.secretKey.data());
        randombytes_buf(key.keyId.data(), key.keyId.size());
        return key;
    }

    // The base64 line minisign prints for the public key.
    QByteArray publicKeyLine() const
    {
        // 2 + 8 + 32 bytes make 42, which is 56 base64 characters without padding.
        return (QByteArray("Ed") + bytes(keyId) + bytes(publicKey)).toBase64();
    }

    // A ".minisig" file for `data`: prehashed ("ED") unless `legacy`.
    QByteArray sign(const QByteArray &data, const QByteArray &trustedComment, bool legacy = false) const
    {
        QByteArray message = data;
        if (!legacy) {
            // `message` gets its own buffer when written to, so the hash still reads the unchanged
            // `data`.
            message.resize(crypto_generichash_BYTES_MAX);
            crypto_generichash(reinterpret_cast<unsigned char *>(message.data()), crypto_generichash_BYTES_MAX,
                               reinterpret_cast<const unsigned char *>(data.constData()),
                               static_cast<unsigned long long>(data.size()), nullptr, 0);
        }
        const QByteArray signature = detached(message);
        // Covers the raw signature and the comment's text, without the "trusted comment: " prefix
        // or the line end.
        const QByteArray global = detached(signature + trustedComment);
        // The comment must hold no newline, or the file would have more than its four lines.
        return "untrusted comment: signature from a test key\n"
               + (QByteArray(legacy ? "Ed" : "ED") + bytes(keyId) + signature).toBase64() + "\n"
               + "trusted comment: " + trustedComment + "\n" + global.toBase64() + "\n";
    }

private:
    template <std::size_t N>
    static QByteArray bytes(const std::array<unsigned char, N> &array)
    {
        // The explicit length keeps zero bytes, which would otherwise end the text.
        return QByteArray(reinterpret_cast<const char *>(array.data()), static_cast<qsizetype>(N));
    }

    QByteArray detached(const QByteArray &message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             static_cast<unsigned long long>(message.size()), secretKey.data());
        return signature;
    }
};
