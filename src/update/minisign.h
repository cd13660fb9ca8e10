// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

struct evp_md_ctx_st; // OpenSSL's EVP_MD_CTX

namespace update {

// The BLAKE2b-512 hash that an "ED" signature signs.
using FileHash = std::array<unsigned char, 64>;

// BLAKE2b-512 of bytes given a block at a time.
class Blake2b512
{
public:
    Blake2b512();
    ~Blake2b512();
    Blake2b512(const Blake2b512 &) = delete;
    Blake2b512 &operator=(const Blake2b512 &) = delete;

    // False once the hash cannot be computed.
    bool add(const char *data, qsizetype size);
    std::optional<FileHash> result();

private:
    ::evp_md_ctx_st *m_context = nullptr;
    bool m_failed = false;
};

// A minisign public key: the key id and the Ed25519 key.
struct MinisignPublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

// A detached minisign signature (the ".minisig" file).
struct MinisignSignature {
    bool prehashed = true; // "ED": the file's BLAKE2b-512 hash is signed; "Ed": the file itself
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    QByteArray trustedComment; // the text after "trusted comment: "
    std::array<unsigned char, 64> globalSignature{};
};

// Reads a public key: its base64 line as minisign prints it, or a whole
// ".pub" file (an "untrusted comment:" line, then the base64 line).
std::optional<MinisignPublicKey> parsePublicKey(const QByteArray &text);

// Reads a ".minisig" file.
std::optional<MinisignSignature> parseSignature(const QByteArray &text);

// True when the signature's key id is the key's, the signature over the
// file (or its hash) is valid, and the global signature over the signature
// and the trusted comment is valid.
bool verifyFile(const QString &path, const MinisignSignature &signature, const MinisignPublicKey &key);
bool verifyData(const QByteArray &data, const MinisignSignature &signature, const MinisignPublicKey &key);
// The same for a prehashed signature, given the hash of the data; false
// for a legacy one, which signs the data itself.
bool verifyHash(const FileHash &hash, const MinisignSignature &signature, const MinisignPublicKey &key);

} // namespace update
