#pragma once

#include "BuySell.h"

class QLabel;
class QWidget;

// Draws a field's or a label's text in one of the dialogs' three colours.
void PaintText(QWidget *widget, TextColour colour);
// the label's text and colour
void ShowValue(QLabel *label, const ShownValue &value);
// A label that shows a value is read out with its caption and the value ("Guadagno : 50,00"),
// kept so by ShowValue; a name of the caption alone would hide the value from a screen reader.
void NameValueLabel(QLabel *label, const QString &caption);
// a new value for such a label, its name following
void SetValueText(QLabel *label, const QString &text);
// The caption of a field, its buddy: the field is read out by the caption, a value label by the
// caption and its value.
QLabel *CaptionFor(QWidget *field, const QString &text, QWidget *parent);
