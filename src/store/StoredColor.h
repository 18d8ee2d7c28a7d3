#pragma once

// Header only, for the window folders: store itself never links the GUI module.
#include <QColor>

// Colours are stored as integers with red in the low byte, then green, then blue.
inline QColor ColorFromStored(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline int StoredFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
