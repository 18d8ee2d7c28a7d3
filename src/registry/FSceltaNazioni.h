#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// The country chooser: which countries the stock picker browses. None is ticked at first.
class TSceltaNazioni : public QDialog
{
    Q_OBJECT
public:
    explicit TSceltaNazioni(QWidget *parent = nullptr);

    // the ticked countries, in the order of the country list
    QStringList checkedCountries() const;
    void setChecked(const QString &country, bool checked);

    QListWidget *CLBNazioni() const { return m_countries; }

private:
    QListWidget *m_countries;
};
