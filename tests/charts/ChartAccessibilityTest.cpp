#include "ColorBox.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "FGrafici.h"
#include "FGraficoAndamentoAzioni.h"
#include "FGraficoStorico.h"
#include "SqlUtil.h"
#include "StoredColor.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What a screen reader can reach in a window and cannot name apart: controls that are shown and
// take the focus, can be pressed or slid, with an empty, padded or marked-up name, or a name
// another of them has.
QStringList badNames(QWidget *window)
{
    QStringList out;
    QMap<QString, QString> seen;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // a spin box's edit is spoken as the spin box
        if (!w->isVisibleTo(window) || w->window() != window
            || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QAbstractSlider *>(w);
        if (!control)
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
        // here a drop-down speaks its current item as its name and its own name through its
        // label; that item is checked where it matters (colours)
        const QString name = qobject_cast<QComboBox *>(w)
            ? w->accessibleName()
            : (face ? face->text(QAccessible::Name) : QString());
        const QString which
            = QStringLiteral("%1 %2 \"%3\"")
                  .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), name);
        if (name.isEmpty() || name != name.trimmed() || name.contains(QLatin1Char('<')))
            out << which;
        else if (seen.contains(name))
            out << which + QStringLiteral(" also ") + seen.value(name);
        else
            seen.insert(name, which);
    }
    return out;
}

QStringList toolNames(QWidget *window)
{
    QStringList out;
    for (QToolButton *b : window->findChildren<QToolButton *>())
        out << b->accessibleName();
    return out;
}

QAccessible::Role roleOf(QWidget *w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->role() : QAccessible::NoRole;
}

// A portfolio with a value history and two stocks bought, and a quote file to analyse.
struct Charts
{
    TestRoot root;
    TProgetto progetto;
    QString quoteFile = root.file(QStringLiteral("Quotazioni/Italia/7.tvr"));

    Charts()
    {
        LoadLanguage(QStringLiteral("Italiano"));
        root.addPortfolioFile(QStringLiteral("1.por"));
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        const QDate first(2026, 3, 2);
        for (int i = 0; i < 30; ++i)
            RunSql(progetto.database(),
                QStringLiteral("INSERT INTO Storico (Liquidi, Investiti, Data) VALUES (?, ?, ?)"),
                { 1000.0, 10.0 * i, first.addDays(i).toString(Qt::ISODate) });
        for (const auto &[name, id] : { std::pair { "ENEL", 7 }, std::pair { "ENI", 8 } })
            RunSql(progetto.database(),
                QStringLiteral(
                    "INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, Quantita, "
                    "NomeAzione, NomeNAzione, Id_Azione) VALUES (?, 10, 5, ?, 'ITALIA', ?)"),
                { first.toString(Qt::ISODate), QString::fromLatin1(name), id });

        QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
        TQuotazioni quotes;
        quotes.OpenQuoteFile(quoteFile);
        DbTransaction write(quotes.database());
        for (int i = 0; i < 30; ++i)
            RunSql(quotes.database(),
                QStringLiteral(
                    "INSERT INTO Valute (id_azione, Nazione, Apertura, Massimo, Minimo, "
                    "Chiusura, Data, Volume, Split) VALUES (7, 'Italia', 10, 11, 9, 10.5, ?, "
                    "1000, 0)"),
                { first.addDays(i).toString(Qt::ISODate) });
        write.commit();
    }
};

} // namespace

TEST(ChartAccessibility, EveryControlOfTheChartWindowsHasItsOwnPlainName)
{
    Charts c;
    TGraficoStorico replay(c.progetto, {});
    replay.show();
    EXPECT_EQ(roleOf(&replay), QAccessible::Dialog);
    EXPECT_TRUE(badNames(&replay).isEmpty())
        << badNames(&replay).join(QLatin1Char('\n')).toStdString();

    // zoom in, zoom out, print: each button says what it does
    for (int text : { 113, 114 })
        EXPECT_TRUE(toolNames(&replay).contains(StrPlain(text))) << StrPlain(text).toStdString();

    TGraficoAndamentoAzioni performance(c.progetto);
    performance.show();
    for (int text : { 113, 114, 132 })
        EXPECT_TRUE(toolNames(&performance).contains(StrPlain(text))) << StrPlain(text).toStdString();
    EXPECT_EQ(roleOf(&performance), QAccessible::Dialog);
    EXPECT_TRUE(badNames(&performance).isEmpty())
        << badNames(&performance).join(QLatin1Char('\n')).toStdString();

    TGrafici analysis(ImpostazioniRow::Defaults());
    analysis.setAttribute(Qt::WA_DeleteOnClose, false);
    analysis.open(c.quoteFile);
    analysis.LoadChart(QStringLiteral("ENEL"));
    analysis.show();
    EXPECT_EQ(roleOf(&analysis), QAccessible::Window);
    // each indicator shows a page of its own parameters
    for (int item = 0; item < 8; ++item) {
        analysis.setIndicator(item);
        for (ColorBox *box : analysis.findChildren<ColorBox *>()) {
            if (!box->isVisibleTo(&analysis))
                continue;
            const QString spoken
                = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value);
            EXPECT_FALSE(spoken.isEmpty() || spoken.startsWith(QLatin1Char('#')))
                << box->objectName().toStdString() << " " << spoken.toStdString();
        }
        EXPECT_TRUE(badNames(&analysis).isEmpty())
            << "indicator " << item << "\n"
            << badNames(&analysis).join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ChartAccessibility, ColoursAreSpokenByName)
{
    TestRoot root;
    LoadLanguage(QStringLiteral("English"));
    struct Case
    {
        QColor color;
        const char *name;
    };
    const Case cases[] = {
        { QColor(0, 128, 0), "Green" },
        { QColor(128, 0, 0), "Maroon" },
        { QColor(255, 251, 240), "Cream" },
        { QColor(254, 1, 1), "Red (#fe0101)" }, // the nearest, and the code it really has
        { QColor(10, 10, 140), "Navy (#0a0a8c)" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorName(c.color), QString::fromLatin1(c.name)) << c.name;

    LoadLanguage(QStringLiteral("Italiano"));
    ColorBox box;
    box.setStoredColor(0x0000FF); // stored blue-green-red: red
    EXPECT_EQ(box.currentText(), QStringLiteral("Rosso"));
    QStringList names;
    for (int i = 0; i < box.count(); ++i)
        names << box.itemText(i);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "told apart";
}

// The swatches are made when a box is first shown; every colour has its own then, a colour added
// later too.
TEST(ColorBox, EachColourShowsItsSwatchOnceTheBoxIsShown)
{
    ColorBox box;
    box.setStoredColor(0x123456);
    box.show();
    box.setStoredColor(0x654321);
    ASSERT_GE(box.count(), 22);
    for (int i = 0; i < box.count(); ++i) {
        const QImage swatch = box.itemIcon(i).pixmap(box.iconSize()).toImage();
        ASSERT_FALSE(swatch.isNull()) << i;
        EXPECT_EQ(QColor(swatch.pixel(swatch.width() / 2, swatch.height() / 2)),
            ColorFromStored(box.itemData(i).toInt()))
            << i;
    }
}
