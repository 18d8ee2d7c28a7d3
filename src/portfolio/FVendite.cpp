#include "FVendite.h"

#include "ChartScaling.h"
#include "DMQuotazioni.h"
#include "InvalidInput.h"
#include "OkCancel.h"
#include "SplitUnits.h"
#include "StoreError.h"
#include "TextPaint.h"
#include "ULinguaggi.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TVendite::TVendite(const PortafoglioRow &holding, const TQuotazioni &quotes, QWidget *parent)
    : QDialog(parent)
    , m_quotes(quotes)
    , m_bought(holding.DataAcquisto)
    , m_acquisto(new QLabel(UserNumberText(holding.ValutaAcquisto), this))
    , m_quantita(new QLabel(HeldQuantityText(holding.Quantita), this))
    , m_date(new QDateEdit(QDate::currentDate(), this))
    , m_later(new QToolButton(this))
    , m_earlier(new QToolButton(this))
    , m_valuta(new QLineEdit(this))
    , m_guadagno(new QLabel(this))
{
    setObjectName(QStringLiteral("Vendite"));
    setWindowTitle(Str(139));
    m_acquisto->setObjectName(QStringLiteral("LAcquisto"));
    m_quantita->setObjectName(QStringLiteral("LQuantita"));
    m_date->setObjectName(QStringLiteral("EDataAcquisto"));
    m_date->setCalendarPopup(true);
    m_valuta->setObjectName(QStringLiteral("EValuta"));
    m_guadagno->setObjectName(QStringLiteral("LGuadagno"));
    for (QLabel *l : { m_acquisto, m_quantita, m_guadagno })
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const auto caption
        = [this](QWidget *field, int text) { return CaptionFor(field, StrColon(text), this); };
    auto *group = new QGroupBox(Str(145), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(caption(m_acquisto, 140), 0, 0);
    grid->addWidget(m_acquisto, 0, 1);
    grid->addWidget(caption(m_quantita, 141), 1, 0);
    grid->addWidget(m_quantita, 1, 1);
    m_dateLabel = caption(m_date, 142);
    grid->addWidget(m_dateLabel, 2, 0);
    // the text field inside the picker takes the focus: a screen reader names it too
    if (auto *text = m_date->findChild<QLineEdit *>())
        text->setAccessibleName(StrColon(142));
    m_later->setObjectName(QStringLiteral("UpDown1Up"));
    m_later->setArrowType(Qt::UpArrow);
    m_later->setAccessibleName(Str(142) + QStringLiteral(" +"));
    m_earlier->setObjectName(QStringLiteral("UpDown1Down"));
    m_earlier->setArrowType(Qt::DownArrow);
    m_earlier->setAccessibleName(Str(142) + QStringLiteral(" -"));
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(m_later);
    arrows->addWidget(m_earlier);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date, 1);
    dateRow->addLayout(arrows);
    grid->addLayout(dateRow, 2, 1);
    m_valutaLabel = caption(m_valuta, 143);
    grid->addWidget(m_valutaLabel, 3, 0);
    grid->addWidget(m_valuta, 3, 1);
    grid->addWidget(caption(m_guadagno, 144), 4, 0);
    grid->addWidget(m_guadagno, 4, 1);
    grid->setColumnMinimumWidth(1, 120);

    auto *buttons = OkCancelButtons(this);
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &TVendite::BitBtn1Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_valuta, &QLineEdit::textChanged, this, &TVendite::RecalcSaleGain);
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        ClearInvalid(m_date, m_dateLabel);
        fillPrice();
    });
    connect(m_later, &QToolButton::clicked, this, [this] { UpDown1Click(StepDirection::Later); });
    connect(
        m_earlier, &QToolButton::clicked, this, [this] { UpDown1Click(StepDirection::Earlier); });
    fillPrice();
}

void TVendite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RecalcSaleGain();
}

QDate TVendite::day() const
{
    return m_date->date();
}

void TVendite::fillPrice()
{
    try {
        m_valuta->setText(SalePriceText(m_quotes, m_date->date()));
    } catch (const StoreError &) {
        // an unreadable quote file has no quote for the day
        m_valuta->setText(QStringLiteral("0"));
    }
    RecalcSaleGain();
}

bool TVendite::hasQuote(const QDate &day) const
{
    try {
        return m_quotes.QuoteOn(day).has_value();
    } catch (const StoreError &) {
        return false;
    }
}

void TVendite::UpDown1Click(StepDirection direction)
{
    std::optional<QDate> earliest;
    try {
        earliest = m_quotes.FirstQuoteDay();
    } catch (const StoreError &) { }
    const QDate reached = StepSaleDay(m_date->date(), direction, QDate::currentDate(), earliest,
        [this](const QDate &day) { return hasQuote(day); });
    m_date->setDate(reached); // fills the price for the day reached
}

double TVendite::unitsOfDay() const
{
    try {
        return PurchaseUnitsOn(m_quotes, m_bought).fromDay(1.0, m_quotes.SplitOnOrBefore(day()));
    } catch (const StoreError &) {
        return 1.0;
    }
}

bool TVendite::RecalcSaleGain()
{
    m_units = unitsOfDay();
    const SaleRecalc r
        = ::RecalcSaleGain(m_quantita->text(), m_valuta->text(), m_acquisto->text(), m_units);
    const TextColour colour = r.valutaBad ? TextColour::Red : TextColour::Black;
    PaintText(m_valuta, colour);
    PaintText(m_valutaLabel, colour);
    ShowValue(m_guadagno, r.guadagno);
    if (r.gain)
        m_price = *ReadUserNumber(m_valuta->text());
    return r.gain.has_value();
}

void TVendite::BitBtn1Click()
{
    // a position is never sold before it was bought
    if (m_bought.isValid() && day() < m_bought) {
        MarkInvalid(m_date, m_dateLabel);
        return;
    }
    if (!RecalcSaleGain()) {
        ShowValue(m_guadagno, { Str(209), TextColour::Red });
        MarkInvalid(m_valuta, m_valutaLabel);
        return;
    }
    accept();
}
