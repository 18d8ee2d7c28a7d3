#include "FDettagliAzioni.h"

#include "DMArchivio.h"
#include "InvalidInput.h"
#include "OkCancel.h"
#include "ProgramData.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// letters become capitals as they are typed or pasted, the cursor staying where it was
void typeInCapitals(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

} // namespace

TDettagliAzioni::TDettagliAzioni(
    TArchivio &archivio, const QString &country, const QString &indexName, QWidget *parent)
    : QDialog(parent)
    , m_archivio(archivio)
    , m_country(new QComboBox(this))
    , m_index(new QComboBox(this))
    , m_nameLabel(new QLabel(Str(223), this))
    , m_name(new QLineEdit(this))
    , m_codeLabel(new QLabel(Str(224), this))
    , m_code(new QLineEdit(this))
{
    setWindowTitle(Str(216));
    // the widths of NomeAzione and NomeDown
    m_name->setMaxLength(70);
    m_code->setMaxLength(10);
    typeInCapitals(m_name);
    typeInCapitals(m_code);
    connect(m_name, &QLineEdit::textEdited, this, [this] { ClearInvalid(m_name, m_nameLabel); });
    connect(m_code, &QLineEdit::textEdited, this, [this] { ClearInvalid(m_code, m_codeLabel); });

    m_country->addItems(CountryList());
    const int countryAt
        = m_country->findText(country, Qt::MatchFixedString); // without regard to case
    m_country->setCurrentIndex(countryAt >= 0 ? countryAt : 0);
    fillIndices(m_country->currentText());
    int indexAt = 0;
    for (int i = 0; i < m_index->count(); ++i) {
        if (QString::compare(m_index->itemText(i), indexName, Qt::CaseInsensitive) == 0)
            indexAt = i; // the last one that matches
    }
    // a stock without an index is shown without one, so an OK does not file it under the first
    m_index->setCurrentIndex(m_index->count() && !indexName.isEmpty() ? indexAt : -1);
    connect(m_country, &QComboBox::currentIndexChanged, this, &TDettagliAzioni::CBNazioneChange);

    auto *form = new QFormLayout;
    auto *countryLabel = new QLabel(Str(221), this);
    auto *indexLabel = new QLabel(Str(222), this);
    // a screen reader names each field by its caption
    const std::pair<QLabel *, QWidget *> rows[]
        = { { countryLabel, m_country }, { indexLabel, m_index }, { m_nameLabel, m_name },
              { m_codeLabel, m_code } };
    for (const auto &[label, field] : rows) {
        label->setBuddy(field);
        form->addRow(label, field);
    }

    auto *buttons = OkCancelButtons(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_country->setMinimumWidth(260);
    setFixedSize(sizeHint());
}

void TDettagliAzioni::fillIndices(const QString &country)
{
    m_index->clear();
    try {
        m_archivio.BindCountry(country);
        for (const IndexRow &index : m_archivio.AzionePadre())
            m_index->addItem(index.NomePadre);
    } catch (const StoreError &) {
        // a country whose tables cannot be read offers no index
    }
}

void TDettagliAzioni::CBNazioneChange()
{
    fillIndices(m_country->currentText());
    m_index->setCurrentIndex(m_index->count() ? 0 : -1);
}

void TDettagliAzioni::setStock(const QString &name, const QString &code)
{
    m_name->setText(name);
    m_code->setText(code);
}

void TDettagliAzioni::fixCountry()
{
    m_country->setEnabled(false);
}

StockDetails TDettagliAzioni::details() const
{
    return { m_country->currentText(), m_index->currentText(), m_name->text().trimmed(),
        m_code->text().trimmed() };
}

void TDettagliAzioni::accept()
{
    switch (InvalidDetailsField(m_name->text(), m_code->text())) {
    case DetailsField::Name:
        MarkInvalid(m_name, m_nameLabel);
        return;
    case DetailsField::Code:
        MarkInvalid(m_code, m_codeLabel);
        return;
    case DetailsField::None:
        QDialog::accept();
    }
}
