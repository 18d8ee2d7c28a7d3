#include "FSceltaNazioni.h"

#include "OkCancel.h"
#include "ProgramData.h"
#include "ULinguaggi.h"

#include <QListWidget>
#include <QVBoxLayout>

TSceltaNazioni::TSceltaNazioni(QWidget *parent)
    : QDialog(parent)
    , m_countries(new QListWidget(this))
{
    setWindowTitle(Str(38));
    m_countries->setAccessibleName(Str(38));
    for (const QString &country : CountryList()) {
        auto *item = new QListWidgetItem(country, m_countries);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    auto *buttons = OkCancelButtons(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_countries);
    layout->addWidget(buttons);
    // every country in sight, without scrolling
    m_countries->setMinimumHeight(
        m_countries->sizeHintForRow(0) * m_countries->count() + 2 * m_countries->frameWidth() + 4);
    resize(260, sizeHint().height());
}

QStringList TSceltaNazioni::checkedCountries() const
{
    QStringList out;
    for (int r = 0; r < m_countries->count(); ++r) {
        if (m_countries->item(r)->checkState() == Qt::Checked)
            out << m_countries->item(r)->text();
    }
    return out;
}

void TSceltaNazioni::setChecked(const QString &country, bool checked)
{
    for (int r = 0; r < m_countries->count(); ++r) {
        if (m_countries->item(r)->text() == country)
            m_countries->item(r)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}
