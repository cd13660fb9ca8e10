// SPDX-License-Identifier: MIT
#include "update/minisign.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <cstddef>

namespace update {

namespace {

// Turns minisign keys and signatures from text into fixed-size byte arrays and checks files or
// memory against them with libsodium. Both parsers split the text into lines, decode the base64
// line into a stack buffer and cut it into algorithm mark, key id and payload; text that does not
// fit gives an empty optional. Both verifiers initialise libsodium, use the prehashed flag to
// choose between the raw bytes and their hash, and end in one shared check, verifyMessage.
constexpr QByteArrayView UntrustedPrefix = "untrusted comment:";
constexpr QByteArrayView TrustedPrefix = "trusted comment: ";
constexpr QByteArrayView KeyAlgorithm = "Ed";
constexpr QByteArrayView PrehashedAlgorithm = "ED";
// The same bytes as KeyAlgorithm, but in a signature they say that the file itself was signed, not
// its hash.
constexpr QByteArrayView LegacyAlgorithm = "Ed";

constexpr std::size_t AlgorithmSize = 2;
constexpr std::size_t KeyIdSize = 8;
constexpr std::size_t PublicKeySize = crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t SignatureSize = crypto_sign_BYTES;
constexpr std::size_t HashSize = crypto_generichash_BYTES_MAX;
constexpr qint64 ChunkSize = 64 * 1024;

// The structs in the header spell these sizes as plain numbers, and copyBytes takes its count from
// those arrays, so the decoded layout and the arrays have to agree.
static_assert(PublicKeySize == 32 && SignatureSize == 64 && HashSize == 64);

// Decodes padded standard base64 that must fill exactly `size` bytes; any
// other character, a wrong length or stray bits make it fail.
bool decodeExact(QByteArrayView text, unsigned char *out, std::size_t size)
{
    std::size_t decoded = 0;
    const char *end = nullptr;
    if (text.isEmpty())
        return false;
    if (sodium_base642bin(out, size, text.data(), static_cast<std::size_t>(text.size()), nullptr, &decoded, &end,
                          sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return false;
    // Since an end pointer is passed, libsodium reports success even when it stops at a foreign
    // character; comparing `end` catches that, and comparing `decoded` catches text that is too
    // short.
    return decoded == size && end == text.data() + text.size();
}

// Splits on LF, dropping a CR before each LF; a final line end adds no line.
QList<QByteArrayView> splitLines(QByteArrayView text)
{
    // The lines are views into `text`, whose buffer has to outlive them. An empty text gives an
    // empty list.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // Without a further LF, `next` becomes the text's size and ends the loop.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = next;
    }
    return lines;
}

// N comes from the target array, so `from` must have at least that many bytes left.
template <std::size_t N>
void copyBytes(const unsigned char *from, std::array<unsigned char, N> &to)
{
    std::copy_n(from, N, to.begin());
}

// Checks the key id, the signature over `message` (the file or its hash)
// and the global signature over the signature and the trusted comment.
// The signature is the key's own: its key id, and the global signature
// over the signature and the trusted comment. Needs nothing of the file, so
// a signature that is not the maker's ends before the file is read.
bool signedByKey(const MinisignSignature &signature, const MinisignPublicKey &key)
{
    if (signature.keyId != key.keyId)
        return false;
    QByteArray global;
    global.reserve(static_cast<qsizetype>(SignatureSize) + signature.trustedComment.size());
    global.append(reinterpret_cast<const char *>(signature.signature.data()), static_cast<qsizetype>(SignatureSize));
    global.append(signature.trustedComment);
    return crypto_sign_verify_detached(signature.globalSignature.data(),
                                       reinterpret_cast<const unsigned char *>(global.constData()),
                                       static_cast<std::size_t>(global.size()), key.key.data())
           == 0;
}

bool verifyMessage(const unsigned char *message, std::size_t size, const MinisignSignature &signature,
                   const MinisignPublicKey &key)
{
    return signedByKey(signature, key)
           && crypto_sign_verify_detached(signature.signature.data(), message, size, key.key.data()) == 0;
}

bool sodiumReady()
{
    // sodium_init gives 0 the first time, 1 when it has already run and -1 on failure, so calling
    // it before each verification does no harm.
    return sodium_init() >= 0;
}

} // namespace

// OpenSSL's BLAKE2b runs at about twice libsodium's speed here, which is
// what the download's speed is bound by.
Blake2b512::Blake2b512() : m_context(EVP_MD_CTX_new())
{
    m_failed = !m_context || EVP_DigestInit_ex(m_context, EVP_blake2b512(), nullptr) != 1;
}

Blake2b512::~Blake2b512()
{
    EVP_MD_CTX_free(m_context);
}

bool Blake2b512::add(const char *data, qsizetype size)
{
    if (!m_failed && size > 0)
        m_failed = EVP_DigestUpdate(m_context, data, static_cast<std::size_t>(size)) != 1;
    return !m_failed;
}

std::optional<FileHash> Blake2b512::result()
{
    FileHash hash;
    unsigned int size = 0;
    if (m_failed || EVP_DigestFinal_ex(m_context, hash.data(), &size) != 1 || size != hash.size()) {
        m_failed = true;
        return std::nullopt;
    }
    m_failed = true; // a context gives one result
    return hash;
}

std::optional<MinisignPublicKey> parsePublicKey(const QByteArray &text)
{
    // Trimming first lets a key with blank lines around it still count as one or two lines.
    const QList<QByteArrayView> lines = splitLines(QByteArrayView(text).trimmed());
    QByteArrayView encoded;
    if (lines.size() == 1)
        encoded = lines[0];
    else if (lines.size() == 2 && lines[0].startsWith(UntrustedPrefix))
        encoded = lines[1].trimmed();
    else
        return std::nullopt;

    // 2 + 8 + 32 = 42 bytes, which is 56 base64 characters without padding.
    unsigned char raw[AlgorithmSize + KeyIdSize + PublicKeySize];
    if (!decodeExact(encoded, raw, sizeof raw))
        return std::nullopt;
    if (QByteArrayView(raw, AlgorithmSize) != KeyAlgorithm)
        return std::nullopt;

    MinisignPublicKey key;
    copyBytes(raw + AlgorithmSize, key.keyId);
    copyBytes(raw + AlgorithmSize + KeyIdSize, key.key);
    return key;
}

std::optional<MinisignSignature> parseSignature(const QByteArray &text)
{
    const QList<QByteArrayView> lines = splitLines(text);
    // The text is not trimmed here: one final line end is fine, but a blank line after it counts
    // as a fifth line and is refused.
    if (lines.size() != 4 || !lines[0].startsWith(UntrustedPrefix) || !lines[2].startsWith(TrustedPrefix))
        return std::nullopt;

    unsigned char raw[AlgorithmSize + KeyIdSize + SignatureSize];
    if (!decodeExact(lines[1], raw, sizeof raw))
        return std::nullopt;

    MinisignSignature signature;
    const QByteArrayView algorithm(raw, AlgorithmSize);
    // The two marks differ only in the case of the second letter, so this comparison must stay
    // case-sensitive.
    if (algorithm == PrehashedAlgorithm)
        signature.prehashed = true;
    else if (algorithm == LegacyAlgorithm)
        signature.prehashed = false;
    else
        return std::nullopt;
    copyBytes(raw + AlgorithmSize, signature.keyId);
    copyBytes(raw + AlgorithmSize + KeyIdSize, signature.signature);

    // This line holds the bare 64 bytes, with no algorithm or key id before them, so it is decoded
    // straight into its array.
    if (!decodeExact(lines[3], signature.globalSignature.data(), signature.globalSignature.size()))
        return std::nullopt;
    // toByteArray makes a copy, because the result may outlive the buffer that the lines point
    // into.
    signature.trustedComment = lines[2].sliced(TrustedPrefix.size()).toByteArray();
    return signature;
}

bool verifyFile(const QString &path, const MinisignSignature &signature, const MinisignPublicKey &key)
{
    if (!sodiumReady())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    if (!signature.prehashed) {
        // A legacy signature is over the whole file: it is checked from a
        // read-only mapping of it, which the system can page out, and only
        // once the signature is known to be the maker's.
        if (!signedByKey(signature, key))
            return false;
        const qint64 size = file.size();
        if (size == 0)
            return verifyMessage(reinterpret_cast<const unsigned char *>(""), 0, signature, key);
        uchar *data = file.map(0, size);
        if (!data)
            return false;
        const bool valid = verifyMessage(data, static_cast<std::size_t>(size), signature, key);
        file.unmap(data);
        return valid;
    }

    // Large files are hashed a chunk at a time rather than loaded whole.
    Blake2b512 hasher;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), ChunkSize);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (!hasher.add(chunk.constData(), read))
            return false;
    }
    if (file.error() != QFileDevice::NoError)
        return false;
    const std::optional<FileHash> hash = hasher.result();
    return hash && verifyMessage(hash->data(), hash->size(), signature, key);
}

bool verifyData(const QByteArray &data, const MinisignSignature &signature, const MinisignPublicKey &key)
{
    if (!sodiumReady())
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto size = static_cast<std::size_t>(data.size());
    if (!signature.prehashed)
        return verifyMessage(bytes, size, signature, key);

    Blake2b512 hasher;
    hasher.add(data.constData(), data.size());
    const std::optional<FileHash> hash = hasher.result();
    return hash && verifyMessage(hash->data(), hash->size(), signature, key);
}

bool verifyHash(const FileHash &hash, const MinisignSignature &signature, const MinisignPublicKey &key)
{
    return sodiumReady() && signature.prehashed && verifyMessage(hash.data(), hash.size(), signature, key);
}

} // namespace update
