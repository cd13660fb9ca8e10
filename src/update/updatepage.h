// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace update {

// The names under which the update-information page carries its values.
struct TagNames {
    QString ProductName = QStringLiteral("mxProduct");
    QString Version = QStringLiteral("mxVersion");
    QString Download = QStringLiteral("mxDownload");
    QString ClientFileName = QStringLiteral("mxClientSideName");
    QString RunParameters = QStringLiteral("mxRunParameters");
    QString Redirection = QStringLiteral("mxRedirection");
};

// The values of one update-information page; empty when absent.
struct PageValues {
    QString product;
    QString version;
    QString download;
    QString clientFileName;
    QString runParameters;
    QString redirection;
    // A value of one of the names was longer than 254 characters (and so
    // read as empty).
    bool overlong = false;
};

// Reads the page's values: one <META NAME="tag" CONTENT="value"> element a
// line, "META NAME" in capitals, "CONTENT=" in any case, names compared
// exactly, the last line of a name counting. A name or value is read up to
// 254 characters; a longer value reads as empty.
PageValues readUpdatePage(QByteArrayView page, const TagNames &tags = {});

// True when `offered` is newer than `current`: dotted components compared
// from the left as decimal integers (anything else counts as 0), over as
// many components as `current` has. An offered version that runs out of
// components first is not newer ("4" against "4.2").
bool isNewerVersion(const QString &current, const QString &offered);

// The page's values are unsigned and reach the program's own prompts: true
// when none of them could mislead there. A value holds no control character
// (C0, DEL, C1) and no bidirectional or invisible formatting character, is
// at most 200 characters long, and the version is digits and dots
// ("4.3", "4.10.2"); an empty value is left to the check's other rules.
bool trustworthyPageValues(const PageValues &values);

// What a release's signature vouches for: the trusted comment reads
// "version=V file=F", optionally followed by " params=P" (P is the rest of
// the line).
struct ReleaseBinding {
    QString version;
    QString file;
    QString params;
};

std::optional<ReleaseBinding> readReleaseBinding(QByteArrayView trustedComment);

} // namespace update
