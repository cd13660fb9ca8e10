// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes JPEG bytes with libjpeg into an RGB image. Corrupt or truncated
// data, data libjpeg only warns about, or a picture of more than 16
// megapixels gives a null image.
QImage decodeJpeg(const QByteArray &data);
