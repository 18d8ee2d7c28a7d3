/*
 * Tests the stock picker end to end: BuildPickerTree turns chosen countries and the portfolio into
 * a checkable tree, TScegliAzioni keeps parent and child ticks in step, and
 * ApriElencoCompletoExecute runs the country chooser and then the picker before it rewrites the
 * portfolio. The Picker fixture opens a portfolio whose settings hold the default thresholds 7, 11
 * and 3, and it fills the Spain registry with several edge cases. DialogScript::onModal answers
 * each modal dialog in turn: the chooser first, then the picker. The free helpers address tree
 * nodes by slash-separated text paths, such as "Italia/FTSE MIB/ENEL", so the assertions can
 * compare whole trees as string lists.
 */
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DialogScript.h"
#include "FScegliAzioni.h"
#include "FSceltaNazioni.h"
#include "FakeMainWindow.h"
#include "FileHold.h"
#include "PickerTree.h"
#include "ProgramData.h"
#include "RegistryCommands.h"
#include "SqlUtil.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A portfolio file and a registry where Spain has two indices, stocks without an index and a
// stock whose index was deleted.
struct Picker
{
    TestRoot root;
    TArchivio archivio;
    TProgetto progetto;
    FakeMainWindow main;
    DialogScript script;
    // One entry is added each time a modal dialog opens, holding main.timer at that moment, so
    // tests can check whether the timer was off while each window was shown.
    QList<bool> timerWhileOpen;

    Picker()
    {
        root.addPortfolioFile(QStringLiteral("1.por"));
        // The portfolio must be open before EnsureSettingsRow and AppendPortafoglio can work on
        // it.
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        LoadLanguage({});
        ImpostazioniRow settings = progetto.EnsureSettingsRow();
        // These settings act as the defaults: rows added by the picker take 7, 11 and 3, and rows
        // that still match them are removed without a question.
        settings.MaxPerd = 7;
        settings.MaxGua = 11;
        settings.TrailingStop = 3;
        progetto.SaveSettings(settings);

        // Appends go to the tables of the bound country, so Spain is bound before any row is
        // added.
        archivio.BindCountry(QStringLiteral("Spain"));
        // The returned id becomes the parent of BBVA and ACS, which puts both stocks under "IBEX
        // 35".
        const int ibex
            = archivio.AppendIndex({ 0, QStringLiteral("IBEX 35"), QStringLiteral("^IBEX"), 0 });
        archivio.AppendStock(
            { 0, QStringLiteral("BBVA"), QStringLiteral("BBVA.MC"), 0, ibex, {}, {} });
        archivio.AppendStock(
            { 0, QStringLiteral("ACS"), QStringLiteral("ACS.MC"), 0, ibex, {}, {} });
        // Parent 1 is an index row other than ibex, so the first test expects TELEFONICA under the
        // "SPAIN" node.
        archivio.AppendStock(
            { 0, QStringLiteral("TELEFONICA"), QStringLiteral("TEF.MC"), 0, 1, {}, {} });
        // Parent 0 and parent 999 both lack a row in SpainPadre, as the DELETE in the tick test
        // shows, so ORPHAN and LOST go under the Str(244) bucket.
        archivio.AppendStock(
            { 0, QStringLiteral("ORPHAN"), QStringLiteral("ORP.MC"), 0, 0, {}, {} });
        archivio.AppendStock(
            { 0, QStringLiteral("LOST"), QStringLiteral("LOST.MC"), 0, 999, {}, {} });
    }

    int spainId(const QString &name)
    {
        // Spain is bound again because another call may have left a different country bound. The
        // loop returns 0 when no stock has that name.
        archivio.BindCountry(QStringLiteral("Spain"));
        for (const StockRow &s : archivio.Azione()) {
            if (s.NomeAzione == name)
                return s.id;
        }
        return 0;
    }

    // Returns the new portfolio row id. Thresholds 1 and 2 differ from the settings values 7 and
    // 11, so a followed row counts as having thresholds of its own until setThresholds resets
    // them.
    int follow(const QString &country, int id, bool held = false)
    {
        PortafoglioRow row;
        row.Nazione = country;
        row.id_Azione = id;
        row.Acquistate = held;
        // A held row gets quantity 100 at price 4.5. An unheld row gets 0 for both.
        row.Quantita = held ? 100 : 0;
        row.ValutaAcquisto = held ? 4.5 : 0;
        row.MaxPerd = 1;
        row.MaxGua = 2;
        row.Stop = 3;
        return progetto.AppendPortafoglio(row);
    }

    // a held position with its open operation, as a purchase leaves it
    int hold(const QString &country, int id)
    {
        OperazioneRow op;
        op.DataAcquisto = QDate(2024, 1, 2);
        op.ValutaAcquisto = 4.5;
        op.Quantita = 100;
        op.NomeNAzione = country;
        op.Id_Azione = id;
        // The portfolio row has to exist before CommitPurchase can attach the operation to it.
        // EXPECT_TRUE lets the test go on even if the purchase fails.
        const int portafoglio = follow(country, id);
        EXPECT_TRUE(progetto.CommitPurchase(portafoglio, op, 1, 2, 3));
        return portafoglio;
    }

    void setThresholds(int id, double maxPerd, double maxGua, double stop)
    {
        // Dereferences without a check, so the id must belong to an existing row.
        PortafoglioRow row = *progetto.PortafoglioById(id);
        row.MaxPerd = maxPerd;
        row.MaxGua = maxGua;
        row.Stop = stop;
        progetto.UpdatePortafoglio(row);
    }

    // answers the country chooser with the given countries and hands the picker to onPicker
    void answer(const QStringList &countries, std::function<int(TScegliAzioni &)> onPicker)
    {
        // Every modal dialog passes through this handler. The chooser gets its countries ticked
        // and is accepted, the picker is handed to onPicker, and any other dialog is rejected.
        script.onModal = [this, countries, onPicker](QDialog &d) {
            timerWhileOpen << main.timer;
            if (auto *chooser = qobject_cast<TSceltaNazioni *>(&d)) {
                for (const QString &c : countries)
                    chooser->setChecked(c, true);
                return int(QDialog::Accepted);
            }
            if (auto *picker = qobject_cast<TScegliAzioni *>(&d))
                return onPicker(*picker);
            return int(QDialog::Rejected);
        };
    }

    // Runs the whole command with no parent widget, using the fixture's main window, registry and
    // portfolio.
    void run() { ApriElencoCompletoExecute(nullptr, main, archivio, progetto); }
};

// Walks down from the invisible root one path part at a time and takes the first child whose text
// matches. It returns nullptr as soon as a part is not found, so "Spain/NOPE/ACS" stops at the
// second level.
QStandardItem *node(const QStandardItemModel &model, const QString &path)
{
    QStandardItem *at = model.invisibleRootItem();
    for (const QString &part : path.split(QLatin1Char('/'))) {
        QStandardItem *next = nullptr;
        for (int r = 0; r < at->rowCount() && !next; ++r) {
            if (at->child(r)->text() == part)
                next = at->child(r);
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// Depth-first and pre-order, in row order, so a parent always comes before its children. The
// search still recurses below unticked nodes, so a ticked child of an unticked parent would still
// be listed.
void paths(const QStandardItem *item, const QString &prefix, bool tickedOnly, QStringList &out)
{
    for (int r = 0; r < item->rowCount(); ++r) {
        const QStandardItem *child = item->child(r);
        const QString path
            = prefix.isEmpty() ? child->text() : prefix + QLatin1Char('/') + child->text();
        if (!tickedOnly || child->checkState() == Qt::Checked)
            out << path;
        paths(child, path, tickedOnly, out);
    }
}

QStringList allPaths(const QStandardItemModel &model, bool tickedOnly = false)
{
    QStringList out;
    paths(model.invisibleRootItem(), {}, tickedOnly, out);
    return out;
}

// Uses Nazione exactly as stored, so a row saved as " italia " gives the key " italia #14", spaces
// included.
QStringList portfolioKeys(const TProgetto &progetto)
{
    QStringList keys;
    for (const PortafoglioRow &row : progetto.Portafoglio())
        keys << row.Nazione + QLatin1Char('#') + QString::number(row.id_Azione);
    return keys;
}

// ticks or unticks a node the way a click on its box does
void click(const QStandardItemModel &model, const QString &path, bool ticked)
{
    // In a void function ASSERT_TRUE returns early, so a missing path fails the test without
    // dereferencing null.
    QStandardItem *item = node(model, path);
    ASSERT_TRUE(item) << path.toStdString();
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TEST(StockPicker, TreeHoldsTheChosenCountriesWithTheFollowedStocksTicked)
{
    Picker p;
    // The uppercase name still ticks ENEL under the "Italia" node, so countries are matched
    // without regard to case.
    p.follow(QStringLiteral("ITALIA"), 13); // the country as the stock tree writes it
    // The padded name still matches Spain, so surrounding spaces are ignored when the match is
    // made.
    p.follow(QStringLiteral(" spain "), p.spainId(QStringLiteral("ORPHAN"))); // stored with spaces
    p.follow(QStringLiteral("USA"), 5); // USA is not browsed

    QStandardItemModel model;
    NullProgress quiet;
    const QStringList countries
        = { QStringLiteral("Italia"), QStringLiteral("Austria"), QStringLiteral("Spain") };
    // Austria is chosen even though it has no stocks, so the test can check that it gets no node.
    BuildPickerTree(model, countries, p.archivio, p.progetto.Portafoglio(), quiet);

    const QString noIndex = Str(244);
    // The bucket label must be non-empty, otherwise the bucket paths below would collapse into
    // "Spain/".
    ASSERT_FALSE(noIndex.isEmpty());
    // a country without stocks gets no node; indices by name, the stocks without one last
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.item(0)->text(), QStringLiteral("Italia"));
    const QStringList spain = allPaths(model).filter(QRegularExpression(QStringLiteral("^Spain")));
    // Expects indices sorted by name, stocks sorted by name inside each index (ACS before BBVA),
    // and the bucket of stocks without an index last.
    EXPECT_EQ(spain,
        (QStringList { QStringLiteral("Spain"), QStringLiteral("Spain/IBEX 35"),
            QStringLiteral("Spain/IBEX 35/ACS"), QStringLiteral("Spain/IBEX 35/BBVA"),
            QStringLiteral("Spain/SPAIN"), QStringLiteral("Spain/SPAIN/TELEFONICA"),
            QStringLiteral("Spain/") + noIndex,
            QStringLiteral("Spain/") + noIndex + QStringLiteral("/LOST"),
            QStringLiteral("Spain/") + noIndex + QStringLiteral("/ORPHAN") }));
    // A followed stock ticks its index and its country too. USA is followed but not chosen, so it
    // appears nowhere.
    EXPECT_EQ(allPaths(model, true),
        (QStringList { QStringLiteral("Italia"), QStringLiteral("Italia/FTSE MIB"),
            QStringLiteral("Italia/FTSE MIB/ENEL"), QStringLiteral("Spain"),
            QStringLiteral("Spain/") + noIndex,
            QStringLiteral("Spain/") + noIndex + QStringLiteral("/ORPHAN") }));
    // Only stock nodes carry an id in StockIdRole. Country nodes leave the role empty.
    EXPECT_EQ(node(model, QStringLiteral("Italia/FTSE MIB/ENEL"))->data(StockIdRole).toInt(), 13);
    EXPECT_TRUE(node(model, QStringLiteral("Italia"))->data(StockIdRole).isNull());

    // stocks without an index still carry their country
    EXPECT_EQ(CollectSelection(model),
        (QList<TSelez> { { QStringLiteral("Italia"), 13 },
            { QStringLiteral("Spain"), p.spainId(QStringLiteral("ORPHAN")) } }));
}

TEST(StockPicker, TicksKeepParentsAndChildrenConsistent)
{
    struct Click
    {
        const char *path;
        bool ticked;
    };
    struct Case
    {
        const char *what;
        std::vector<Click> clicks;
        QStringList ticked;
    };
    const Case cases[] = {
        { "a country ticks everything below it", { { "Spain", true } },
            { "Spain", "Spain/IBEX 35", "Spain/IBEX 35/ACS", "Spain/IBEX 35/BBVA", "Spain/SPAIN",
                "Spain/SPAIN/TELEFONICA" } },
        { "an index ticks its stocks and its country, not its sibling",
            { { "Spain/IBEX 35", true } },
            { "Spain", "Spain/IBEX 35", "Spain/IBEX 35/ACS", "Spain/IBEX 35/BBVA" } },
        { "a stock ticks its index and country only", { { "Spain/SPAIN/TELEFONICA", true } },
            { "Spain", "Spain/SPAIN", "Spain/SPAIN/TELEFONICA" } },
        { "an index stays ticked while one of its stocks is",
            { { "Spain/IBEX 35", true }, { "Spain/IBEX 35/ACS", false } },
            { "Spain", "Spain/IBEX 35", "Spain/IBEX 35/BBVA" } },
        { "unticking the last stock unticks index and country",
            { { "Spain/IBEX 35/ACS", true }, { "Spain/IBEX 35/ACS", false } }, {} },
        { "the country stays ticked while another index is",
            { { "Spain", true }, { "Spain/IBEX 35", false } },
            { "Spain", "Spain/SPAIN", "Spain/SPAIN/TELEFONICA" } },
        { "unticking a country unticks everything below it",
            { { "Spain/IBEX 35/BBVA", true }, { "Spain/SPAIN/TELEFONICA", true },
                { "Spain", false } },
            {} },
    };
    Picker p;
    // the stocks without an index stay out of the way of these cases
    RunSql(p.archivio.database(),
        QStringLiteral("DELETE FROM Spain WHERE id_padre NOT IN (SELECT id FROM SpainPadre)"));
    for (const Case &c : cases) {
        NullProgress quiet;
        // Each case builds a fresh picker with an empty portfolio, so it starts with nothing
        // ticked and no ticks carry over between cases.
        TScegliAzioni picker({ QStringLiteral("Spain") }, p.archivio, {}, quiet);
        for (const Click &k : c.clicks)
            click(*picker.model(), QString::fromLatin1(k.path), k.ticked);
        // Compares the ticked paths after the clicks. An empty list means everything ended
        // unticked.
        EXPECT_EQ(allPaths(*picker.model(), true), c.ticked) << c.what;
    }
}

TEST(StockPicker, OkMakesThePortfolioFollowTheTickedStocksOfTheChosenCountries)
{
    Picker p;
    const int unticked = p.follow(QStringLiteral("Italia"), 13);
    // The padded name refers to the same country as Italia. ENI stays ticked and keeps its own
    // thresholds 1, 2 and 3, so it is kept with no question asked.
    const int kept = p.follow(QStringLiteral(" italia "), 14); // the same country
    const int otherCountry = p.follow(QStringLiteral("USA"), 5);
    // these carry only the default thresholds, so they go without a question
    p.setThresholds(unticked, 7, 11, 3);
    p.setThresholds(otherCountry, 7, 11, 3);
    const PortafoglioRow keptBefore = *p.progetto.PortafoglioById(kept);

    p.answer({ QStringLiteral("Italia") }, [](TScegliAzioni &picker) {
        click(*picker.model(), QStringLiteral("Italia/FTSE MIB/ENEL"), false);
        click(*picker.model(), QStringLiteral("Italia/FTSE MIB/FERRARI"), true);
        return int(QDialog::Accepted);
    });
    // The timer starts on, so the test can see it switched off during both dialogs and switched
    // back on afterwards.
    p.main.timer = true;
    p.run();

    // ENEL was unticked and USA was not chosen, so both are dropped. FERRARI was newly ticked and
    // is added as "Italia#15".
    EXPECT_EQ(portfolioKeys(p.progetto),
        (QStringList { QStringLiteral(" italia #14"), QStringLiteral("Italia#15") }))
        << "the unticked stock and the stocks of the other countries are gone";
    EXPECT_TRUE(p.script.messages.isEmpty());

    const PortafoglioRow keptAfter = *p.progetto.PortafoglioById(kept);
    EXPECT_EQ(keptAfter.MaxPerd, keptBefore.MaxPerd);
    EXPECT_EQ(keptAfter.MaxGua, keptBefore.MaxGua);
    EXPECT_EQ(keptAfter.Stop, keptBefore.Stop);

    // New rows go last. They are followed but not held, and they carry the settings thresholds.
    const PortafoglioRow added = p.progetto.Portafoglio().last();
    EXPECT_FALSE(added.Acquistate);
    EXPECT_EQ(added.Quantita, 0);
    EXPECT_EQ(added.MaxPerd, 7);
    EXPECT_EQ(added.MaxGua, 11);
    EXPECT_EQ(added.Stop, 3);

    EXPECT_EQ(p.timerWhileOpen, (QList<bool> { false, false }));
    EXPECT_TRUE(p.main.timer) << "the timer gets its state back";
    EXPECT_EQ(p.main.treeRebuilds, 1);
    EXPECT_EQ(p.main.progressLog,
        (QStringList { QStringLiteral(""), QStringLiteral("show"), QStringLiteral("Italia") }));
}

TEST(StockPicker, HeldStocksStayWhateverIsUntickedOrLeftUnchosen)
{
    Picker p;
    // APPLE held in a country left out, ENEL held in the chosen one, and a row that lost its
    // held flag while its operation is still open
    const int apple = p.hold(QStringLiteral("USA"), 5);
    const int enel = p.hold(QStringLiteral("Italia"), 13);
    const int eni = p.hold(QStringLiteral("Italia"), 14);
    // Clearing Acquistate while the operation stays open checks that the open operation alone
    // keeps the row.
    PortafoglioRow flagLost = *p.progetto.PortafoglioById(eni);
    flagLost.Acquistate = false;
    p.progetto.UpdatePortafoglio(flagLost);
    const int followedOnly = p.follow(QStringLiteral("USA"), 6);
    // A followed-only USA row with default thresholds, so it is removed quietly because USA is not
    // chosen.
    p.setThresholds(followedOnly, 7, 11, 3);

    bool enelLocked = false;
    QStringList tickedAfterClicks;
    p.answer({ QStringLiteral("Italia") }, [&](TScegliAzioni &picker) {
        const QStandardItem *enelNode = node(*picker.model(), QStringLiteral("Italia/FTSE MIB/ENEL"));
        // The node is locked when it shows ticked and has no user-checkable flag.
        enelLocked = enelNode->checkState() == Qt::Checked
            && !(enelNode->flags() & Qt::ItemIsUserCheckable);
        // the country, the held stock itself, then GENERALI
        click(*picker.model(), QStringLiteral("Italia"), false);
        click(*picker.model(), QStringLiteral("Italia/FTSE MIB/ENEL"), false);
        click(*picker.model(), QStringLiteral("Italia/FTSE MIB/GENERALI"), true);
        tickedAfterClicks = allPaths(*picker.model(), true);
        return int(QDialog::Accepted);
    });
    p.run();

    EXPECT_TRUE(enelLocked) << "a held stock shows ticked and cannot be unticked";
    EXPECT_EQ(tickedAfterClicks,
        (QStringList { QStringLiteral("Italia"), QStringLiteral("Italia/FTSE MIB"),
            QStringLiteral("Italia/FTSE MIB/ENEL"), QStringLiteral("Italia/FTSE MIB/GENERALI") }));
    EXPECT_TRUE(p.script.messages.isEmpty()) << "nothing with thresholds of its own goes";

    const auto held = [&](int id) {
        const auto row = p.progetto.PortafoglioById(id);
        // A row counts as still held when it exists, keeps quantity 100 and has a transaction id.
        return row && row->Quantita == 100 && row->id_Trans > 0;
    };
    EXPECT_TRUE(held(apple)) << "held in a country that was not chosen";
    EXPECT_TRUE(held(enel));
    EXPECT_TRUE(held(eni)) << "its operation is still open";
    EXPECT_FALSE(p.progetto.PortafoglioById(followedOnly));
    // every open operation still has its holding
    for (const OperazioneRow &op : p.progetto.Operazioni()) {
        const QList<PortafoglioRow> rows = p.progetto.Portafoglio();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
            [&](const PortafoglioRow &r) { return r.id_Trans == op.id; }))
            << op.NomeAzione.toStdString();
    }
    EXPECT_EQ(p.main.treeRebuilds, 1);
}

TEST(StockPicker, RemovingStocksWithThresholdsOfTheirOwnAsksFirst)
{
    // Each case moves one field of a row away from the defaults. Any one of them is enough to make
    // the row count as having thresholds of its own.
    struct Case
    {
        const char *what;
        std::function<void(PortafoglioRow &)> set;
    };
    const Case cases[] = {
        { "maximum loss", [](PortafoglioRow &r) { r.MaxPerd = 20; } },
        { "maximum gain", [](PortafoglioRow &r) { r.MaxGua = 30; } },
        { "trailing stop", [](PortafoglioRow &r) { r.Stop = 5; } },
        { "upper price level", [](PortafoglioRow &r) { r.Massimo = 12.5; } },
        { "lower price level", [](PortafoglioRow &r) { r.Minimo = 4.25; } },
    };
    for (const Case &c : cases) {
        for (const auto answer : { QMessageBox::Yes, QMessageBox::No }) {
            // A new fixture for each case and answer, so rows and ids do not leak between runs.
            Picker p;
            const int own = p.follow(QStringLiteral("USA"), 5);
            p.setThresholds(own, 7, 11, 3);
            PortafoglioRow row = *p.progetto.PortafoglioById(own);
            c.set(row);
            p.progetto.UpdatePortafoglio(row);
            const int plain = p.follow(QStringLiteral("USA"), 6);
            p.setThresholds(plain, 7, 11, 3);

            QList<std::tuple<QString, QString, QMessageBox::StandardButtons,
                QMessageBox::StandardButton>>
                boxes;
            // Captures title, text, buttons and default button of every message box and answers
            // with the current button.
            dialogHooks().runMessage = [&](QMessageBox &box) {
                boxes.append({ box.windowTitle(), box.text(), box.standardButtons(),
                    box.standardButton(box.defaultButton()) });
                return answer;
            };
            p.answer({ QStringLiteral("Italia") }, [](TScegliAzioni &picker) {
                click(*picker.model(), QStringLiteral("Italia/FTSE MIB/GENERALI"), true);
                return int(QDialog::Accepted);
            });
            p.run();

            ASSERT_EQ(boxes.size(), 1) << c.what;
            // Expects one question with Yes and No, defaulting to No.
            EXPECT_EQ(boxes[0],
                std::make_tuple(QStringLiteral("Tavrel"), Str(267),
                    QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
                    QMessageBox::No))
                << c.what;
            // Yes removes the row with its own thresholds, and No keeps it.
            EXPECT_EQ(p.progetto.PortafoglioById(own).has_value(), answer == QMessageBox::No)
                << c.what << ": No keeps the stock with its thresholds";
            EXPECT_FALSE(p.progetto.PortafoglioById(plain)) << c.what;
            EXPECT_EQ(portfolioKeys(p.progetto).filter(QStringLiteral("Italia#")),
                QStringList { QStringLiteral("Italia#17") })
                << c.what << ": the rest of the choice applies either way";
        }
    }
}

TEST(StockPicker, CancelInEitherWindowChangesNothing)
{
    for (const bool atChooser : { true, false }) {
        Picker p;
        // This held row would be dropped if the unticked country were applied, so an unchanged
        // list proves the cancel took effect.
        p.follow(QStringLiteral("Italia"), 13, true);
        p.follow(QStringLiteral("USA"), 5);
        p.main.timer = false;
        p.answer({ QStringLiteral("Italia") }, [](TScegliAzioni &picker) {
            click(*picker.model(), QStringLiteral("Italia"), false);
            return int(QDialog::Rejected);
        });
        // Replacing the handler rejects the chooser itself, so the picker never opens.
        if (atChooser)
            p.script.onModal = [](QDialog &) { return int(QDialog::Rejected); };
        p.run();
        EXPECT_EQ(portfolioKeys(p.progetto),
            (QStringList { QStringLiteral("Italia#13"), QStringLiteral("USA#5") }))
            << atChooser;
        EXPECT_EQ(p.main.treeRebuilds, 0);
        // The timer started off and is still off, so the command restores the state it found
        // rather than forcing the timer on.
        EXPECT_FALSE(p.main.timer);
        EXPECT_TRUE(p.script.messages.isEmpty());
    }
}

TEST(StockPicker, DoubleClickShowsTheIdOfAStockOnly)
{
    Picker p;
    DialogScript &script = p.script;
    NullProgress quiet;
    TScegliAzioni picker({ QStringLiteral("Italia") }, p.archivio, {}, quiet);
    // Only the stock node produces a message, and that message is its id, 14. The index and
    // country nodes produce none.
    picker.ETVAzioniDblClick(node(*picker.model(), QStringLiteral("Italia/FTSE MIB/ENI"))->index());
    picker.ETVAzioniDblClick(node(*picker.model(), QStringLiteral("Italia/FTSE MIB"))->index());
    picker.ETVAzioniDblClick(node(*picker.model(), QStringLiteral("Italia"))->index());
    EXPECT_EQ(script.messages, QStringList { QStringLiteral("14") });
}

TEST(StockPicker, UnreadableCountryIsReportedAndChangesNothing)
{
    Picker p;
    p.follow(QStringLiteral("Italia"), 13);
    // Without SpainPadre the Spain tree cannot be read, even though Italia can.
    RunSql(p.archivio.database(), QStringLiteral("DROP TABLE SpainPadre"));
    p.answer({ QStringLiteral("Italia"), QStringLiteral("Spain") },
        [](TScegliAzioni &) { return int(QDialog::Accepted); });
    p.run();
    EXPECT_EQ(p.script.messages.size(), 1);
    // One unreadable country is enough to abort everything: the portfolio stays as it was, the
    // tree is not rebuilt, and the timer ends up on.
    EXPECT_EQ(portfolioKeys(p.progetto), QStringList { QStringLiteral("Italia#13") });
    EXPECT_EQ(p.main.treeRebuilds, 0);
    EXPECT_TRUE(p.main.timer);
}

TEST(StockPicker, ARegistryInUseEndsTheTreeAtTheFirstCountryWithOneMessage)
{
    Picker p;
    p.follow(QStringLiteral("Italia"), 13);
    p.answer({ QStringLiteral("Italia"), QStringLiteral("Spain"), QStringLiteral("USA") },
        [](TScegliAzioni &) { return int(QDialog::Accepted); });
    // Holding the registry file makes reads of the database run into a lock. LockEncounters counts
    // how often they do.
    FileHold other(ArchivioPath());
    LockEncounters encounters(p.archivio.database());
    p.run();
    EXPECT_EQ(encounters.count(), 1);
    EXPECT_EQ(p.script.messages, QStringList { ArchivioPath() + QStringLiteral(": ") + Str(20) });
    // Progress reaches Italia and then stops, so Spain and USA are never read and only one lock
    // message is shown.
    EXPECT_EQ(p.main.progressLog,
        (QStringList { QStringLiteral(""), QStringLiteral("show"), QStringLiteral("Italia") }));
    EXPECT_EQ(portfolioKeys(p.progetto), QStringList { QStringLiteral("Italia#13") });
    EXPECT_EQ(p.main.treeRebuilds, 0);
}
