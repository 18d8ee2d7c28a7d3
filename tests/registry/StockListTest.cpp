#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DialogScript.h"
#include "FDettagliAzioni.h"
#include "FElencoAzioni.h"
#include "FakeMainWindow.h"
#include "ProgramData.h"
#include "RegistryCommands.h"
#include "SqlUtil.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

struct StockList
{
    TestRoot root;
    TArchivio archivio;
    TProgetto progetto;
    DialogScript script;

    StockList()
    {
        root.addPortfolioFile(QStringLiteral("1.por"));
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        LoadLanguage({});
    }

    int idOf(const QString &country, const QString &name)
    {
        archivio.BindCountry(country);
        for (const StockRow &s : archivio.Azione()) {
            if (s.NomeAzione == name)
                return s.id;
        }
        return 0;
    }

    StockRow stock(const QString &country, int id)
    {
        archivio.BindCountry(country);
        return archivio.stock(id).value_or(StockRow {});
    }

    // fills the detail dialog and presses OK
    void answerDetails(std::function<void(TDettagliAzioni &)> fill)
    {
        script.onModal = [fill](QDialog &d) {
            auto *details = qobject_cast<TDettagliAzioni *>(&d);
            if (!details)
                return int(QDialog::Rejected);
            fill(*details);
            details->accept();
            return details->result();
        };
    }
};

QString groupCaption(int text, const QString &value)
{
    return Str(text) + QStringLiteral(": ") + value;
}

// captions of the country and index groups above the list's current row
QStringList groupsOfCurrent(const TElencoAzioni &list)
{
    const QModelIndex at = list.dxDBGrid1()->currentIndex();
    return { at.parent().parent().data().toString(), at.parent().data().toString() };
}

QStringList childCaptions(const QStandardItemModel &model, const QModelIndex &parent = {})
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data().toString();
    return out;
}

} // namespace

TEST(StockList, ListsEveryStockGroupedByCountryThenIndex)
{
    StockList s;
    s.archivio.BindCountry(QStringLiteral("Spain"));
    const int ibex
        = s.archivio.AppendIndex({ 0, QStringLiteral("ibex 35"), QStringLiteral("^IBEX"), 0 });
    s.archivio.AppendStock(
        { 0, QStringLiteral("TELEFONICA"), QStringLiteral("TEF.MC"), 0, 1, {}, {} });
    s.archivio.AppendStock(
        { 0, QStringLiteral("BBVA"), QStringLiteral("BBVA.MC"), 0, ibex, {}, {} });
    s.archivio.AppendStock({ 0, QStringLiteral("ACS"), QStringLiteral("ACS.MC"), 0, ibex, {}, {} });
    s.archivio.AppendStock({ 0, QStringLiteral("ORPHAN"), QStringLiteral("ORP.MC"), 0, 0, {}, {} });

    TElencoAzioni list(s.archivio);
    const QStandardItemModel &model = *list.model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), Str(212));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), Str(213));

    QStringList countries;
    for (const char *c : { "England", "France", "Germany", "Italia", "Spain", "USA" })
        countries << groupCaption(240, QString::fromLatin1(c));
    EXPECT_EQ(childCaptions(model), countries) << "only countries with stocks, ascending";

    const QModelIndex spain = model.index(4, 0);
    EXPECT_EQ(childCaptions(model, spain),
        (QStringList { groupCaption(239, Str(244)), groupCaption(239, QStringLiteral("ibex 35")),
            groupCaption(239, QStringLiteral("SPAIN")) }))
        << "indices ascending without regard to case, stocks without one in a group of their own";
    const QModelIndex ibexGroup = model.index(1, 0, spain);
    EXPECT_EQ(childCaptions(model, ibexGroup),
        (QStringList { QStringLiteral("ACS"), QStringLiteral("BBVA") }));
    EXPECT_EQ(model.index(1, 1, ibexGroup).data().toString(), QStringLiteral("BBVA.MC"));

    int stocks = 0;
    for (int c = 0; c < model.rowCount(); ++c) {
        for (int i = 0; i < model.rowCount(model.index(c, 0)); ++i)
            stocks += model.rowCount(model.index(i, 0, model.index(c, 0)));
    }
    EXPECT_EQ(stocks, 250 + 4) << "the shipped registry and the Spanish stocks";

    ASSERT_TRUE(list.current());
    EXPECT_EQ(list.current()->Nazione, QStringLiteral("England"))
        << "the list stands on its first stock";
    EXPECT_TRUE(list.ANuova()->isEnabled());
}

TEST(StockList, NewStockIsStoredInCapitalsAndShownSelectedUnderItsCountryAndIndex)
{
    StockList s;
    TElencoAzioni list(s.archivio);
    ASSERT_TRUE(list.select(13, QStringLiteral("ITALIA")));

    QStringList preselected;
    s.answerDetails([&](TDettagliAzioni &d) {
        preselected << d.CBNazione()->currentText() << d.CBPadre()->currentText();
        QTest::keyClicks(d.ENome(), QStringLiteral("nuova spa"));
        QTest::keyClicks(d.ECodice(), QStringLiteral("nsp.mi"));
    });
    list.ANuovaExecute();
    EXPECT_EQ(preselected, (QStringList { QStringLiteral("Italia"), QStringLiteral("FTSE MIB") }));

    const int id = s.idOf(QStringLiteral("Italia"), QStringLiteral("NUOVA SPA"));
    ASSERT_GT(id, 0) << "typed letters become capitals";
    const StockRow added = s.stock(QStringLiteral("Italia"), id);
    EXPECT_EQ(added.NomeDown, QStringLiteral("NSP.MI"));
    EXPECT_EQ(added.TipoDown, 0);
    EXPECT_EQ(added.id_padre, 1);
    ASSERT_TRUE(list.current());
    EXPECT_EQ(list.current()->id, id);
    EXPECT_EQ(groupsOfCurrent(list),
        (QStringList { groupCaption(240, QStringLiteral("Italia")),
            groupCaption(239, QStringLiteral("FTSE MIB")) }));

    // another country offers its own indices, the first one chosen
    QStringList offered;
    s.answerDetails([&](TDettagliAzioni &d) {
        d.CBNazione()->setCurrentText(QStringLiteral("Germany"));
        for (int i = 0; i < d.CBPadre()->count(); ++i)
            offered << d.CBPadre()->itemText(i);
        d.ENome()->setText(QStringLiteral("NEU AG"));
        d.ECodice()->setText(QStringLiteral("NEU.DE"));
    });
    list.ANuovaExecute();
    EXPECT_EQ(offered, (QStringList { QStringLiteral("DAX"), QStringLiteral("GERMANY") }));
    const int german = s.idOf(QStringLiteral("Germany"), QStringLiteral("NEU AG"));
    ASSERT_GT(german, 0);
    EXPECT_EQ(s.stock(QStringLiteral("Germany"), german).id_padre, 1);
    EXPECT_EQ(groupsOfCurrent(list),
        (QStringList { groupCaption(240, QStringLiteral("Germany")),
            groupCaption(239, QStringLiteral("DAX")) }));
}

TEST(StockList, BlankNameOrCodeKeepsTheDialogOpenOnThatField)
{
    struct Case
    {
        const char *name;
        const char *code;
        bool nameAtFault;
    };
    const Case cases[] = { { "", "ENI.MI", true }, { "   ", "ENI.MI", true },
        { "ENI", "  ", false }, { "", "", true } };
    StockList s;
    for (const Case &c : cases) {
        TDettagliAzioni dialog(s.archivio, QStringLiteral("Italia"), QStringLiteral("FTSE MIB"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.setStock(QString::fromLatin1(c.name), QString::fromLatin1(c.code));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name << '|' << c.code;
        QLineEdit *wrong = c.nameAtFault ? dialog.ENome() : dialog.ECodice();
        QLineEdit *right = c.nameAtFault ? dialog.ECodice() : dialog.ENome();
        EXPECT_EQ(QApplication::focusWidget(), wrong) << c.name << '|' << c.code;
        EXPECT_FALSE(wrong->styleSheet().isEmpty());
        EXPECT_TRUE(right->styleSheet().isEmpty());
    }
    TDettagliAzioni dialog(s.archivio, QStringLiteral("Italia"), QStringLiteral("FTSE MIB"));
    dialog.setStock(QStringLiteral(" ENI "), QStringLiteral("ENI.MI"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.details().name, QStringLiteral("ENI"));
}

TEST(StockList, ChangeKeepsTheCountryAndTheColumnsItDoesNotShow)
{
    StockList s;
    s.archivio.BindCountry(QStringLiteral("Italia"));
    StockRow eni = *s.archivio.stock(14);
    eni.TipoDown = 3;
    eni.Variazione = -1.25;
    eni.UltimoStorico = QDate(2024, 5, 6);
    s.archivio.UpdateStock(eni);

    TElencoAzioni list(s.archivio);
    ASSERT_TRUE(list.select(14, QStringLiteral("Italia")));
    bool countryOffered = true;
    QString shownName;
    s.answerDetails([&](TDettagliAzioni &d) {
        countryOffered = d.CBNazione()->isEnabled();
        shownName = d.ENome()->text();
        d.CBPadre()->setCurrentText(QStringLiteral("ITALIA"));
        d.ENome()->setText(QStringLiteral("ENI SPA"));
        d.ECodice()->setText(QStringLiteral("ENI2.MI"));
    });
    list.AModificaExecute();
    EXPECT_FALSE(countryOffered);
    EXPECT_EQ(shownName, QStringLiteral("ENI"));

    const StockRow changed = s.stock(QStringLiteral("Italia"), 14);
    EXPECT_EQ(changed.NomeAzione, QStringLiteral("ENI SPA"));
    EXPECT_EQ(changed.NomeDown, QStringLiteral("ENI2.MI"));
    EXPECT_EQ(changed.id_padre, 2);
    EXPECT_EQ(changed.TipoDown, 3);
    EXPECT_EQ(changed.Variazione, -1.25);
    EXPECT_EQ(changed.UltimoStorico, QDate(2024, 5, 6));
    EXPECT_EQ(list.current()->id, 14);
    EXPECT_EQ(groupsOfCurrent(list).last(), groupCaption(239, QStringLiteral("ITALIA")));

    // an index name the country does not hold leaves the stock's index alone
    UpdateStockDetails(s.archivio, 14,
        { QStringLiteral("ITALIA"), QStringLiteral("NOWHERE"), QStringLiteral("ENI"),
            QStringLiteral("ENI.MI") });
    EXPECT_EQ(s.stock(QStringLiteral("Italia"), 14).id_padre, 2);
}

TEST(StockList, StockWithoutAnIndexIsNotMovedIntoTheFirstIndexUnasked)
{
    StockList s;
    s.archivio.BindCountry(QStringLiteral("Italia"));
    const int orphan = s.archivio.AppendStock(
        { 0, QStringLiteral("ORFANA"), QStringLiteral("ORF.MI"), 0, 0, {}, {} });

    TElencoAzioni list(s.archivio);
    ASSERT_TRUE(list.select(orphan, QStringLiteral("Italia")));
    QString shownIndex = QStringLiteral("unset");
    s.answerDetails([&](TDettagliAzioni &d) {
        shownIndex = d.CBPadre()->currentText();
        d.ECodice()->setText(QStringLiteral("ORF2.MI"));
    });
    list.AModificaExecute();
    EXPECT_EQ(shownIndex, QString());
    EXPECT_EQ(s.stock(QStringLiteral("Italia"), orphan).NomeDown, QStringLiteral("ORF2.MI"));
    EXPECT_EQ(s.stock(QStringLiteral("Italia"), orphan).id_padre, 0);
    EXPECT_EQ(groupsOfCurrent(list).last(), groupCaption(239, Str(244)));

    // a new stock from that row starts without an index too, and may be given one
    for (const QString &index : { QString(), QStringLiteral("FTSE MIB") }) {
        const QString name = QStringLiteral("NUOVA ") + QString::number(index.size());
        ASSERT_TRUE(list.select(orphan, QStringLiteral("Italia")));
        s.answerDetails([&](TDettagliAzioni &d) {
            if (!index.isEmpty())
                d.CBPadre()->setCurrentText(index);
            d.ENome()->setText(name);
            d.ECodice()->setText(QStringLiteral("NUO.MI"));
        });
        list.ANuovaExecute();
        const int id = s.idOf(QStringLiteral("Italia"), name);
        ASSERT_GT(id, 0);
        EXPECT_EQ(s.stock(QStringLiteral("Italia"), id).id_padre, index.isEmpty() ? 0 : 1);
    }
}

TEST(StockList, DeleteAsksFirstAndRemovesOnlyTheRegistryRow)
{
    StockList s;
    PortafoglioRow following;
    following.Nazione = QStringLiteral("Italia");
    following.id_Azione = 14;
    s.progetto.AppendPortafoglio(following);
    const QString quotes = QuoteFilePath(QStringLiteral("Italia"), 14);
    WriteFile(quotes, "quotes");

    TElencoAzioni list(s.archivio);
    ASSERT_TRUE(list.select(14, QStringLiteral("Italia")));
    s.script.answer = QMessageBox::No;
    list.ACancellaExecute();
    EXPECT_EQ(s.script.messages, QStringList { Str(220) });
    EXPECT_EQ(s.stock(QStringLiteral("Italia"), 14).id, 14) << "answering no deletes nothing";

    s.script.answer = QMessageBox::Yes;
    list.ACancellaExecute();
    EXPECT_EQ(s.stock(QStringLiteral("Italia"), 14).id, 0);
    EXPECT_TRUE(QFile::exists(quotes));
    EXPECT_EQ(s.progetto.Portafoglio().size(), 1);
    EXPECT_EQ(list.current()->id, 15) << "the list moves to the row that followed";
    EXPECT_FALSE(FindElencoRow(*list.model(), 14, QStringLiteral("Italia")).isValid());

    // the last row of its table leaves the list on the new last row
    s.archivio.BindCountry(QStringLiteral("Italia"));
    const QList<StockRow> rows = s.archivio.Azione();
    ASSERT_TRUE(list.select(rows.last().id, QStringLiteral("Italia")));
    list.ACancellaExecute();
    EXPECT_EQ(list.current()->id, rows.at(rows.size() - 2).id);
    EXPECT_EQ(list.current()->Nazione, QStringLiteral("Italia"));
}

TEST(StockList, EmptyRegistryOffersNoRowToWorkOn)
{
    StockList s;
    for (const QString &c : CountryList())
        RunSql(s.archivio.database(), QStringLiteral("DELETE FROM %1").arg(c));
    TElencoAzioni list(s.archivio);
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_FALSE(list.current());
    EXPECT_FALSE(list.ANuova()->isEnabled());
    list.ANuovaExecute();
    list.AModificaExecute();
    EXPECT_TRUE(s.script.modalTitles.isEmpty());
}

TEST(StockList, StorageErrorWhileAddingIsSwallowedAndTheListRequeried)
{
    StockList s;
    RunSql(s.archivio.database(),
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Italia "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TElencoAzioni list(s.archivio);
    ASSERT_TRUE(list.select(13, QStringLiteral("Italia")));
    s.answerDetails([&](TDettagliAzioni &d) {
        d.ENome()->setText(QStringLiteral("NUOVA"));
        d.ECodice()->setText(QStringLiteral("NUO.MI"));
    });
    list.ANuovaExecute();
    EXPECT_TRUE(s.script.messages.isEmpty());
    EXPECT_EQ(s.idOf(QStringLiteral("Italia"), QStringLiteral("NUOVA")), 0);
    EXPECT_EQ(list.model()->rowCount(), 5);
    EXPECT_TRUE(list.current()) << "the list stands on a stock again";
}

TEST(StockList, CommandSuspendsTheTimerAndRebuildsTheTreeAfterwards)
{
    StockList s;
    FakeMainWindow main;
    QList<bool> timerWhileOpen;
    s.script.onModal = [&](QDialog &d) {
        timerWhileOpen << main.timer;
        EXPECT_TRUE(qobject_cast<TElencoAzioni *>(&d));
        return int(QDialog::Accepted);
    };
    AMostraElencoAzioniExecute(nullptr, main, s.archivio, s.progetto);
    EXPECT_EQ(timerWhileOpen, QList<bool> { false });
    EXPECT_TRUE(main.timer);
    EXPECT_EQ(main.treeRebuilds, 1);
}
