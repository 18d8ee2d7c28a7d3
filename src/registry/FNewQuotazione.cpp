#include "FNewQuotazione.h"

#include "Dialogs.h"
#include "InvalidInput.h"
#include "ManualQuotes.h"
#include "OkCancel.h"
#include "ULinguaggi.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TNewQuotazione::TNewQuotazione(std::function<bool(const QDate &)> dayStored, QWidget *parent)
    : QDialog(parent)
    , m_dayStored(std::move(dayStored))
    , m_date(new QDateEdit(QDate::currentDate(), this))
{
    setObjectName(QStringLiteral("NewQuotazione"));
    setWindowTitle(Str(234));
    auto *fields = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(Str(kValueLabels[i]), this);
        m_edits[i] = new QLineEdit(QStringLiteral("0"), this);
        m_labels[i]->setBuddy(m_edits[i]);
        fields->addWidget(m_labels[i], 0, i);
        fields->addWidget(m_edits[i], 1, i);
        QLineEdit *edit = m_edits[i];
        QLabel *label = m_labels[i];
        connect(edit, &QLineEdit::textEdited, this, [edit, label] { ClearInvalid(edit, label); });
    }
    auto *dateLabel = new QLabel(Str(7), this);
    dateLabel->setBuddy(m_date);
    m_date->setCalendarPopup(true);
    // the text field inside the picker takes the focus: a screen reader names it too
    if (auto *text = m_date->findChild<QLineEdit *>())
        text->setAccessibleName(Str(7));
    fields->addWidget(dateLabel, 0, 5);
    fields->addWidget(m_date, 1, 5);

    auto *buttons = OkCancelButtons(this);
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewQuotazione::BitBtn1Click);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TNewQuotazione::BitBtn1Click()
{
    QStringList texts;
    for (const QLineEdit *e : m_edits)
        texts << e->text();
    const NewQuoteChecks checks
        = CheckNewQuote(texts, m_date->date(), QDate::currentDate(), m_dayStored);
    if (checks.badField >= 0)
        MarkInvalid(m_edits[checks.badField], m_labels[checks.badField]);
    for (const QString &message : checks.messages)
        ShowMessage(this, QMessageBox::Warning, message);
    if (!checks.row)
        return;
    m_row = checks.row;
    accept();
}
