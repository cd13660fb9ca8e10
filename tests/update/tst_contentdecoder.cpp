// SPDX-License-Identifier: MIT
#include "compressed.h"
#include "update/contentdecoder.h"

#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

using update::ContentDecoder;
using Coding = ContentDecoder::Coding;

// Lets a QVariant hold a Coding, as the test table's column in bodies_data() needs.
Q_DECLARE_METATYPE(ContentDecoder::Coding)

namespace {

QByteArray gzip(const QByteArray &data)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    return compressed(data, 16 + MAX_WBITS);
}

QByteArray randomBytes(qsizetype size)
{
    // Left uninitialized because the loop sets each byte.
    QByteArray data(size, Qt::Uninitialized);
    for (char &c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return data;
}

} // namespace

// The bodies sent with a Content-Encoding though none was asked for, as the
// update check decodes them.
class TestContentDecoder : public QObject
{
    Q_OBJECT

private slots:
    void codings_data();
    void codings();
    void bodies_data();
    void bodies();
    void piecesStaySmall();
    void refusedPieceStops();
};

void TestContentDecoder::codings_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("coding"); // -1: refused
    QTest::addRow("none") << QByteArray() << int(Coding::Identity);
    QTest::addRow("identity") << QByteArray("identity") << int(Coding::Identity);
    QTest::addRow("gzip") << QByteArray("gzip") << int(Coding::Gzip);
    QTest::addRow("GZip, blanks") << QByteArray(" GZip ") << int(Coding::Gzip);
    QTest::addRow("x-gzip") << QByteArray("x-gzip") << int(Coding::Gzip);
    QTest::addRow("deflate") << QByteArray("deflate") << int(Coding::Deflate);
    QTest::addRow("br") << QByteArray("br") << -1;
    QTest::addRow("compress") << QByteArray("compress") << -1;
    // A list is refused even though each coding in it is known alone.
    QTest::addRow("two codings") << QByteArray("gzip, gzip") << -1;
}

void TestContentDecoder::codings()
{
    QFETCH(QByteArray, header);
    QFETCH(int, coding);
    const auto found = ContentDecoder::codingOf(header);
    // A refused header gives no coding; -1 stands for that, so one int column covers both results.
    QCOMPARE(found ? int(*found) : -1, coding);
}

void TestContentDecoder::bodies_data()
{
    QTest::addColumn<Coding>("coding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("good"); // every piece taken
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QByteArray>("decoded"); // what the sink got

    const QByteArray text = "#!/bin/sh\necho Calvane 4.3\n";
    // Random bytes hardly shrink, which keeps the compressed body near 300 KB and spreads it over
    // many blocks; the run of one letter then swells from very little input.
    const QByteArray large = randomBytes(300'000) + QByteArray(3'000'000, 'z');
    QTest::addRow("identity") << Coding::Identity << text << true << true << text;
    // Even no data makes a body with a gzip header and trailer, so the decoder must finish without
    // having given a byte.
    for (const qsizetype size : {qsizetype(0), qsizetype(1)}) {
        const QByteArray data = text.left(size);
        QTest::addRow("gzip of %lld bytes", qlonglong(size)) << Coding::Gzip << gzip(data) << true << true << data;
    }
    QTest::addRow("gzip") << Coding::Gzip << gzip(text) << true << true << text;
    QTest::addRow("gzip, 3.3 MB") << Coding::Gzip << gzip(large) << true << true << large;
    // The gzip format allows members one after another; they decode to their contents joined.
    QTest::addRow("gzip, two members") << Coding::Gzip << gzip(text) + gzip(large) << true << true << text + large;
    // HTTP's "deflate" means zlib's format, but some servers send the bare stream, so this row and
    // the next expect both to be taken.
    QTest::addRow("deflate, zlib's format") << Coding::Deflate << compressed(large, MAX_WBITS) << true << true << large;
    QTest::addRow("deflate, bare") << Coding::Deflate << compressed(large, -MAX_WBITS) << true << true << large;
    // Here the decoder has only a few bytes from which to tell the bare form from zlib's.
    QTest::addRow("deflate, bare, one byte")
        << Coding::Deflate << compressed("x", -MAX_WBITS) << true << true << QByteArray("x");

    const QByteArray whole = gzip(large);
    // The trailer is four bytes of checksum, then four of length. Without the length all data can
    // be decoded, yet the stream has not ended.
    QTest::addRow("gzip without its end") << Coding::Gzip << whole.left(whole.size() - 4) << true << false << large;
    // The last column is only an upper bound here: bodies() checks that what came out is a
    // beginning of it.
    QTest::addRow("gzip cut midway") << Coding::Gzip << whole.left(whole.size() / 2) << true << false << large;
    QTest::addRow("plain text said to be gzip") << Coding::Gzip << text << false << false << QByteArray();
    // A bare deflate block of the reserved type 3.
    QTest::addRow("not deflate data") << Coding::Deflate << QByteArray("\x07 not deflate") << false << false
                                      << QByteArray();
    QTest::addRow("gzip, then other bytes") << Coding::Gzip << gzip(text) + "trailing" << false << true << text;
    QTest::addRow("deflate, then more") << Coding::Deflate << compressed(text, MAX_WBITS) + compressed(text, MAX_WBITS)
                                        << false << true << text;
    QByteArray spoilt = gzip(text);
    // Counted from the end, bytes 8 to 5 are the checksum and 4 to 1 the length, so byte 6 lies in
    // the checksum. Flipping one bit is sure to change it.
    spoilt[spoilt.size() - 6] = char(spoilt[spoilt.size() - 6] ^ 0x40); // the checksum
    QTest::addRow("gzip, wrong checksum") << Coding::Gzip << spoilt << false << false << text;
}

// The decoded bytes are the same however the body is split into blocks.
void TestContentDecoder::bodies()
{
    QFETCH(Coding, coding);
    QFETCH(QByteArray, body);
    QFETCH(bool, good);
    QFETCH(bool, finished);
    QFETCH(QByteArray, decoded);
    // compressed() returns nothing when zlib fails; without this check such a row would feed no
    // block at all.
    QVERIFY(!body.isEmpty() || coding == Coding::Identity);

    for (const qsizetype blockSize : {qsizetype(1), qsizetype(7), qsizetype(16384), body.size()}) {
        if (blockSize < 7 && body.size() > 65536)
            continue; // a byte at a time is for the small bodies
        ContentDecoder decoder(coding);
        QByteArray out;
        bool taken = true;
        // mid() shortens the last block to what is left, and the loop stops at the first refusal.
        for (qsizetype at = 0; at < body.size() && taken; at += blockSize)
            taken = decoder.feed(body.mid(at, blockSize), [&](const QByteArray &piece) {
                out += piece;
                return true;
            });
        QCOMPARE(taken, good);
        // The "finished" column counts only for bodies taken whole; after a refusal the decoder
        // must say it is not finished, whatever the row holds.
        if (taken)
            QCOMPARE(decoder.finished(), finished);
        else
            QVERIFY(!decoder.finished());
        // What came before the fault may have been given; nothing else.
        if (good)
            QCOMPARE(out, decoded.left(out.size()));
        // A body cut short may yield less than the row's bytes, so equality is asked only of a
        // finished one.
        if (good && finished)
            QCOMPARE(out, decoded);
        if (!good && !decoded.isEmpty())
            QVERIFY(decoded.startsWith(out));
    }
}

// Megabytes from a few kilobytes reach the sink in small pieces, never whole.
void TestContentDecoder::piecesStaySmall()
{
    // 64 MiB of zeros shrink about a thousandfold, to some 65 KB, which is under the limit checked
    // below.
    const QByteArray zeros(64 << 20, '\0');
    const QByteArray body = gzip(zeros);
    QVERIFY(body.size() < 100'000);
    ContentDecoder decoder(Coding::Gzip);
    qsizetype largest = 0;
    qsizetype total = 0;
    QVERIFY(decoder.feed(body, [&](const QByteArray &piece) {
        largest = std::max(largest, piece.size());
        total += piece.size();
        return true;
    }));
    QVERIFY(decoder.finished());
    QCOMPARE(total, zeros.size());
    // 256 KiB is 1/256 of the whole, so a decoder that gathered its output first would fail here.
    QVERIFY2(largest <= 256 * 1024, qPrintable(QString::number(largest)));
}

// A sink that refuses (a limit reached, a failed write) ends the decoding.
void TestContentDecoder::refusedPieceStops()
{
    const QByteArray body = gzip(QByteArray(8 << 20, 'a'));
    ContentDecoder decoder(Coding::Gzip);
    int pieces = 0;
    // The sink takes two pieces and refuses the third. With pieces of at most 256 KiB, 8 MiB makes
    // at least 32, so there is a third to refuse.
    QVERIFY(!decoder.feed(body, [&](const QByteArray &) { return ++pieces < 3; }));
    QCOMPARE(pieces, 3);
    QVERIFY(!decoder.finished());
    // The refusal is final: feeding again must fail without calling the sink, even one that would
    // accept, so the count stays at 3.
    QVERIFY(!decoder.feed(body, [&](const QByteArray &) {
        ++pieces;
        return true;
    }));
    QCOMPARE(pieces, 3);
}

// No application object is made, as these tests run no event loop.
QTEST_APPLESS_MAIN(TestContentDecoder)
#include "tst_contentdecoder.moc"
