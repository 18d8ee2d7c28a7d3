#pragma once

#include <QImage>
#include <QPixmap>

// The program's pictures, drawn rather than shipped: the logo of the About window, the window
// icon and the icon installed for the desktop's menus.
QImage LogoImage(int size);
QPixmap LogoPixmap(int size);
