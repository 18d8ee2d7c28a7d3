#include "FModificaValori.h"

#include "ChartScaling.h"
#include "Dialogs.h"
#include "InvalidInput.h"
#include "ManualQuotes.h"
#include "OkCancel.h"
#include "TextPaint.h"
#include "ULinguaggi.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Refuses what can never become a number in the user's format; a text still being typed
// ("", "-", "12,") is let through and refused by OK.
class UserNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        if (ReadUserNumber(input))
            return Acceptable;
        const QString trimmed = input.trimmed();
        if (trimmed.isEmpty() || ReadUserNumber(trimmed + QLatin1Char('0')))
            return Intermediate;
        return Invalid;
    }
};

} // namespace

TModificaValori::TModificaValori(const QuoteRow &row, QWidget *parent)
    : QDialog(parent)
    , m_state(row)
    , m_imposto(new QCheckBox(Str(230), this))
    , m_date(new QDateEdit(row.Data, this))
{
    setObjectName(QStringLiteral("ModificaValori"));
    setWindowTitle(Str(228));
    const double values[] = { row.Massimo, row.Minimo, row.Apertura, row.Chiusura, row.Volume };
    auto *validator = new UserNumberValidator(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(Str(kValueLabels[i]), this);
        m_edits[i] = new QLineEdit(UserNumberText(values[i]), this);
        m_edits[i]->setValidator(validator);
        m_labels[i]->setBuddy(m_edits[i]);
        grid->addWidget(m_labels[i], 0, i);
        grid->addWidget(m_edits[i], 1, i);
        connect(m_edits[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            ClearInvalid(m_edits[i], m_labels[i]);
            m_state.type(i, text);
            const QSignalBlocker block(m_imposto);
            m_imposto->setChecked(true);
            showAdjusted();
        });
    }
    auto *dateLabel = new QLabel(Str(7), this);
    dateLabel->setBuddy(m_date);
    if (auto *text = m_date->findChild<QLineEdit *>())
        text->setAccessibleName(Str(7));
    grid->addWidget(dateLabel, 0, 5);
    grid->addWidget(m_date, 1, 5);
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(Str(kValueLabels[i]) + QLatin1Char(' ') + Str(229), this);
        m_adjusted[i] = new QLabel(this);
        m_adjusted[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(m_adjusted[i]);
        NameValueLabel(m_adjusted[i], caption->text());
        grid->addWidget(caption, 2, i);
        grid->addWidget(m_adjusted[i], 3, i);
    }
    m_imposto->setChecked(row.Imposto);
    grid->addWidget(m_imposto, 3, 4, 1, 2);
    connect(m_imposto, &QCheckBox::toggled, this, [this](bool on) { m_state.setImposto(on); });
    showAdjusted();

    auto *buttons = OkCancelButtons(this);
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &TModificaValori::BitBtn1Click);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TModificaValori::showAdjusted()
{
    const QuoteRow &r = m_state.row();
    const double values[]
        = { r.MassimoSplit(), r.MinimoSplit(), r.AperturaSplit(), r.ChiusuraSplit() };
    for (int i = 0; i < 4; ++i)
        SetValueText(m_adjusted[i], UserNumberText(RoundTo4(values[i])));
}

void TModificaValori::BitBtn1Click()
{
    for (int i = 0; i < 5; ++i) {
        if (!ReadUserNumber(m_edits[i]->text())) {
            MarkInvalid(m_edits[i], m_labels[i]);
            return;
        }
    }
    if (const auto refusal = m_state.refusal()) {
        MarkInvalid(m_edits[refusal->field], m_labels[refusal->field]);
        ShowMessage(this, QMessageBox::Warning, refusal->message);
        return;
    }
    accept();
}
