#pragma once

#include <QComboBox>

// A drop-down of the standard colours, each shown as a swatch with its code; a stored colour
// outside the list is added to it.
class ColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorBox(QWidget *parent = nullptr);

    void setStoredColor(int stored);
    int storedColor() const;

signals:
    void colorChanged(int stored);
};
