#pragma once

#include "BuySell.h"

class QLabel;
class QWidget;

// Draws a field's or a label's text in one of the dialogs' three colours.
void PaintText(QWidget *widget, TextColour colour);
// the label's text and colour
void ShowValue(QLabel *label, const ShownValue &value);
