// SPDX-License-Identifier: MIT
// Fuzz target for the settings file: the input is the whole content of
// $XDG_CONFIG_HOME/Software/Brantwick.ini.
//
// Checked properties:
//  - readIntegerText on the text after the '=' of every input line agrees
//    with an independent reading of the integer rules (blanks, a sign,
//    decimal digits within 32 bits, or hexadecimal digits after "$", "x"
//    or "0x" forming a 32-bit pattern; nothing after); decimal text of any
//    32-bit value reads back to that value;
//  - the file opens; reading is repeatable; with no "calvane" anywhere in
//    the file every read gives its default;
//  - after writing five values of the [Calvane] section, each reads back
//    exactly, from the same object and from a freshly opened one;
//  - the writes change no other value (probes in [Calvane] and elsewhere);
//  - a leading UTF-8 byte order mark stays and none is added;
//  - every line of the input survives byte for byte and in order, except
//    the lines that name one of the five written values (those may be
//    replaced); in particular every "[...]" line does; the writes add at
//    most one header and five value lines.

#include "fuzz_check.h"
#include "settings/reginifile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const QString KeyPath = QStringLiteral("Software\\Brantwick");
const QString Section = QStringLiteral("Calvane");
const std::array<QString, 5> Names = {QStringLiteral("Decimal Number"), QStringLiteral("Left"), QStringLiteral("Top"),
                                      QStringLiteral("Center"), QStringLiteral("StayOnTop")};

struct Probe {
    QString section;
    QString name;
};
// Values the writes must leave alone.
const std::array<Probe, 4> Probes = {{{QStringLiteral("Calvane"), QStringLiteral("Width")},
                                      {QStringLiteral("Calvane"), QStringLiteral("Left2")},
                                      {QStringLiteral("Other"), QStringLiteral("Left")},
                                      {QStringLiteral("Calvane2"), QStringLiteral("Top")}}};

class TemporaryConfigHome;
const TemporaryConfigHome &configHome();

// One private $XDG_CONFIG_HOME per process, removed at exit. /dev/shm is
// preferred: every write syncs the file to disk.
class TemporaryConfigHome
{
public:
    TemporaryConfigHome()
    {
        QList<QByteArray> bases;
        if (const QByteArray chosen = qgetenv("CALVANE_FUZZ_TMPDIR"); !chosen.isEmpty())
            bases = {chosen};
        else
            bases = {"/dev/shm", qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR")};
        QByteArray pattern;
        for (const QByteArray &base : bases) {
            pattern = base + "/calvane-fuzz-settings-XXXXXX";
            if (mkdtemp(pattern.data()))
                break;
            pattern.clear();
        }
        if (pattern.isEmpty())
            fuzzcheck::fail(__FILE__, __LINE__, "mkdtemp",
                            "cannot make a temporary folder under " + bases.join(", ").toStdString());
        m_dir = QString::fromLocal8Bit(pattern);
        qputenv("XDG_CONFIG_HOME", pattern);
        QDir().mkpath(m_dir + QStringLiteral("/Software"));
        // A failed check aborts without running destructors.
        fuzzcheck::cleanupBeforeAbort() = [] { configHome().remove(); };
    }
    ~TemporaryConfigHome() { remove(); }

    void remove() const { QDir(m_dir).removeRecursively(); }

    QString iniPath() const { return m_dir + QStringLiteral("/Software/Brantwick.ini"); }

private:
    QString m_dir;
};

const TemporaryConfigHome &configHome()
{
    static const TemporaryConfigHome home;
    return home;
}

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Five values to write, from the input's hash, with the 32-bit extremes,
// 0 and -1 among them now and then.
std::array<std::int32_t, 5> valuesFor(const QByteArray &content)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : content)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    std::array<std::int32_t, 5> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint64_t m = mix(hash + i);
        switch (m % 8) {
        case 0: values[i] = INT32_MIN; break;
        case 1: values[i] = INT32_MAX; break;
        case 2: values[i] = 0; break;
        case 3: values[i] = -1; break;
        default: values[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(m >> 16)); break;
        }
    }
    return values;
}

// Lines split at LF, each keeping any CR; a final LF adds no line.
QList<QByteArray> linesOf(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// True for a "Name=text" line whose name is one of the written five.
bool namesWrittenValue(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0)
        return false;
    const QString name = QString::fromUtf8(line.left(equals).trimmed());
    for (const QString &written : Names) {
        if (name.compare(written, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isCalvaneHeader(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return false;
    return QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2).trimmed()).compare(Section, Qt::CaseInsensitive) == 0;
}

// The integer rules, read independently of the library. Negative
// hexadecimal text is left out: whether "-$1" is -1 is not settled by them.
struct IntegerReading {
    bool checked = true;
    std::optional<std::int32_t> value;
};

IntegerReading readInteger(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    bool hex = false;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") {
        hex = true;
        i += 2;
    }
    const std::string_view digits = t.substr(i);
    if (digits.empty())
        return {true, std::nullopt};
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return {true, std::nullopt};
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (magnitude > 0x1'0000'0000ULL)
            magnitude = 0x1'0000'0000ULL; // beyond 32 bits either way; keeps it from wrapping
    }
    if (hex) {
        if (negative)
            return {false, std::nullopt};
        if (magnitude > 0xFFFF'FFFFULL)
            return {true, std::nullopt};
        return {true, static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))};
    }
    if (negative) {
        if (magnitude > 0x8000'0000ULL)
            return {true, std::nullopt};
        return {true, static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))};
    }
    if (magnitude > 0x7FFF'FFFFULL)
        return {true, std::nullopt};
    return {true, static_cast<std::int32_t>(magnitude)};
}

std::string text(const QByteArray &bytes)
{
    return fuzzcheck::printable(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), 2000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TemporaryConfigHome &home = configHome();
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto context = [&] { return "input file: \"" + text(input) + "\""; };

    // The integer text of every "Name=text" line (the text ends at a line
    // feed, a CR, or a zero byte).
    for (const QByteArray &line : input.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray valueText = line.mid(equals + 1);
        valueText.truncate(valueText.indexOf('\0') < 0 ? valueText.size() : valueText.indexOf('\0'));
        if (valueText.endsWith('\r'))
            valueText.chop(1);
        const std::string_view view(valueText.constData(), static_cast<std::size_t>(valueText.size()));
        const IntegerReading expected = readInteger(view);
        const std::optional<std::int32_t> read = settings::readIntegerText(view);
        FUZZ_CHECK(!expected.checked || read == expected.value,
                   "integer text \"" + text(valueText) + "\" read as "
                       + (read ? std::to_string(*read) : std::string("nothing")) + ", expected "
                       + (expected.value ? std::to_string(*expected.value) : std::string("nothing")));
    }

    {
        QFile file(home.iniPath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size(),
                   "cannot write " + home.iniPath().toStdString());
    }

    settings::TRegIniFile key(KeyPath);
    FUZZ_CHECK(key.isOpen(), context() + "\nthe key did not open");
    FUZZ_CHECK(key.fileName() == home.iniPath(), "key file " + key.fileName().toStdString());

    // Reads with defaults, as the program does at start.
    const bool mentionsCalvane = input.toLower().contains("calvane");
    for (std::size_t i = 0; i < Names.size(); ++i) {
        const std::int32_t fallback = 1000 + static_cast<std::int32_t>(i);
        const std::int32_t value = key.ReadInteger(Section, Names[i], fallback);
        FUZZ_CHECK(value == key.ReadInteger(Section, Names[i], fallback), context() + "\nreading is not repeatable");
        FUZZ_CHECK(mentionsCalvane || value == fallback, context() + "\n" + Names[i].toStdString() + " read "
                                                             + std::to_string(value)
                                                             + " from a file without a Calvane section");
    }
    std::array<std::int32_t, Probes.size()> probesBefore{};
    for (std::size_t i = 0; i < Probes.size(); ++i)
        probesBefore[i] = key.ReadInteger(Probes[i].section, Probes[i].name, -777);

    const std::array<std::int32_t, 5> values = valuesFor(input);
    for (const std::int32_t value : values) {
        const std::string decimal = std::to_string(value);
        FUZZ_CHECK(settings::readIntegerText(decimal) == value, "\"" + decimal + "\" does not read back");
    }
    for (std::size_t i = 0; i < Names.size(); ++i) {
        try {
            key.WriteInteger(Section, Names[i], values[i]);
        } catch (const settings::RegistryError &error) {
            FUZZ_CHECK(false, context() + "\nwriting " + Names[i].toStdString() + " failed: " + error.what());
        }
    }

    QByteArray written;
    {
        QFile file(home.iniPath());
        FUZZ_CHECK(file.open(QIODevice::ReadOnly), "cannot read " + home.iniPath().toStdString());
        written = file.readAll();
    }
    const auto writtenContext = [&] { return context() + "\nfile after the writes: \"" + text(written) + "\""; };

    settings::TRegIniFile fresh(KeyPath);
    FUZZ_CHECK(fresh.isOpen(), writtenContext() + "\nthe key did not open again");
    for (std::size_t i = 0; i < Names.size(); ++i) {
        // A default that differs from the written value, so it cannot hide a miss.
        const std::int32_t fallback = values[i] == 4242 ? 4243 : 4242;
        const std::int32_t same = key.ReadInteger(Section, Names[i], fallback);
        const std::int32_t reopened = fresh.ReadInteger(Section, Names[i], fallback);
        FUZZ_CHECK(same == values[i] && reopened == values[i],
                   writtenContext() + "\n" + Names[i].toStdString() + " written " + std::to_string(values[i])
                       + ", read back " + std::to_string(same) + ", after reopening " + std::to_string(reopened));
    }
    for (std::size_t i = 0; i < Probes.size(); ++i) {
        const std::int32_t same = key.ReadInteger(Probes[i].section, Probes[i].name, -777);
        const std::int32_t reopened = fresh.ReadInteger(Probes[i].section, Probes[i].name, -777);
        FUZZ_CHECK(same == probesBefore[i] && reopened == probesBefore[i],
                   writtenContext() + "\n[" + Probes[i].section.toStdString() + "] " + Probes[i].name.toStdString()
                       + " read " + std::to_string(probesBefore[i]) + " before the writes, " + std::to_string(same)
                       + " after, " + std::to_string(reopened) + " after reopening");
    }

    // A UTF-8 byte order mark stays, and is not added; it is no part of the
    // first line. Every line other than the replaceable ones survives, in order.
    const QByteArray bom("\xEF\xBB\xBF");
    const bool inputBom = input.startsWith(bom);
    FUZZ_CHECK(written.startsWith(bom) == inputBom,
               writtenContext() + (inputBom ? "\nthe byte order mark was lost" : "\na byte order mark was added"));
    const QList<QByteArray> before = linesOf(inputBom ? input.mid(bom.size()) : input);
    const QList<QByteArray> after = linesOf(inputBom ? written.mid(bom.size()) : written);
    FUZZ_CHECK(after.size() >= before.size() && after.size() <= before.size() + 6,
               writtenContext() + "\n" + std::to_string(before.size()) + " lines became "
                   + std::to_string(after.size()));
    qsizetype next = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (namesWrittenValue(before[i]))
            continue;
        while (next < after.size() && after[next] != before[i])
            ++next;
        FUZZ_CHECK(next < after.size(), writtenContext() + "\nline " + std::to_string(i + 1) + " \"" + text(before[i])
                                            + "\" was lost or moved");
        ++next;
    }
    for (const QByteArray &line : before) {
        if (!line.startsWith('[') || isCalvaneHeader(line))
            continue;
        FUZZ_CHECK(after.count(line) >= before.count(line),
                   writtenContext() + "\nsection line \"" + text(line) + "\" was lost");
    }
    return 0;
}
