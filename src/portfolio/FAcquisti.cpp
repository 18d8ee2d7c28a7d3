/*
 * Builds the purchase dialog on the pure arithmetic of BuySell. Each edit of a typed field calls
 * RecalcPurchase, which repaints fields and captions and refreshes the three computed labels.
 * Changing the day refills the proposed price from the quote file. OK hands the texts and the
 * disposal box to CheckPurchase: the first field that does not parse is marked and the dialog
 * stays open; otherwise the parsed values are kept for values() and the dialog accepts. The quote
 * file is held by reference, so it must outlive the dialog.
 */
#include "FAcquisti.h"

#include "ChartScaling.h"
#include "DMQuotazioni.h"
#include "InvalidInput.h"
#include "OkCancel.h"
#include "StoreError.h"
#include "TextPaint.h"
#include "ULinguaggi.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A computed result is shown in a label the user can select with the mouse but not edit; the
// object name lets it be found with findChild.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The day starts on the current date; m_quotes is only a reference, kept for fillPrice.
TAcquisti::TAcquisti(const ImpostazioniRow &settings, const TQuotazioni &quotes, QWidget *parent)
    : QDialog(parent)
    , m_quotes(quotes)
    , m_date(new QDateEdit(QDate::currentDate(), this))
    , m_disposal(new QCheckBox(Str(81), this))
{
    setObjectName(QStringLiteral("Acquisti"));
    setWindowTitle(Str(91));
    // The names follow PurchaseField order, so names[f] belongs to m_edits[f]; a change to the
    // enum must change this list too.
    const char *const names[] = { "EQuantita", "EValuta", "EMaxPerd", "EMaxGua", "EStop" };
    for (int f = 0; f < PurchaseFieldCount; ++f) {
        m_edits[f] = new QLineEdit(this);
        m_edits[f]->setObjectName(QString::fromLatin1(names[f]));
    }
    m_date->setObjectName(QStringLiteral("EDataAcquisto"));
    m_date->setCalendarPopup(true);
    m_disposal->setObjectName(QStringLiteral("CBAcquisto"));
    m_disposal->setAccessibleName(Str(81));
    m_investimento = valueLabel(QStringLiteral("LInvestimento"), this);
    m_perdita = valueLabel(QStringLiteral("LPerdita"), this);
    m_guadagno = valueLabel(QStringLiteral("LGuadagno"), this);

    auto *operation = new QGroupBox(Str(79), this);
    operation->setObjectName(QStringLiteral("GroupBox1"));
    // Only the five typed fields keep their caption in m_labels, so RecalcPurchase and MarkInvalid
    // can paint a field and its caption together; the date and result captions stay local.
    m_labels[PQuantita] = CaptionFor(m_edits[PQuantita], StrColon(80), this);
    auto *dateLabel = CaptionFor(m_date, StrColon(82), this);
    // the text field inside the picker takes the focus: a screen reader names it too
    if (auto *text = m_date->findChild<QLineEdit *>())
        text->setAccessibleName(StrColon(82));
    m_labels[PValuta] = CaptionFor(m_edits[PValuta], StrColon(83), this);
    auto *investLabel = CaptionFor(m_investimento, StrColon(84), this);
    auto *top = new QGridLayout(operation);
    top->addWidget(m_labels[PQuantita], 0, 0);
    top->addWidget(m_edits[PQuantita], 0, 1);
    top->addWidget(m_disposal, 0, 2);
    top->addWidget(dateLabel, 1, 0);
    top->addWidget(m_date, 1, 1);
    top->addWidget(m_labels[PValuta], 2, 0);
    top->addWidget(m_edits[PValuta], 2, 1);
    top->addWidget(investLabel, 3, 0);
    top->addWidget(m_investimento, 3, 1);

    auto *alerts = new QGroupBox(Str(85), this);
    alerts->setObjectName(QStringLiteral("GroupBox2"));
    m_labels[PMaxPerd] = CaptionFor(m_edits[PMaxPerd], StrColon(86), this);
    auto *lossLabel = CaptionFor(m_perdita, StrColon(87), this);
    m_labels[PMaxGua] = CaptionFor(m_edits[PMaxGua], StrColon(88), this);
    auto *gainLabel = CaptionFor(m_guadagno, StrColon(89), this);
    m_labels[PStop] = CaptionFor(m_edits[PStop], StrColon(90), this);
    auto *bottom = new QGridLayout(alerts);
    bottom->addWidget(m_labels[PMaxPerd], 0, 0);
    bottom->addWidget(m_edits[PMaxPerd], 0, 1);
    bottom->addWidget(lossLabel, 0, 2);
    bottom->addWidget(m_perdita, 0, 3);
    bottom->addWidget(m_labels[PMaxGua], 1, 0);
    bottom->addWidget(m_edits[PMaxGua], 1, 1);
    bottom->addWidget(gainLabel, 1, 2);
    bottom->addWidget(m_guadagno, 1, 3);
    bottom->addWidget(m_labels[PStop], 2, 0);
    bottom->addWidget(m_edits[PStop], 2, 1);
    // The result column keeps at least 80 pixels, even while its labels are empty.
    bottom->setColumnMinimumWidth(3, 80);

    auto *buttons = OkCancelButtons(this);
    // The plain accept wired by OkCancelButtons is cut and routed through BitBtn1Click; without
    // the disconnect OK would close the dialog before any field was checked.
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &TAcquisti::BitBtn1Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(operation);
    layout->addWidget(alerts);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // the picker and the box were made first: the keyboard still walks the form top down
    QWidget *const order[] = { m_edits[PQuantita], m_disposal, m_date, m_edits[PValuta],
        m_edits[PMaxPerd], m_edits[PMaxGua], m_edits[PStop], buttons };
    // Each step links a widget to the next one in the array, so the tab chain follows the array's
    // order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_edits[PQuantita]->setFocus();

    // The starting texts are set before the textChanged connections, so they trigger no
    // recalculation one by one; the explicit RecalcPurchase below covers them all.
    m_edits[PQuantita]->setText(QStringLiteral("1"));
    m_edits[PMaxPerd]->setText(UserNumberText(settings.MaxPerd));
    m_edits[PMaxGua]->setText(UserNumberText(settings.MaxGua));
    m_edits[PStop]->setText(UserNumberText(settings.TrailingStop));
    RecalcPurchase();
    // Proposes the price for today's date and recalculates again with it.
    fillPrice();
    for (QLineEdit *e : m_edits)
        connect(e, &QLineEdit::textChanged, this, &TAcquisti::RecalcPurchase);
    // A new day overwrites any price the user typed with that day's proposed price.
    connect(m_date, &QDateEdit::dateChanged, this, &TAcquisti::fillPrice);
}

QDate TAcquisti::day() const
{
    return m_date->date();
}

void TAcquisti::fillPrice()
{
    // setText fires textChanged, which recalculates once connected; the explicit call below is
    // still needed on the first call from the constructor, before the connection exists.
    try {
        m_edits[PValuta]->setText(PurchasePriceText(m_quotes, m_date->date()));
    } catch (const StoreError &) {
        // an unreadable quote file proposes no price
        m_edits[PValuta]->clear();
    }
    RecalcPurchase();
}

void TAcquisti::RecalcPurchase()
{
    PurchaseTexts texts;
    for (int f = 0; f < PurchaseFieldCount; ++f)
        texts[f] = m_edits[f]->text();
    // The :: qualifier calls the free function of BuySell, as this member has the same name; it
    // parses with the system locale.
    const PurchaseRecalc r = ::RecalcPurchase(texts);
    ShowValue(m_guadagno, r.guadagno);
    ShowValue(m_perdita, r.perdita);
    ShowValue(m_investimento, r.investimento);
    // Each field flagged bad is painted red with its caption, and every other pair goes back to
    // black, so a corrected field loses its mark.
    for (int f = 0; f < PurchaseFieldCount; ++f) {
        const TextColour colour = r.bad[f] ? TextColour::Red : TextColour::Black;
        PaintText(m_edits[f], colour);
        PaintText(m_labels[f], colour);
    }
}

void TAcquisti::BitBtn1Click()
{
    PurchaseTexts texts;
    for (int f = 0; f < PurchaseFieldCount; ++f)
        texts[f] = m_edits[f]->text();
    // CheckPurchase stops at the first bad field in PurchaseField order, so only one field is
    // marked per click and m_values keeps its earlier value.
    const PurchaseCheck check = CheckPurchase(texts, m_disposal->isChecked());
    if (check.badField) {
        MarkInvalid(m_edits[*check.badField], m_labels[*check.badField]);
        return;
    }
    // m_values is set just before accept, so values() is filled whenever the dialog returns
    // Accepted.
    m_values = check.values;
    accept();
}
