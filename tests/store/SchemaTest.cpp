#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        names << q.value(1).toString();
    return names;
}

QStringList tablesOf(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery q = RunSql(db, QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList split(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '));
}

struct Expected
{
    const char *file;
    const char *table;
    const char *columns;
};

} // namespace

TEST(ShippedFiles, HoldExactlyTheTablesAndColumnsOfTheDesign)
{
    const QString stock = QStringLiteral("id NomeAzione NomeDown TipoDown id_padre Variazione UltimoStorico");
    const QString index = QStringLiteral("id NomePadre NomeDown TipoDown");
    const Expected expected[] = {
        {"Archivio/Impostazioni.tvr", "Imp", "id Portafoglio NomeFile"},
        {"Seed/Portafoglio.por", "Portafoglio",
         "id id_Azione Nazione Acquistate Quantita DataAcquisto ValutaAcquisto MaxPerd MaxGua Stop "
         "id_Trans Massimo Minimo NomeAzione ValutaAzione"},
        {"Seed/Portafoglio.por", "Operazioni",
         "id DataAcquisto ValutaAcquisto DataVendita ValutaVendita Quantita NomeAzione NomeIndice "
         "NomeNAzione Id_Azione"},
        {"Seed/Portafoglio.por", "Impostazioni",
         "id MaxGua MaxPerd TrailingStop Capitale AutoCheck TempoAutocheck DirMetastock "
         "AutoSaveMetastock ColAzioniUp ColAzioniDown TipoGrafico InvioMail ServerSMTP IndirizzoInvio "
         "indirizzzoRicezione Linguaggio ColSfondoAzioni SaveAll TipExp"},
        {"Seed/Portafoglio.por", "Contanti", "id Quantita Modifica Data"},
        {"Seed/Portafoglio.por", "Storico", "id Liquidi Investiti Data"},
        {"Seed/Quotazioni.tvr", "Valute",
         "id id_azione Nazione Massimo Minimo Apertura Chiusura Data Ora Volume Split Imposto"},
        {"Seed/Quotazioni.tvr", "Split", "id Split Data"},
    };
    for (const Expected &e : expected) {
        QSqlDatabase db = OpenDatabaseFile(TestRoot::stageFile(QString::fromLatin1(e.file)), {});
        EXPECT_EQ(columnsOf(db, QString::fromLatin1(e.table)), split(e.columns)) << e.file << " " << e.table;
        CloseDatabase(db);
    }

    QSqlDatabase archivio = OpenDatabaseFile(TestRoot::stageFile(QStringLiteral("Archivio/Archivio.tvr")), {});
    QStringList expectedTables;
    for (const QString &c : CountryList()) {
        expectedTables << c << c + QStringLiteral("Padre");
        EXPECT_EQ(columnsOf(archivio, c).join(QLatin1Char(' ')), stock) << c.toStdString();
        EXPECT_EQ(columnsOf(archivio, c + QStringLiteral("Padre")).join(QLatin1Char(' ')), index);
    }
    expectedTables.sort();
    EXPECT_EQ(tablesOf(archivio), expectedTables);
    EXPECT_EQ(expectedTables.size(), 44);
    CloseDatabase(archivio);

    QSqlDatabase seed = OpenDatabaseFile(TestRoot::stageFile(QStringLiteral("Seed/Portafoglio.por")), {});
    EXPECT_EQ(tablesOf(seed), split("Contanti Impostazioni Operazioni Portafoglio Storico"));
    CloseDatabase(seed);
}

TEST(ShippedFiles, DateOfAQuoteIsUnique)
{
    TestRoot root;
    QSqlDatabase db = OpenDatabaseFile(root.file(QStringLiteral("Seed/Quotazioni.tvr")), {});
    RunSql(db, QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES ('2024-01-02', 1)"));
    EXPECT_THROW(RunSql(db, QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES ('2024-01-02', 2)")),
                 StoreError);
    CloseDatabase(db);
}

TEST(ShippedFiles, RegistryHoldsMainIndicesAndEveryCatchAllIndex)
{
    QSqlDatabase db = OpenDatabaseFile(TestRoot::stageFile(QStringLiteral("Archivio/Archivio.tvr")), {});
    for (const QString &c : CountryList()) {
        QSqlQuery q = RunSql(db, QStringLiteral("SELECT COUNT(*) FROM %1Padre WHERE NomePadre=?").arg(c), {c.toUpper()});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1) << c.toStdString();
    }
    for (const char *c : {"Italia", "USA", "Germany", "France", "England"}) {
        QSqlQuery q = RunSql(db, QStringLiteral("SELECT COUNT(*) FROM %1 INNER JOIN %1Padre ON (%1.id_padre = %1Padre.id) "
                                                "WHERE %1Padre.NomeDown LIKE '^%'")
                                     .arg(QString::fromLatin1(c)));
        ASSERT_TRUE(q.next());
        EXPECT_GE(q.value(0).toInt(), 25) << c;
    }
    CloseDatabase(db);
}

TEST(OpenDatabaseFile, RefusesMissingCorruptAndIncompleteFilesNamingThem)
{
    TestRoot root;
    const QString garbage = root.file(QStringLiteral("garbage.tvr"));
    WriteFile(garbage, QByteArray("this is not a database at all, just some bytes").repeated(100));
    const QString empty = root.file(QStringLiteral("empty.tvr"));
    WriteFile(empty, {});
    const QString missing = root.file(QStringLiteral("missing.tvr"));

    for (const QString &path : {garbage, empty, missing}) {
        try {
            OpenDatabaseFile(path, {QStringLiteral("Imp")});
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const StoreError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(missing)) << "opening must never create a database";
}

TEST(ProgramData, RootIsTheParentOfTheExecutableFolderAndCountriesMatchInAnyCase)
{
    EXPECT_EQ(ProgramFolderFromExecutable(QStringLiteral("/opt/X/Bin/tavrel")), QStringLiteral("/opt/X"));
    EXPECT_EQ(CanonicalCountry(QStringLiteral("ITALIA")), QStringLiteral("Italia"));
    EXPECT_EQ(CanonicalCountry(QStringLiteral("hongkong")), QStringLiteral("HongKong"));
    EXPECT_FALSE(CanonicalCountry(QStringLiteral("Italia; DROP TABLE Italia")));
    EXPECT_FALSE(CanonicalCountry(QStringLiteral("../Italia")));
    EXPECT_EQ(CountryList().size(), 22);

    EXPECT_EQ(PortfolioFileName(QStringLiteral("3")), QStringLiteral("3.por"));
    EXPECT_EQ(PortfolioFileName(QStringLiteral("12.mdb")), QStringLiteral("12.por"));
    for (const char *bad : {"", "../3", "/etc/passwd", "a", "3/4", "..", " .por"})
        EXPECT_FALSE(PortfolioFileName(QString::fromLatin1(bad))) << bad;
}
