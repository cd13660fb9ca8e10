// SPDX-License-Identifier: MIT
#include "app/heapprefault.h"

#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// Growing the heap ahead of start-up.
class TestHeapPrefault : public QObject
{
    Q_OBJECT

private slots:
    void grownPagesAreResidentAndKept();
};

namespace {

// Whether every page of [from, to) is mapped and resident.
bool allResident(char *from, char *to)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    char *const start = reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(from) & ~(page - 1));
    std::vector<unsigned char> pages((static_cast<std::size_t>(to - start) + page - 1) / page);
    if (mincore(start, static_cast<std::size_t>(to - start), pages.data()) != 0)
        return false;
    for (const unsigned char residency : pages) {
        if (!(residency & 1))
            return false;
    }
    return true;
}

} // namespace

void TestHeapPrefault::grownPagesAreResidentAndKept()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps no heap of its own to grow");
#endif
    constexpr std::size_t Bytes = 1024 * 1024;
    QVERIFY(prefaultHeap(Bytes) >= Bytes);
    char *const top = static_cast<char *>(sbrk(0));
    QVERIFY(allResident(top - Bytes, top));

    // Small allocations come from those pages, and freeing them again
    // gives nothing back.
    std::vector<void *> blocks;
    for (int i = 0; i < 128; ++i)
        blocks.push_back(std::malloc(4096));
    for (void *block : blocks)
        std::free(block);
    QVERIFY(static_cast<char *>(sbrk(0)) >= top);
    QVERIFY(allResident(top - Bytes, top));
}

QTEST_APPLESS_MAIN(TestHeapPrefault)
#include "tst_heapprefault.moc"
