#pragma once

#include <QPixmap>

// The program's pictures, drawn rather than shipped: the logo of the About window and the
// window icon.
QPixmap LogoPixmap(int size);
