// SPDX-License-Identifier: MIT
#include "update/tmxwebupdate.h"

#include <QLibrary>

TmxWebUpdate::TmxWebUpdate(QObject *parent) : QObject(parent) {}

TmxWebUpdate *TmxWebUpdate::load(const QString &modulePath, QObject *parent)
{
    // The module is named by its full path: no search path, no current
    // folder. It stays loaded for the rest of the run.
    QLibrary module(modulePath);
    using Factory = TmxWebUpdate *(*)(QObject *);
    const auto create = reinterpret_cast<Factory>(module.resolve(CALVANE_WEB_UPDATE_FACTORY));
    if (!create) {
        qWarning("calvane: the update check cannot be loaded: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    return create(parent);
}
