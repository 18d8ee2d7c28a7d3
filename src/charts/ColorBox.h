#pragma once

#include <QComboBox>

// The name of a colour in the user's language, so that it can be read aloud: the nearest of the
// standard colours, followed by the code when it is not exactly that one.
QString ColorName(const QColor &color);

// A drop-down of the standard colours, each shown as a swatch with its name; a stored colour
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_swatches = false; // the items show their swatches
};
