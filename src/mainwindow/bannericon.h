#pragma once

#include <QPixmap>

// The 32 x 32 picture of the banner: a ruler under a two-way arrow.
QPixmap bannerIcon();
