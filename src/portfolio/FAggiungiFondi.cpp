/*
 * Builds the deposit and withdrawal dialog: an amount field and a day picker, with OK routed
 * through BitBtn1Click, which parses the amount in the locale given at construction. An empty
 * amount accepts with no amount, a text that does not parse marks the field and keeps the dialog
 * open, and typing in the field clears the mark.
 */
#include "FAggiungiFondi.h"

#include "ChartScaling.h"
#include "InvalidInput.h"
#include "ULinguaggi.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAggiungiFondi::TAggiungiFondi(const QLocale &locale, QWidget *parent)
    : QDialog(parent)
    , m_locale(locale)
    , m_amountLabel(new QLabel(Str(198), this))
    , m_amountEdit(new QLineEdit(this))
    , m_day(new QDateEdit(QDate::currentDate(), this))
{
    setObjectName(QStringLiteral("AggiungiFondi"));
    setWindowTitle(Str(197));
    m_amountEdit->setObjectName(QStringLiteral("DBEdit1"));
    m_amountEdit->setAccessibleName(Str(198));
    m_amountLabel->setBuddy(m_amountEdit);
    // textEdited fires only on the user's typing, not on setText, so the red mark goes as soon as
    // the user changes the text.
    connect(m_amountEdit, &QLineEdit::textEdited, this,
        [this] { ClearInvalid(m_amountEdit, m_amountLabel); });

    auto *dayLabel = new QLabel(Str(7), this);
    dayLabel->setBuddy(m_day);
    m_day->setObjectName(QStringLiteral("EDataAggiunta"));
    m_day->setCalendarPopup(true);
    m_day->setAccessibleName(Str(7));
    // the text field inside the picker takes the focus: a screen reader names it too
    if (auto *text = m_day->findChild<QLineEdit *>())
        text->setAccessibleName(Str(7));

    // Captions sit on row 0 above their widgets on row 1, amount on the left and day on the right.
    auto *fields = new QGridLayout;
    fields->addWidget(m_amountLabel, 0, 0);
    fields->addWidget(m_amountEdit, 1, 0);
    fields->addWidget(dayLabel, 0, 1);
    fields->addWidget(m_day, 1, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(Str(77));
    buttons->button(QDialogButtonBox::Cancel)->setText(Str(78));
    connect(buttons, &QDialogButtonBox::accepted, this, &TAggiungiFondi::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_amountEdit->setFocus();
}

QDate TAggiungiFondi::day() const
{
    return m_day->date();
}

void TAggiungiFondi::BitBtn1Click()
{
    // Reset first, so a value from an earlier accepted OK never survives a refused or empty one.
    m_amount.reset();
    // Trimming makes a text of only spaces count as empty, which accepts with nothing to post.
    const QString text = m_amountEdit->text().trimmed();
    if (!text.isEmpty()) {
        const auto value = ReadUserNumber(text, m_locale);
        if (!value) {
            MarkInvalid(m_amountEdit, m_amountLabel);
            return;
        }
        m_amount = value;
    }
    accept();
}
