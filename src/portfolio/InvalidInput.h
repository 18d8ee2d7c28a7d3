#pragma once

class QLabel;
class QWidget;

// An OK that finds invalid input keeps its dialog open: the field takes the focus and it and
// its label turn red until the field is edited again.
void MarkInvalid(QWidget *field, QLabel *label = nullptr);
void ClearInvalid(QWidget *field, QLabel *label = nullptr);
