// SPDX-License-Identifier: MIT
#include "nginxserver.h"
#include "testmain.h"
#include "testproxy.h"
#include "update/proxyenvironment.h"
#include "update/webupdateengine.h"

#include <QSslConfiguration>
#include <QTest>

#include <memory>

namespace {

const char *const ProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                      "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// "name=value" lines as an environment.
QProcessEnvironment environmentOf(const QByteArrayList &assignments)
{
    QProcessEnvironment environment;
    for (const QByteArray &assignment : assignments) {
        const qsizetype equals = assignment.indexOf('=');
        environment.insert(QString::fromLatin1(assignment.left(equals)),
                           QString::fromLatin1(assignment.mid(equals + 1)));
    }
    return environment;
}

// What a proxy answer means, in a word or two.
QString describe(const std::optional<QNetworkProxy> &proxy)
{
    if (!proxy)
        return QStringLiteral("system");
    switch (proxy->type()) {
    case QNetworkProxy::NoProxy: return QStringLiteral("direct");
    case QNetworkProxy::HttpProxy:
        if (proxy->hostName().isEmpty())
            return QStringLiteral("refused");
        break;
    case QNetworkProxy::Socks5Proxy: break;
    default: return QStringLiteral("type %1").arg(proxy->type());
    }
    QString text = proxy->type() == QNetworkProxy::HttpProxy ? QStringLiteral("http ") : QStringLiteral("socks5 ");
    if (!proxy->user().isEmpty())
        text += proxy->user() + QLatin1Char(':') + proxy->password() + QLatin1Char('@');
    text += proxy->hostName() + QLatin1Char(':') + QString::number(proxy->port());
    if (proxy->type() == QNetworkProxy::Socks5Proxy)
        text += proxy->capabilities() & QNetworkProxy::HostNameLookupCapability ? QStringLiteral(" remote names")
                                                                                : QStringLiteral(" local names");
    return text;
}

} // namespace

// The proxy variables as curl reads them, all_proxy included, which Qt
// leaves out; the requests through a real proxy on 127.0.0.1.
class TestProxyEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noProxyNames_data();
    void noProxyNames();
    void allProxyAnswers_data();
    void allProxyAnswers();
    void checkGoesThroughTheProxyCurlWouldTake_data();
    void checkGoesThroughTheProxyCurlWouldTake();

private:
    std::unique_ptr<NginxServer> nginx;
};

void TestProxyEnvironment::initTestCase()
{
    nginx = std::make_unique<NginxServer>();
    QVERIFY2(nginx->error().isEmpty(), qPrintable(nginx->error()));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QVERIFY(tls.addCaCertificates(nginx->authorityCertificate()));
    QSslConfiguration::setDefaultConfiguration(tls);
    QVERIFY(nginx->serve("/update.htm", "<META NAME=\"mxProduct\" CONTENT=\"Calvane\">\n"
                                        "<META NAME=\"mxVersion\" CONTENT=\"4.2\">\n"));
}

void TestProxyEnvironment::init()
{
    for (const char *name : ProxyVariables)
        qunsetenv(name);
}

void TestProxyEnvironment::cleanup()
{
    init();
}

void TestProxyEnvironment::noProxyNames_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("bypassed");
    QTest::addRow("star alone") << " * "
                                << "example.com" << true;
    QTest::addRow("the host itself") << "example.com"
                                     << "example.com" << true;
    QTest::addRow("letter case") << "Example.COM"
                                 << "example.com" << true;
    QTest::addRow("a subdomain") << "example.com"
                                 << "www.example.com" << true;
    QTest::addRow("a subdomain, leading dot") << ".example.com"
                                              << "www.example.com" << true;
    QTest::addRow("the domain, leading dot") << ".example.com"
                                             << "example.com" << true;
    QTest::addRow("another name ending alike") << "example.com"
                                               << "badexample.com" << false;
    QTest::addRow("a parent is not named") << "www.example.com"
                                           << "example.com" << false;
    QTest::addRow("the second in the list") << "localhost, example.com"
                                            << "example.com" << true;
    QTest::addRow("blank-separated") << "localhost example.com"
                                     << "example.com" << true;
    QTest::addRow("none named") << "localhost,example.org"
                                << "example.com" << false;
    QTest::addRow("an address") << "10.0.0.1,127.0.0.1"
                                << "127.0.0.1" << true;
    QTest::addRow("an address is not a domain") << "0.0.1"
                                                << "127.0.0.1" << false;
    QTest::addRow("a network") << "127.0.0.0/8"
                               << "127.1.2.3" << true;
    QTest::addRow("outside the network") << "10.0.0.0/8"
                                         << "127.0.0.1" << false;
    QTest::addRow("an IPv6 address") << "::1"
                                     << "[::1]" << true;
    QTest::addRow("an IPv6 address in brackets") << "[::1]"
                                                 << "::1" << true;
    QTest::addRow("an IPv6 network") << "fd00::/8"
                                     << "fd12::1" << true;
    QTest::addRow("a name for an address") << "localhost"
                                           << "127.0.0.1" << false;
    QTest::addRow("star among others") << "localhost,*"
                                       << "example.com" << false;
    QTest::addRow("empty") << ""
                           << "example.com" << false;
}

void TestProxyEnvironment::noProxyNames()
{
    QFETCH(QString, list);
    QFETCH(QString, host);
    QFETCH(bool, bypassed);
    QCOMPARE(ProxyEnvironment::bypasses(list, host), bypassed);
}

void TestProxyEnvironment::allProxyAnswers_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<QString>("answer");
    const QString http = QStringLiteral("http://example.com/update.htm");
    const QString https = QStringLiteral("https://example.com/update.htm");
    // clang-format off
    QTest::addRow("nothing set") << http << QByteArrayList{} << "system";
    QTest::addRow("all_proxy") << http << QByteArrayList{"all_proxy=http://10.0.0.1:3128"} << "http 10.0.0.1:3128";
    QTest::addRow("ALL_PROXY") << http << QByteArrayList{"ALL_PROXY=http://10.0.0.1:3128"} << "http 10.0.0.1:3128";
    QTest::addRow("all_proxy before ALL_PROXY")
        << http << QByteArrayList{"all_proxy=10.0.0.1:1", "ALL_PROXY=10.0.0.2:2"} << "http 10.0.0.1:1";
    QTest::addRow("empty all_proxy, as unset") << http << QByteArrayList{"all_proxy=", "ALL_PROXY=10.0.0.2:2"}
                                               << "http 10.0.0.2:2";
    QTest::addRow("no scheme, no port") << http << QByteArrayList{"all_proxy=proxy.example"} << "http proxy.example:1080";
    QTest::addRow("with credentials")
        << http << QByteArrayList{"all_proxy=http://me:s%40y@10.0.0.1:8080"} << "http me:s@y@10.0.0.1:8080";
    QTest::addRow("socks5h") << http << QByteArrayList{"all_proxy=socks5h://10.0.0.1:1080"}
                             << "socks5 10.0.0.1:1080 remote names";
    QTest::addRow("socks5") << https << QByteArrayList{"all_proxy=socks5://10.0.0.1"}
                            << "socks5 10.0.0.1:1080 local names";
    QTest::addRow("socks4, which Qt lacks") << http << QByteArrayList{"all_proxy=socks4://10.0.0.1"} << "refused";
    QTest::addRow("an https proxy, which Qt lacks")
        << https << QByteArrayList{"all_proxy=https://10.0.0.1"} << "refused";
    QTest::addRow("http_proxy for http") << http << QByteArrayList{"http_proxy=10.0.0.9:9", "all_proxy=10.0.0.1:1"}
                                         << "system";
    QTest::addRow("an empty http_proxy, as unset")
        << http << QByteArrayList{"http_proxy=", "all_proxy=10.0.0.1:1"} << "http 10.0.0.1:1";
    QTest::addRow("HTTP_PROXY is not read for http")
        << http << QByteArrayList{"HTTP_PROXY=10.0.0.9:9", "all_proxy=10.0.0.1:1"} << "http 10.0.0.1:1";
    QTest::addRow("http_proxy is not for https")
        << https << QByteArrayList{"http_proxy=10.0.0.9:9", "all_proxy=10.0.0.1:1"} << "http 10.0.0.1:1";
    QTest::addRow("https_proxy for https")
        << https << QByteArrayList{"https_proxy=10.0.0.9:9", "all_proxy=10.0.0.1:1"} << "system";
    QTest::addRow("HTTPS_PROXY for https")
        << https << QByteArrayList{"HTTPS_PROXY=10.0.0.9:9", "all_proxy=10.0.0.1:1"} << "system";
    QTest::addRow("https_proxy is not for http")
        << http << QByteArrayList{"https_proxy=10.0.0.9:9", "all_proxy=10.0.0.1:1"} << "http 10.0.0.1:1";
    QTest::addRow("no_proxy names the host")
        << http << QByteArrayList{"all_proxy=10.0.0.1:1", "no_proxy=example.com"} << "direct";
    QTest::addRow("NO_PROXY names the host")
        << https << QByteArrayList{"all_proxy=10.0.0.1:1", "NO_PROXY=.com"} << "direct";
    QTest::addRow("no_proxy before NO_PROXY")
        << http << QByteArrayList{"all_proxy=10.0.0.1:1", "no_proxy=example.org", "NO_PROXY=example.com"}
        << "http 10.0.0.1:1";
    // curl 7.88 takes a variable set to nothing for one not set.
    QTest::addRow("curl: an empty no_proxy leaves NO_PROXY")
        << http << QByteArrayList{"all_proxy=10.0.0.1:1", "no_proxy=", "NO_PROXY=example.com"} << "direct";
    QTest::addRow("curl: an empty http_proxy leaves all_proxy")
        << http << QByteArrayList{"http_proxy=", "all_proxy=10.0.0.1:1"} << "http 10.0.0.1:1";
    QTest::addRow("curl: an empty all_proxy leaves ALL_PROXY")
        << http << QByteArrayList{"all_proxy=", "ALL_PROXY=10.0.0.2:2"} << "http 10.0.0.2:2";
    QTest::addRow("not a web address") << "ftp://example.com/x" << QByteArrayList{"all_proxy=10.0.0.1:1"} << "system";
    // clang-format on
}

void TestProxyEnvironment::allProxyAnswers()
{
    QFETCH(QString, address);
    QFETCH(QByteArrayList, environment);
    QFETCH(QString, answer);
    QCOMPARE(describe(ProxyEnvironment::fromAllProxy(QUrl(address), environmentOf(environment))), answer);
}

void TestProxyEnvironment::checkGoesThroughTheProxyCurlWouldTake_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host"); // a name only the proxies resolve, or 127.0.0.1
    // "A" and "B" stand for two proxies' addresses.
    QTest::addColumn<QByteArrayList>("environment");
    // "A", "B", or "direct"; a direct request for the name cannot be
    // resolved and ends in the download error.
    QTest::addColumn<QString>("route");
    const QString name = QStringLiteral("update.example.invalid");
    const QString loopback = QStringLiteral("127.0.0.1");
    // clang-format off
    QTest::addRow("http, all_proxy") << "http" << name << QByteArrayList{"all_proxy=A"} << "A";
    QTest::addRow("http, ALL_PROXY") << "http" << name << QByteArrayList{"ALL_PROXY=A"} << "A";
    QTest::addRow("https, all_proxy") << "https" << name << QByteArrayList{"all_proxy=A"} << "A";
    QTest::addRow("http, no_proxy names it") << "http" << name
                                             << QByteArrayList{"all_proxy=A", "no_proxy=example.invalid"} << "direct";
    QTest::addRow("https, NO_PROXY names it") << "https" << name
                                              << QByteArrayList{"ALL_PROXY=A", "NO_PROXY=.invalid"} << "direct";
    QTest::addRow("http, no_proxy names another") << "http" << name
                                                  << QByteArrayList{"all_proxy=A", "no_proxy=example.com"} << "A";
    QTest::addRow("http, http_proxy first") << "http" << name << QByteArrayList{"all_proxy=A", "http_proxy=B"} << "B";
    QTest::addRow("https, https_proxy first") << "https" << name << QByteArrayList{"all_proxy=A", "https_proxy=B"}
                                              << "B";
    QTest::addRow("https, all_proxy before http_proxy") << "https" << name
                                                        << QByteArrayList{"all_proxy=A", "http_proxy=B"} << "A";
    QTest::addRow("http, all_proxy before HTTP_PROXY") << "http" << name
                                                       << QByteArrayList{"all_proxy=A", "HTTP_PROXY=B"} << "A";
    QTest::addRow("http, a kind of proxy Qt lacks") << "http" << name
                                                    << QByteArrayList{"all_proxy=socks4://127.0.0.1:9"} << "direct";
    QTest::addRow("http, nothing set") << "http" << name << QByteArrayList{} << "direct";
    QTest::addRow("http, loopback never through a proxy") << "http" << loopback << QByteArrayList{"all_proxy=A"}
                                                          << "direct";
    // clang-format on
}

// The whole check, from the environment it starts in: the page comes
// through the proxy curl would use, or directly, and never around a proxy.
void TestProxyEnvironment::checkGoesThroughTheProxyCurlWouldTake()
{
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    QFETCH(QByteArrayList, environment);
    QFETCH(QString, route);
    TestProxy proxyA;
    TestProxy proxyB;
    for (QByteArray assignment : environment) {
        assignment.replace("=A", "=" + proxyA.address()).replace("=B", "=" + proxyB.address());
        const qsizetype equals = assignment.indexOf('=');
        qputenv(assignment.left(equals).constData(), assignment.mid(equals + 1));
    }

    WebUpdateEngine component;
    // The https server whose certificate names the name.
    QUrl page = nginx->url(scheme == "https" ? "wrong-host" : "http", "/update.htm");
    page.setHost(host);
    component.ProductInfo.URL = page.toString();
    component.ProductInfo.Version = QStringLiteral("4.2");
    QStringList events;
    connect(&component, &TmxWebUpdate::OnNoUpdateFound, this, [&] { events << "no update found"; });
    connect(&component, &TmxWebUpdate::OnDownloadError, this, [&] { events << "download error"; });
    const qsizetype servedBefore = nginx->requests().size();
    component.CheckForUpdates();

    const QByteArray expected = scheme == "https" ? "CONNECT " + page.authority().toLatin1() + " HTTP/1.1"
                                                  : "GET " + page.toEncoded() + " HTTP/1.1";
    const bool reachable = route != "direct" || host == QLatin1String("127.0.0.1");
    QCOMPARE(events, QStringList{reachable ? "no update found" : "download error"});
    if (reachable) {
        // nginx notes a request once it has sent the answer.
        QTRY_COMPARE(nginx->requests().size(), servedBefore + 1);
        const QString port = scheme == "https" ? QStringLiteral("wrong-host") : QStringLiteral("http");
        QCOMPARE(nginx->requests().last(), port + " /update.htm 200");
    } else {
        QCOMPARE(nginx->requests().size(), servedBefore);
    }
    QCOMPARE(proxyA.requests(), route == "A" ? QList<QByteArray>{expected} : QList<QByteArray>{});
    QCOMPARE(proxyB.requests(), route == "B" ? QList<QByteArray>{expected} : QList<QByteArray>{});
}

CALVANE_TEST_MAIN(TestProxyEnvironment, QApplication)

#include "tst_proxyenvironment.moc"
