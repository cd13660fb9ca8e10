// SPDX-License-Identifier: MIT
#pragma once

#include <QNetworkProxyFactory>
#include <QProcessEnvironment>

#include <optional>

// The system's proxy settings (the desktop's, or the proxy variables that
// Qt's libproxy reads), with all_proxy / ALL_PROXY as curl reads them,
// which libproxy ignores: for an address whose own variable curl would
// read (http_proxy; https_proxy or HTTPS_PROXY) is unset, and whose host
// no_proxy / NO_PROXY does not name.
class ProxyEnvironment final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

    // The proxy that all_proxy gives `address` in `environment`; nullopt
    // where it gives none and the system's settings decide. A proxy of a
    // kind Qt cannot use comes back as one that no request can take, so
    // the request fails instead of going around it.
    static std::optional<QNetworkProxy> fromAllProxy(const QUrl &address, const QProcessEnvironment &environment);

    // Whether the no_proxy list `hosts` names `host`, as curl matches it:
    // "*" names every host, a name its subdomains too (with or without a
    // leading dot), an address itself, an address/bits its network.
    static bool bypasses(const QString &hosts, const QString &host);
};
