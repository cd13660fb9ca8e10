// SPDX-License-Identifier: MIT
#include "testsigning.h"
#include "update/blockhasher.h"
#include "update/minisign.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <array>
#include <utility>

using namespace update;

namespace {

// Checks that good minisign signatures verify and that forged or malformed ones are refused. Key
// pairs are made fresh, written out as text, parsed with parsePublicKey() and parseSignature(),
// and the results go to verifyData() and verifyFile(). The two stages of refusal are kept apart: a
// forgery must still parse, so that verification is what turns it down, while malformed text must
// already fail in the parser. The last test takes its key and signature from the minisign command
// line tool instead. The _data functions supply the rows, several of them in both the prehashed
// and the legacy form.
const QByteArray Comment = "version=4.3 file=x.sh";

// Turns a fixed-size field of a parsed key or signature into the type the signing helper uses, so
// that QCOMPARE can set them side by side. The length is passed explicitly because such a field
// may hold zero bytes, and without it the copy would stop at the first one.
template <std::size_t N>
QByteArray toBytes(const std::array<unsigned char, N> &array)
{
    return QByteArray(reinterpret_cast<const char *>(array.data()), qsizetype(N));
}

// The array gets its full size first, since randombytes_buf() only fills memory that is already
// there. The bytes differ on each run, so no test may depend on particular values.
QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, '\0');
    randombytes_buf(data.data(), std::size_t(size));
    return data;
}

// Inverts the lowest bit of one byte, for example 'n' (0x6e) becomes 'o' (0x6f). XOR changes the
// byte whatever it held, where storing a fixed value could by chance leave it as it was. The index
// must lie inside the data.
void flipBit(QByteArray &data, qsizetype index)
{
    data[index] = char(data[index] ^ 0x01);
}

// The data's hash as the download makes it: blocks of uneven sizes,
// hashed on the hasher's thread with little room to wait in.
FileHash hashInBlocks(const QByteArray &data)
{
    BlockHasher hasher(1000);
    qsizetype at = 0;
    for (qsizetype size = 1; at < data.size(); size = size * 3 + 1) {
        hasher.add(data.mid(at, size));
        at += size;
    }
    return hasher.result().value_or(FileHash{});
}

// True only if the file opened and write() took the whole array; on an error write() returns -1,
// which no size equals. WriteOnly truncates, so a second call for the same path replaces the old
// contents.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened gives an empty array. The callers pass the result to a parser that
// must refuse empty text, so the failure still shows up there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a signature can have wrong while its text still parses.
enum class Fault {
    OtherKey, // made by another key that claims the same key id
    OtherData, // made over other bytes
    SignatureTampered, // file signature changed, global signature remade to match
    CommentTampered,
    GlobalTampered,
    KeyIdChanged, // key id differs, both signatures still good
    FormSwapped, // "ED" and "Ed" exchanged
};

} // namespace

// Lets addColumn() and QFETCH carry a Fault through the test table. The macro has to stand at
// global scope, outside the unnamed namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(Fault)

class TestMinisign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void goodSignatureVerifies_data();
    void goodSignatureVerifies();
    void forgeryFails_data();
    void forgeryFails();
    void unreadableFileFails_data();
    void unreadableFileFails();

    void publicKeyLayouts_data();
    void publicKeyLayouts();
    void malformedPublicKeyRejected_data();
    void malformedPublicKeyRejected();
    void signatureLayouts_data();
    void signatureLayouts();
    void malformedSignatureRejected_data();
    void malformedSignatureRejected();

    void minisignToolInterop_data();
    void minisignToolInterop();

    void hashIsBlake2b512_data();
    void hashIsBlake2b512();
    void hasherDroppedUnfinished();
    void forgedLegacySignatureOfALargeFileStaysSmall();
};

void TestMinisign::initTestCase()
{
    // sodium_init() returns 0 the first time, 1 if the library was already set up and -1 on
    // failure, so both 0 and 1 are fine. It has to come before the random bytes and keys that the
    // tests make; a failure here stops the whole run.
    QVERIFY(sodium_init() >= 0);
}

void TestMinisign::goodSignatureVerifies_data()
{
    // clang-format off
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("comment");

    // Larger than a read chunk and not a whole number of them.
    const QByteArray large = randomBytes(1024 * 1024 + 7);
    // Holds a tab, a two-byte UTF-8 character and a space at the very end. The trusted comment is
    // signed, so a parser that trimmed or converted it would break the global signature.
    const QByteArray unusualComment = "timestamp:1700000000\tfile:x.sh \xc3\xbc ";
    for (const bool prehashed : {true, false}) {
        const char *form = prehashed ? "prehashed" : "legacy";
        QTest::addRow("%s, text", form) << prehashed << QByteArray("#!/bin/sh\necho Calvane 4.3\n") << Comment;
        QTest::addRow("%s, empty file", form) << prehashed << QByteArray() << Comment;
        QTest::addRow("%s, 1 MiB + 7", form) << prehashed << large << Comment;
        QTest::addRow("%s, tab, UTF-8, trailing space in comment", form) << prehashed << QByteArray("x")
                                                                         << unusualComment;
        QTest::addRow("%s, empty comment", form) << prehashed << QByteArray("x") << QByteArray();
    }
    // clang-format on
}

void TestMinisign::goodSignatureVerifies()
{
    QFETCH(bool, prehashed);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, comment);

    const auto pair = TestSigningKey::generate();
    const auto key = parsePublicKey(pair.publicKeyLine());
    const auto signature = parseSignature(pair.signature(data, comment, !prehashed).text());
    QVERIFY(key);
    QVERIFY(signature);
    QCOMPARE(signature->prehashed, prehashed);
    QCOMPARE(signature->trustedComment, comment);

    QVERIFY(verifyData(data, *signature, *key));
    // The hash made while the file arrives serves a prehashed signature
    // only: a legacy one signs the bytes themselves.
    QCOMPARE(verifyHash(hashInBlocks(data), *signature, *key), prehashed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("x.sh");
    QVERIFY(writeFile(path, data));
    QVERIFY(verifyFile(path, *signature, *key));
}

void TestMinisign::forgeryFails_data()
{
    // clang-format off
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<Fault>("fault");

    const std::pair<Fault, const char *> faults[] = {
        {Fault::OtherKey, "signed by another key"},
        {Fault::OtherData, "signed other bytes"},
        {Fault::SignatureTampered, "file signature tampered"},
        {Fault::CommentTampered, "trusted comment tampered"},
        {Fault::GlobalTampered, "global signature tampered"},
        {Fault::KeyIdChanged, "wrong key id"},
        {Fault::FormSwapped, "form swapped"},
    };
    // Seven faults in two forms give 14 rows, so neither form can lack a check that the other has.
    for (const bool prehashed : {true, false}) {
        for (const auto &[fault, name] : faults)
            QTest::addRow("%s, %s", prehashed ? "prehashed" : "legacy", name) << prehashed << fault;
    }
    // clang-format on
}

void TestMinisign::forgeryFails()
{
    QFETCH(bool, prehashed);
    QFETCH(Fault, fault);

    const auto pair = TestSigningKey::generate();
    const QByteArray data = "#!/bin/sh\necho Calvane 4.3\n";
    QByteArray checkedData = data;
    TestSignature parts = pair.signature(data, Comment, !prehashed);

    switch (fault) {
    case Fault::OtherKey: {
        auto other = TestSigningKey::generate();
        other.keyId = pair.keyId;
        parts = other.signature(data, Comment, !prehashed);
        break;
    }
    case Fault::OtherData: flipBit(checkedData, 5); break;
    case Fault::SignatureTampered:
        flipBit(parts.signature, 10);
        pair.signGlobal(parts);
        break;
    case Fault::CommentTampered: parts.trustedComment = "version=9.9 file=x.sh"; break;
    case Fault::GlobalTampered: flipBit(parts.globalSignature, 20); break;
    case Fault::KeyIdChanged: flipBit(parts.keyId, 7); break;
    case Fault::FormSwapped: parts.algorithm = prehashed ? "Ed" : "ED"; break;
    }

    const auto key = parsePublicKey(pair.publicKeyLine());
    const auto signature = parseSignature(parts.text());
    QVERIFY(key);
    QVERIFY(signature);
    QVERIFY(!verifyData(checkedData, *signature, *key));
    QVERIFY(!verifyHash(hashInBlocks(checkedData), *signature, *key));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("x.sh");
    QVERIFY(writeFile(path, checkedData));
    QVERIFY(!verifyFile(path, *signature, *key));
}

void TestMinisign::unreadableFileFails_data()
{
    // clang-format off
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<QString>("name");

    for (const bool prehashed : {true, false}) {
        const char *form = prehashed ? "prehashed" : "legacy";
        QTest::addRow("%s, missing file", form) << prehashed << QStringLiteral("missing.sh");
        QTest::addRow("%s, folder", form) << prehashed << QStringLiteral("folder");
    }
    // clang-format on
}

// The signature is over no bytes, so reading a failed file as empty would pass.
void TestMinisign::unreadableFileFails()
{
    QFETCH(bool, prehashed);
    QFETCH(QString, name);

    const auto pair = TestSigningKey::generate();
    const auto key = parsePublicKey(pair.publicKeyLine());
    const auto signature = parseSignature(pair.signature(QByteArray(), Comment, !prehashed).text());
    QVERIFY(key);
    QVERIFY(signature);
    // Shows first that the signature is good for zero bytes, so the refusal below can come only
    // from the file that could not be read.
    QVERIFY(verifyData(QByteArray(), *signature, *key));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made for the "folder" row, where the path exists but cannot be read as a file. Nothing
    // creates "missing.sh".
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(!verifyFile(dir.filePath(name), *signature, *key));
}

void TestMinisign::publicKeyLayouts_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The text is fixed while the key is generated anew for each row, so these rows pass only if
    // the comment has no bearing on the key that is parsed.
    const QByteArray comment = "untrusted comment: minisign public key 62C9AF3582DD44A8";
    QTest::newRow("bare line") << QByteArray() << QByteArray();
    QTest::newRow("bare line, newline") << QByteArray() << QByteArray("\n");
    QTest::newRow("bare line, whitespace around") << QByteArray(" \t\n") << QByteArray(" \r\n\n");
    QTest::newRow(".pub file") << comment + '\n' << QByteArray("\n");
    QTest::newRow(".pub file, CRLF") << comment + "\r\n" << QByteArray("\r\n");
    QTest::newRow(".pub file, no final newline") << comment + '\n' << QByteArray();
    QTest::newRow(".pub file, bare comment") << QByteArray("untrusted comment:\n") << QByteArray("\n");
    // clang-format on
}

void TestMinisign::publicKeyLayouts()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    const auto pair = TestSigningKey::generate();
    // The key line stands between the two columns, so a row describes only what surrounds it. The
    // comparisons below then show that the surroundings left no trace in the id or the key.
    const auto key = parsePublicKey(before + pair.publicKeyLine() + after);
    QVERIFY(key);
    QCOMPARE(toBytes(key->keyId), pair.keyId);
    QCOMPARE(toBytes(key->key), pair.publicKey);
}

void TestMinisign::malformedPublicKeyRejected_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");

    const auto pair = TestSigningKey::generate();
    const QByteArray line = pair.publicKeyLine();
    const QByteArray comment = "untrusted comment: minisign public key\n";
    QByteArray badCharacter = line;
    // Index 30 is inside the 56 characters that 42 bytes make in base64, and '*' is not in the
    // alphabet. A lenient decoder would skip it, so the parser has to notice it.
    badCharacter[30] = '*';

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("whitespace") << QByteArray(" \n\t\n");
    QTest::newRow("bad base64 character") << badCharacter;
    // A whole key is 2 + 8 + 32 = 42 bytes: algorithm, key id, key. Leaving off the last key byte
    // gives 41, and the next row adds one to give 43.
    QTest::newRow("41 bytes") << (QByteArray("Ed") + pair.keyId + pair.publicKey.left(31)).toBase64();
    QTest::newRow("43 bytes") << (QByteArray("Ed") + pair.keyId + pair.publicKey + 'x').toBase64();
    QTest::newRow("algorithm ED") << (QByteArray("ED") + pair.keyId + pair.publicKey).toBase64();
    QTest::newRow("algorithm zero") << (QByteArray(2, '\0') + pair.keyId + pair.publicKey).toBase64();
    QTest::newRow("signature line") << pair.signature("x", Comment).signatureLine();
    // 28 characters are 7 whole base64 groups, so each half decodes without error to 21 bytes.
    // Only the split itself is wrong, and the parser must not join the halves.
    QTest::newRow("line broken in two") << line.left(28) + '\n' + line.mid(28);
    QTest::newRow("comment without prefix") << "minisign public key\n" + line;
    QTest::newRow("comment after key") << line + '\n' + comment;
    QTest::newRow("comment only") << comment;
    QTest::newRow("two key lines") << comment + line + '\n' + line + '\n';
    // clang-format on
}

void TestMinisign::malformedPublicKeyRejected()
{
    QFETCH(QByteArray, text);
    QVERIFY(!parsePublicKey(text));
}

void TestMinisign::signatureLayouts_data()
{
    // clang-format off
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QByteArrayList>("lineEnds"); // after each of the four lines

    // Ends in a space on purpose: in the CRLF row the parser has to take off the line end and
    // still keep that space.
    const QByteArray unusualComment = "timestamp:1700000000\tfile:x.sh \xc3\xbc ";
    QTest::newRow("LF") << true << Comment << QByteArrayList{"\n", "\n", "\n", "\n"};
    QTest::newRow("CRLF") << true << Comment << QByteArrayList{"\r\n", "\r\n", "\r\n", "\r\n"};
    QTest::newRow("LF, no final newline") << true << Comment << QByteArrayList{"\n", "\n", "\n", ""};
    QTest::newRow("CRLF, no final newline") << false << Comment << QByteArrayList{"\r\n", "\r\n", "\r\n", ""};
    QTest::newRow("mixed") << false << Comment << QByteArrayList{"\r\n", "\n", "\r\n", "\n"};
    QTest::newRow("comment kept exactly, CRLF") << true << unusualComment
                                                << QByteArrayList{"\r\n", "\r\n", "\r\n", "\r\n"};
    // clang-format on
}

void TestMinisign::signatureLayouts()
{
    QFETCH(bool, prehashed);
    QFETCH(QByteArray, comment);
    QFETCH(QByteArrayList, lineEnds);

    const auto pair = TestSigningKey::generate();
    const QByteArray data = "payload";
    const TestSignature parts = pair.signature(data, comment, !prehashed);
    const QByteArrayList lines = parts.lines();
    QByteArray text;
    // Puts line i together with its own line end, so one text can mix LF and CRLF. Each row must
    // therefore list one end per line, with an empty one where the final newline is left out.
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += lines[i] + lineEnds[i];

    const auto signature = parseSignature(text);
    QVERIFY(signature);
    QCOMPARE(signature->prehashed, prehashed);
    QCOMPARE(toBytes(signature->keyId), pair.keyId);
    QCOMPARE(toBytes(signature->signature), parts.signature);
    QCOMPARE(signature->trustedComment, comment);
    QCOMPARE(toBytes(signature->globalSignature), parts.globalSignature);

    const auto key = parsePublicKey(pair.publicKeyLine());
    QVERIFY(key);
    // Equal fields alone would not show that the text is usable, so the parsed signature is also
    // verified against the data.
    QVERIFY(verifyData(data, *signature, *key));
}

void TestMinisign::malformedSignatureRejected_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");

    const auto pair = TestSigningKey::generate();
    const TestSignature parts = pair.signature("payload", Comment);
    const QByteArrayList good = parts.lines();
    // Works on a copy of the good lines and changes one of them. Counting from 0 they are the
    // untrusted comment, the signature, the trusted comment and the global signature.
    const auto replaced = [&good](int index, const QByteArray &line) {
        QByteArrayList lines = good;
        lines[index] = line;
        return lines.join('\n') + '\n';
    };
    // Encodes the parts anew, so a row can have a wrong length or algorithm while its base64 is
    // faultless.
    const auto signatureLine = [&parts](const QByteArray &algorithm, const QByteArray &signature) {
        return (algorithm + parts.keyId + signature).toBase64();
    };
    QByteArray badCharacter = good[1];
    badCharacter[40] = '!';
    QByteArray badGlobalCharacter = good[3];
    badGlobalCharacter[10] = '.';

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three lines") << good.mid(0, 3).join('\n') + '\n';
    // Drops the first line, which leaves three. The signature line then stands where the untrusted
    // comment belongs.
    QTest::newRow("no untrusted comment") << good.mid(1).join('\n') + '\n';
    QTest::newRow("extra line after") << good.join('\n') + "\nmore\n";
    QTest::newRow("blank line inside") << QByteArrayList{good[0], good[1], "", good[2], good[3]}.join('\n');
    QTest::newRow("lines swapped") << QByteArrayList{good[0], good[2], good[1], good[3]}.join('\n');
    QTest::newRow("untrusted prefix misspelt") << replaced(0, "untrusted-comment: x");
    QTest::newRow("trusted prefix without space") << replaced(2, "trusted comment:" + Comment);
    QTest::newRow("trusted prefix capitalised") << replaced(2, "Trusted comment: " + Comment);
    // A whole signature line holds 2 + 8 + 64 = 74 bytes, so 63 signature bytes make 73 and the
    // extra 'x' in the next row makes 75.
    QTest::newRow("signature, 73 bytes") << replaced(1, signatureLine("ED", parts.signature.left(63)));
    QTest::newRow("signature, 75 bytes") << replaced(1, signatureLine("ED", parts.signature + 'x'));
    QTest::newRow("signature, bad base64") << replaced(1, badCharacter);
    QTest::newRow("algorithm Ex") << replaced(1, signatureLine("Ex", parts.signature));
    QTest::newRow("algorithm zero") << replaced(1, signatureLine(QByteArray(2, '\0'), parts.signature));
    // Correct base64 that decodes to 42 bytes instead of 74, as when the two files are mixed up.
    QTest::newRow("public key as signature") << replaced(1, pair.publicKeyLine());
    QTest::newRow("global, 63 bytes") << replaced(3, parts.globalSignature.left(63).toBase64());
    QTest::newRow("global, 65 bytes") << replaced(3, (parts.globalSignature + 'x').toBase64());
    QTest::newRow("global, bad base64") << replaced(3, badGlobalCharacter);
    QTest::newRow("global, empty") << replaced(3, "");
    // clang-format on
}

void TestMinisign::malformedSignatureRejected()
{
    QFETCH(QByteArray, text);
    QVERIFY(!parseSignature(text));
}

void TestMinisign::minisignToolInterop_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("signOptions");
    QTest::addColumn<bool>("prehashed");

    QTest::newRow("default (prehashed)") << QStringList() << true;
    QTest::newRow("legacy (-l)") << QStringList{"-l"} << false;
    // clang-format on
}

// Keys and signatures made by the real minisign tool.
void TestMinisign::minisignToolInterop()
{
    QFETCH(QStringList, signOptions);
    QFETCH(bool, prehashed);

    const QString tool = QStandardPaths::findExecutable("minisign");
    // QSKIP leaves the function and reports the test as skipped, so machines without the tool do
    // not fail.
    if (tool.isEmpty())
        QSKIP("minisign is not on PATH (Debian package \"minisign\")");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // A question from the tool meets the end of its input at once instead of waiting for
        // someone to type.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(tool, arguments);
        // waitForFinished() is false if the tool did not start or took over a minute. A crash and
        // a nonzero exit code count as failures too.
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        if (!ok)
            qWarning() << "minisign" << arguments << "failed:" << process.readAllStandardError();
        return ok;
    };

    const QString publicPath = dir.filePath("key.pub");
    const QString secretPath = dir.filePath("key.sec");
    const QString filePath = dir.filePath("x.sh");
    // The random part holds bytes of every kind, zero included, so both sides must treat the file
    // as binary.
    const QByteArray data = "#!/bin/sh\necho Calvane 4.3\n" + randomBytes(100000);
    QVERIFY(writeFile(filePath, data));
    // -W makes a secret key without a password, which the unattended signing in the next step
    // needs.
    QVERIFY(run({"-G", "-W", "-p", publicPath, "-s", secretPath}));
    QVERIFY(run(QStringList{"-S", "-s", secretPath, "-m", filePath, "-t", QString::fromLatin1(Comment)} + signOptions));

    const auto key = parsePublicKey(readFile(publicPath));
    // The tool puts the signature beside the file, under its name with ".minisig" added.
    const auto signature = parseSignature(readFile(filePath + ".minisig"));
    QVERIFY(key);
    QVERIFY(signature);
    QCOMPARE(signature->prehashed, prehashed);
    QCOMPARE(signature->trustedComment, Comment);
    QVERIFY(verifyFile(filePath, *signature, *key));

    QByteArray changed = data;
    // The file has 27 + 100000 = 100027 bytes, so the flipped bit is in byte 50013, far from both
    // ends.
    flipBit(changed, data.size() / 2);
    QVERIFY(writeFile(filePath, changed));
    QVERIFY(!verifyFile(filePath, *signature, *key));
}

void TestMinisign::hashIsBlake2b512_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("nothing") << QByteArray();
    QTest::addRow("one byte") << QByteArray("x");
    QTest::addRow("128 bytes, one BLAKE2b block") << randomBytes(128);
    QTest::addRow("129 bytes") << randomBytes(129);
    QTest::addRow("3 MiB + 5") << randomBytes(3 * 1024 * 1024 + 5);
}

// The hash the download makes, a block at a time on another thread, is
// libsodium's BLAKE2b-512 of the whole, as minisign signs it.
void TestMinisign::hashIsBlake2b512()
{
    QFETCH(QByteArray, data);
    FileHash expected;
    QCOMPARE(crypto_generichash(expected.data(), expected.size(),
                                reinterpret_cast<const unsigned char *>(data.constData()), std::size_t(data.size()),
                                nullptr, 0),
             0);
    QCOMPARE(toBytes(hashInBlocks(data)), toBytes(expected));

    Blake2b512 whole;
    QVERIFY(whole.add(data.constData(), data.size()));
    const auto hash = whole.result();
    QVERIFY(hash);
    QCOMPARE(toBytes(*hash), toBytes(expected));
    // Blocks in another order are other bytes.
    if (data.size() > 1) {
        BlockHasher swapped(1 << 20);
        swapped.add(data.mid(1));
        swapped.add(data.left(1));
        QVERIFY(swapped.result() != expected);
    }
}

// A download that ends early drops its hasher with blocks still waiting.
void TestMinisign::hasherDroppedUnfinished()
{
    const QByteArray block = randomBytes(1 << 20);
    for (int run = 0; run < 20; ++run) {
        BlockHasher hasher(4 << 20);
        for (int i = 0; i < 8; ++i)
            hasher.add(block);
    }
    BlockHasher hasher(4 << 20);
    hasher.add(block);
    QVERIFY(hasher.result());
}

// Peak resident memory of this process in KiB, and its reset to now.
static qint64 peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// Whoever answers for the download address picks the signature's form: a
// forged legacy signature (the key id is public) must not make the check
// hold the whole file in memory, now that the file has no size limit.
void TestMinisign::forgedLegacySignatureOfALargeFileStaysSmall()
{
    const TestSigningKey maker = TestSigningKey::generate();
    TestSigningKey forger = TestSigningKey::generate();
    forger.keyId = maker.keyId;
    const auto key = parsePublicKey(maker.publicKeyLine());
    const auto signature = parseSignature(forger.sign("x", "version=4.3 file=setup.sh", true));
    QVERIFY(key && signature && !signature->prehashed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("setup.sh"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(512) << 20)); // sparse
    file.close();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1); // resets VmHWM
    clear.close();
    const qint64 before = peakResidentKib();
    QVERIFY(before > 0);
    QVERIFY(!verifyFile(path, *signature, *key));
    const qint64 rise = peakResidentKib() - before;
    QVERIFY2(rise <= 64 * 1024, qPrintable(QStringLiteral("peak memory rose by %1 MiB").arg(rise / 1024)));
}

QTEST_APPLESS_MAIN(TestMinisign)

#include "tst_minisign.moc"
