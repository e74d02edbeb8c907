#pragma once

#include <QImage>

// The file-type sprite sheet: 1800 x 2100, a large (96 x 72) and a small (32 x 32)
// picture per used cell and the share-link icon.
QImage drawFileIconSheet();
