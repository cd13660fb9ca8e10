// SPDX-License-Identifier: MIT
// The update check's module: the program loads it at the first check and
// makes its component through this function.
#include "update/webupdateengine.h"

extern "C" Q_DECL_EXPORT TmxWebUpdate *calvane_create_web_update(QObject *parent)
{
    return new WebUpdateEngine(parent);
}
