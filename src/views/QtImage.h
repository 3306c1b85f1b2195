// Converting the program's plain ARGB images (application icons, window captures) for Qt.
#pragma once

#include <QImage>

#include "platform/Image.h"

namespace nestora {

// A copy of the image; a null QImage when the image is empty or its pixel buffer is shorter
// than width × height.
QImage toQImage(const Image& image);

}  // namespace nestora
