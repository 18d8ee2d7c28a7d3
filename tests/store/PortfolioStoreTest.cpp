/*
 * Checks the portfolio store TProgetto and the registry TImpostazioni, each against files inside a
 * fresh TestRoot. Opening a portfolio upgrades a settings table lacking SaveAll and TipExp and
 * loads the language named in its settings row. A failed open leaves nothing open.
 * RecomputeCashBalances and each AppendCashMovement rebuild the cash balances as a running sum of
 * the amounts, in day order and then entry order; opening alone changes nothing. Further tests
 * cover values computed from operation and history rows, round trips of rows by id, and registry
 * file names that must never reach files outside the archive.
 */
#include "DMImpostazioni.h"
#include "DMProgetto.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QFile>

#include <limits>

#include <gtest/gtest.h>

namespace {

// a portfolio file as an older version wrote it: a settings table without SaveAll and TipExp
void makeOldPortfolio(const TestRoot &root, const QString &name)
{
    // The file lands in Archivio, where OpenPortfolio looks for name.
    const QString path = root.file(QStringLiteral("Archivio/") + name);
    {
        // A named connection used only by this helper.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-portfolio"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        // Impostazioni lacks SaveAll and TipExp. Two settings rows are inserted so the test can
        // see which one the store picks.
        for (const char *sql : {
                 "CREATE TABLE Portafoglio (id INTEGER PRIMARY KEY AUTOINCREMENT, id_Azione INTEGER, Nazione TEXT, "
                 "Acquistate INTEGER, Quantita INTEGER, DataAcquisto TEXT, ValutaAcquisto REAL, MaxPerd REAL, "
                 "MaxGua REAL, Stop REAL, id_Trans INTEGER, Massimo REAL, Minimo REAL, NomeAzione TEXT, ValutaAzione REAL)",
                 "CREATE TABLE Operazioni (id INTEGER PRIMARY KEY AUTOINCREMENT, DataAcquisto TEXT, ValutaAcquisto REAL, "
                 "DataVendita TEXT, ValutaVendita REAL, Quantita INTEGER, NomeAzione TEXT, NomeIndice TEXT, "
                 "NomeNAzione TEXT, Id_Azione INTEGER)",
                 "CREATE TABLE Impostazioni (id INTEGER PRIMARY KEY AUTOINCREMENT, MaxGua REAL, MaxPerd REAL, "
                 "TrailingStop REAL, Capitale REAL, AutoCheck INTEGER, TempoAutocheck INTEGER, DirMetastock TEXT, "
                 "AutoSaveMetastock INTEGER, ColAzioniUp INTEGER, ColAzioniDown INTEGER, TipoGrafico INTEGER, "
                 "InvioMail INTEGER, ServerSMTP TEXT, IndirizzoInvio TEXT, indirizzzoRicezione TEXT, Linguaggio TEXT, "
                 "ColSfondoAzioni INTEGER)",
                 "CREATE TABLE Contanti (id INTEGER PRIMARY KEY AUTOINCREMENT, Quantita REAL, Modifica REAL, Data TEXT)",
                 "CREATE TABLE Storico (id INTEGER PRIMARY KEY AUTOINCREMENT, Liquidi REAL, Investiti REAL, Data TEXT)",
                 "INSERT INTO Impostazioni (MaxGua, TempoAutocheck, Linguaggio) VALUES (7, 15, 'English')",
                 "INSERT INTO Impostazioni (MaxGua, TempoAutocheck, Linguaggio) VALUES (8, 20, 'English')",
             })
            RunSql(db, QString::fromLatin1(sql));
        // The block ends before removeDatabase so that no QSqlDatabase copy still refers to the
        // connection when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-portfolio"));
}

} // namespace

TEST(OpenPortfolio, OlderSettingsTableGainsSaveAllAndTipExpOnce)
{
    TestRoot root;
    makeOldPortfolio(root, QStringLiteral("4.por"));
    TProgetto progetto;
    // Opening twice shows the columns are added only once, and that a second open does not fail on
    // them.
    for (int open = 0; open < 2; ++open) {
        progetto.OpenPortfolio(QStringLiteral("4.por"));
        QSqlQuery q = RunSql(progetto.database(), QStringLiteral("SELECT SaveAll, TipExp, MaxGua FROM Impostazioni ORDER BY id"));
        int rows = 0;
        while (q.next()) {
            ++rows;
            // Existing rows get 0 in the new columns, not NULL.
            EXPECT_FALSE(q.value(0).isNull());
            EXPECT_EQ(q.value(0).toInt(), 0);
            EXPECT_EQ(q.value(1).toInt(), 0);
        }
        EXPECT_EQ(rows, 2);
        const auto settings = progetto.Impostazioni();
        ASSERT_TRUE(settings);
        // These are the values of the row with the lower id: MaxGua 7 and TempoAutocheck 15, not 8
        // and 20.
        EXPECT_EQ(settings->MaxGua, 7);
        EXPECT_EQ(settings->TempoAutocheck, 15);
    }
    // the portfolio's own language was loaded
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("English"));
}

TEST(OpenPortfolio, EmptySettingsTableLoadsTheDefaultLanguage)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    LoadLanguage(QStringLiteral("English"));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    // With no settings row at all, Impostazioni() gives nothing.
    EXPECT_FALSE(progetto.Impostazioni());
    // The English loaded just before is replaced by the default, even though no row names a
    // language.
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("Italiano"));
}

TEST(OpenPortfolio, FailureLeavesNoPortfolioOpen)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    // 3500 bytes of text, which is not an SQLite file.
    WriteFile(root.file(QStringLiteral("Archivio/3.por")), QByteArray("garbage").repeated(500));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    // The failed open of 3.por also closes 2.por, which was open before.
    EXPECT_THROW(progetto.OpenPortfolio(QStringLiteral("3.por")), StoreError);
    EXPECT_FALSE(progetto.isOpen());
    EXPECT_THROW(progetto.OpenPortfolio(QStringLiteral("99.por")), StoreError);
    // A missing portfolio is an error, and no empty file is created for it.
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("Archivio/99.por"))));
}

TEST(TProgetto, SettingsRowIsCreatedWithItsDefaultsAndSavedById)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    // The first call inserts the row with these defaults; the numbers are checked exactly as
    // stored.
    ImpostazioniRow row = progetto.EnsureSettingsRow();
    EXPECT_EQ(row.TempoAutocheck, 5);
    EXPECT_EQ(row.ColAzioniUp, 32768);
    EXPECT_EQ(row.ColAzioniDown, 255);
    EXPECT_EQ(row.ColSfondoAzioni, 16777215);
    EXPECT_EQ(row.Linguaggio, QStringLiteral("Italiano"));
    EXPECT_FALSE(row.AutoCheck);
    EXPECT_EQ(row.MaxGua, 0);
    // A second call returns the existing row instead of inserting another.
    EXPECT_EQ(progetto.EnsureSettingsRow().id, row.id) << "never a second row";

    row.AutoCheck = true;
    row.TempoAutocheck = 12;
    row.indirizzzoRicezione = QStringLiteral("me@example.org");
    // SaveSettings writes the row back under its id, and Impostazioni() then reads it.
    progetto.SaveSettings(row);
    const auto back = progetto.Impostazioni();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->AutoCheck);
    EXPECT_EQ(back->TempoAutocheck, 12);
    EXPECT_EQ(back->indirizzzoRicezione, QStringLiteral("me@example.org"));
}

TEST(TProgetto, RecomputeCashBalances)
{
    // storedBalance goes into Quantita as a deliberately wrong value; modifica is the amount that
    // counts.
    struct Movement { const char *day; double modifica; double storedBalance; };
    struct Case { std::vector<Movement> movements; std::vector<double> balances; };
    // Expected balances are listed in the order Contanti() returns them, by day. In the last case
    // +5 on 01-02 gives 5, then -300 gives -295 and +1000 gives 705, both on 01-05 in entry order.
    const Case cases[] = {
        {{}, {}},
        {{{"2024-01-02", 1000, 1000}}, {1000}},
        {{{"2024-01-02", 1000, 1000}, {"2024-01-05", -300, 12}, {"2024-01-09", 50, -7}}, {1000, 700, 750}},
        // stored out of date order: the order of the days counts
        {{{"2024-02-01", 50, 0}, {"2024-01-02", 1000, 1000}, {"2024-01-05", -300, 0}}, {1000, 700, 750}},
        // a wrong opening balance is put right as well: every balance is the sum of the amounts
        {{{"2024-01-02", 1000, 4000}, {"2024-01-05", -300, 3700}}, {1000, 700}},
        {{{"2024-01-02", 10, 99}}, {10}},
        // within a day, the order of entry
        {{{"2024-01-05", -300, 0}, {"2024-01-05", 1000, 0}, {"2024-01-02", 5, 0}}, {5, -295, 705}},
    };
    for (const Case &c : cases) {
        TestRoot root;
        root.addPortfolioFile(QStringLiteral("2.por"));
        TProgetto progetto;
        progetto.OpenPortfolio(QStringLiteral("2.por"));
        for (const Movement &m : c.movements)
            RunSql(progetto.database(), QStringLiteral("INSERT INTO Contanti (Quantita, Modifica, Data) VALUES (?, ?, ?)"),
                   {m.storedBalance, m.modifica, QString::fromLatin1(m.day)});
        // Every stored Quantita is replaced, so the wrong opening balances 4000 and 99 become 1000
        // and 10.
        progetto.RecomputeCashBalances();
        std::vector<double> balances;
        for (const CashMovement &m : progetto.Contanti())
            balances.push_back(m.Quantita);
        EXPECT_EQ(balances, c.balances);
    }
}

TEST(TProgetto, AppendCashMovementKeepsEveryBalanceTheRunningSum)
{
    struct Posting { QDate day; double amount; };
    struct Case { std::vector<Posting> postings; std::vector<double> balances; double latest; };
    // Case three sorted by day: -2500 gives -2500, +5000 gives 2500, +100 gives 2600 and -377.2
    // gives 2222.8.
    const Case cases[] = {
        {{{QDate(2024, 1, 2), 1000}, {QDate(2024, 1, 5), -300}, {QDate(2024, 1, 9), 50}}, {1000, 700, 750}, 750},
        // back-dated before every movement: it opens with its own amount
        {{{QDate(2024, 1, 2), 1000}, {QDate(2024, 1, 5), -300}, {QDate(2023, 12, 1), 10}},
         {10, 1010, 710}, 710},
        // back-dated between two movements, and a purchase before the first deposit
        {{{QDate(2026, 4, 1), 5000}, {QDate(2026, 5, 1), -377.2}, {QDate(2026, 3, 2), -2500},
          {QDate(2026, 4, 15), 100}},
         {-2500, 2500, 2600, 2222.8}, 2222.8},
        // the same day as an existing movement: after it
        {{{QDate(2024, 1, 2), 1000}, {QDate(2024, 1, 2), -1}}, {1000, 999}, 999},
    };
    for (const Case &c : cases) {
        TestRoot root;
        root.addPortfolioFile(QStringLiteral("2.por"));
        TProgetto progetto;
        progetto.OpenPortfolio(QStringLiteral("2.por"));
        // A new portfolio has no cash movement and reports a balance of 0.
        EXPECT_EQ(progetto.CashBalance(), 0);
        for (const Posting &p : c.postings)
            progetto.AppendCashMovement(p.amount, p.day);
        std::vector<double> balances;
        for (const CashMovement &m : progetto.Contanti())
            balances.push_back(m.Quantita);
        ASSERT_EQ(balances.size(), c.balances.size());
        for (std::size_t i = 0; i < balances.size(); ++i)
            EXPECT_NEAR(balances[i], c.balances[i], 1e-9) << i;
        // CashBalance is the balance of the latest movement by day, not of the last one posted.
        EXPECT_NEAR(progetto.CashBalance(), c.latest, 1e-9);
    }
}

TEST(TProgetto, FileWithWrongBalancesIsPutRightByTheNextPostingOnly)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    {
        // This store goes out of scope before the second one opens the same file.
        TProgetto progetto;
        progetto.OpenPortfolio(QStringLiteral("2.por"));
        // as an earlier version left a back-dated movement: its balance took the latest one
        RunSql(progetto.database(), QStringLiteral("INSERT INTO Contanti (Quantita, Modifica, Data) VALUES "
                                                   "(1000, 1000, '2024-01-02'), (1010, 10, '2023-12-01')"));
    }
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    // opening changes nothing
    EXPECT_EQ(progetto.Contanti().first().Quantita, 1010);
    // One posting recomputes the whole column: 10, then 10 + 1000 = 1010, then 1010 - 10 = 1000.
    progetto.AppendCashMovement(-10, QDate(2024, 2, 1));
    std::vector<double> balances;
    for (const CashMovement &m : progetto.Contanti())
        balances.push_back(m.Quantita);
    EXPECT_EQ(balances, (std::vector<double>{10, 1010, 1000}));
}

TEST(TProgetto, AmountsThatAreNotFiniteAreRefusedWithNothingWritten)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    // 1e308 is finite and is accepted as the opening balance.
    progetto.AppendCashMovement(1e308, QDate(2024, 1, 2));
    for (const double amount : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 1e308})
        EXPECT_THROW(progetto.AppendCashMovement(amount, QDate(2024, 1, 3)), StoreError) << amount;
    // Infinite and NaN amounts are refused. A second 1e308 is refused too, since the sum would no
    // longer be finite, and none of them left a row.
    ASSERT_EQ(progetto.Contanti().size(), 1);
    EXPECT_EQ(progetto.CashBalance(), 1e308);
}

TEST(ComputedValues, OperationsAndValueHistory)
{
    // InvAcquisto is quantity times purchase price, InvVendita is quantity times sale price, and
    // Guadagno is their difference: 10 × 2.5 = 25, 10 × 3 = 30, gain 5.
    struct Case { int quantita; double acquisto; double vendita; double invAcquisto; double invVendita; double guadagno; };
    const Case cases[] = {
        {10, 2.5, 3, 25, 30, 5},
        {-10, 2.5, 3, -25, -30, -5}, // a disposal
        {10, 2.5, 0, 25, 0, -25},    // still open
    };
    for (const Case &c : cases) {
        OperazioneRow op;
        op.Quantita = c.quantita;
        op.ValutaAcquisto = c.acquisto;
        op.ValutaVendita = c.vendita;
        EXPECT_DOUBLE_EQ(op.InvAcquisto(), c.invAcquisto);
        EXPECT_DOUBLE_EQ(op.InvVendita(), c.invVendita);
        EXPECT_DOUBLE_EQ(op.Guadagno(), c.guadagno);
    }

    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    RunSql(progetto.database(), QStringLiteral("INSERT INTO Storico (Liquidi, Investiti, Data) VALUES (100, 250.5, '2024-01-02')"));
    RunSql(progetto.database(), QStringLiteral("INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, Quantita) VALUES ('2024-01-02', 2.5, 10)"));
    // Totale adds Liquidi and Investiti: 100 + 250.5.
    EXPECT_DOUBLE_EQ(progetto.Storico().first().Totale(), 350.5);
    // The argument is an SQL condition on Operazioni; the inserted row has no sale date.
    const auto open = progetto.Operazioni(QStringLiteral("DataVendita IS NULL"));
    ASSERT_EQ(open.size(), 1);
    // With no sale price the gain is minus the whole purchase, 10 × 2.5.
    EXPECT_DOUBLE_EQ(open.first().Guadagno(), -25);
}

TEST(TProgetto, PortafoglioRowsRoundTripById)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("2.por"));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    PortafoglioRow row;
    row.id_Azione = 3;
    row.Nazione = QStringLiteral("Italia");
    row.MaxPerd = 5.5;
    // AppendPortafoglio returns the new row's id, which is the key for the later calls.
    const int id = progetto.AppendPortafoglio(row);
    auto back = progetto.PortafoglioById(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Nazione, QStringLiteral("Italia"));
    EXPECT_EQ(back->MaxPerd, 5.5);
    back->Acquistate = true;
    back->DataAcquisto = QDate(2024, 5, 6);
    // UpdatePortafoglio writes the row back by its id.
    progetto.UpdatePortafoglio(*back);
    EXPECT_EQ(progetto.PortafoglioById(id)->DataAcquisto, QDate(2024, 5, 6));
    progetto.DeletePortafoglio(id);
    EXPECT_TRUE(progetto.Portafoglio().isEmpty());
}

TEST(TImpostazioni, NewPortfolioKeepsTheTypedNameAndNamesTheFileAfterTheId)
{
    TestRoot root;
    TImpostazioni imp;
    // Leading and trailing spaces are kept in the stored name.
    const auto made = imp.NewPortfolio(QStringLiteral("  Pensione 2040 "));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Portafoglio, QStringLiteral("  Pensione 2040 "));
    // The file name is the row id in decimal, whatever name was typed.
    EXPECT_EQ(made->NomeFile, QString::number(made->id));
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("Archivio/%1.por").arg(made->id))));
    EXPECT_EQ(imp.count(), 1);

    // a file already holding the next name is never overwritten: the row goes away again
    const QString next = root.file(QStringLiteral("Archivio/%1.por").arg(made->id + 1));
    // The next NewPortfolio would take id + 1, and so this file name.
    WriteFile(next, "precious");
    // The refusal leaves the file untouched and removes the row it had inserted, so the count
    // stays 1.
    EXPECT_FALSE(imp.NewPortfolio(QStringLiteral("Second")));
    EXPECT_EQ(ReadFile(next), QByteArray("precious"));
    EXPECT_EQ(imp.count(), 1);

    imp.DeletePortfolio(made->id);
    EXPECT_EQ(imp.count(), 0);
    // Deleting a portfolio removes both its row and its file.
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("Archivio/%1.por").arg(made->id))));
}

TEST(TImpostazioni, DeleteNeverTurnsAStrangeFileNameIntoAPath)
{
    TestRoot root;
    WriteFile(root.file(QStringLiteral("Archivio/Archivio.keep")), "x");
    TImpostazioni imp;
    // A file name that climbs out of the archive folder, written straight into the registry.
    RunSql(imp.database(), QStringLiteral("INSERT INTO Imp (Portafoglio, NomeFile) VALUES ('Bad', '../Archivio/Archivio.tvr')"));
    const int id = imp.Imp().first().id;
    imp.DeletePortfolio(id);
    EXPECT_EQ(imp.count(), 0);
    // The row goes, but the file that name points at stays in place.
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("Archivio/Archivio.tvr"))));
}
