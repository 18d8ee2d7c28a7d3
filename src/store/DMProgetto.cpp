#include "DMProgetto.h"

#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QSqlRecord>

#include <cmath>

namespace {

const QStringList kPortfolioTables = {
    QStringLiteral("Portafoglio"), QStringLiteral("Operazioni"), QStringLiteral("Impostazioni"),
    QStringLiteral("Contanti"),    QStringLiteral("Storico"),
};

const QString kPortafoglioColumns = QStringLiteral(
    "id, id_Azione, Nazione, Acquistate, Quantita, DataAcquisto, ValutaAcquisto, MaxPerd, "
    "MaxGua, Stop, id_Trans, Massimo, Minimo, NomeAzione, ValutaAzione");

PortafoglioRow portafoglioFrom(const QSqlQuery &q)
{
    PortafoglioRow r;
    r.id = q.value(0).toInt();
    r.id_Azione = q.value(1).toInt();
    r.Nazione = q.value(2).toString();
    r.Acquistate = q.value(3).toBool();
    r.Quantita = q.value(4).toInt();
    r.DataAcquisto = DateFromSql(q.value(5));
    r.ValutaAcquisto = DoubleFromSql(q.value(6));
    r.MaxPerd = DoubleFromSql(q.value(7));
    r.MaxGua = DoubleFromSql(q.value(8));
    r.Stop = DoubleFromSql(q.value(9));
    r.id_Trans = q.value(10).toInt();
    r.Massimo = DoubleFromSql(q.value(11));
    r.Minimo = DoubleFromSql(q.value(12));
    r.NomeAzione = q.value(13).toString();
    r.ValutaAzione = DoubleFromSql(q.value(14));
    return r;
}

QVariantList portafoglioValues(const PortafoglioRow &r)
{
    return {r.id_Azione, r.Nazione,       int(r.Acquistate), r.Quantita, SqlDate(r.DataAcquisto),
            r.ValutaAcquisto, r.MaxPerd,  r.MaxGua,          r.Stop,     r.id_Trans,
            r.Massimo,    r.Minimo,       r.NomeAzione,      r.ValutaAzione};
}

const QString kOperazioniColumns = QStringLiteral(
    "DataAcquisto, ValutaAcquisto, DataVendita, ValutaVendita, Quantita, NomeAzione, NomeIndice, "
    "NomeNAzione, Id_Azione");

const QString kSettingsColumns = QStringLiteral(
    "MaxGua, MaxPerd, TrailingStop, Capitale, AutoCheck, TempoAutocheck, DirMetastock, "
    "AutoSaveMetastock, ColAzioniUp, ColAzioniDown, TipoGrafico, InvioMail, ServerSMTP, "
    "IndirizzoInvio, indirizzzoRicezione, Linguaggio, ColSfondoAzioni, SaveAll, TipExp");

QVariantList settingsValues(const ImpostazioniRow &r)
{
    return {r.MaxGua,         r.MaxPerd,       r.TrailingStop,        r.Capitale,
            int(r.AutoCheck), r.TempoAutocheck, r.DirMetastock,       int(r.AutoSaveMetastock),
            r.ColAzioniUp,    r.ColAzioniDown,  r.TipoGrafico,        int(r.InvioMail),
            r.ServerSMTP,     r.IndirizzoInvio, r.indirizzzoRicezione, r.Linguaggio,
            r.ColSfondoAzioni, int(r.SaveAll),  r.TipExp};
}

// one row by its columns ("a, b, c") and their values; returns its id
int insertRow(const QSqlDatabase &db, const QString &table, const QString &columns, const QVariantList &values)
{
    const QString marks = QStringLiteral("?,").repeated(values.size() - 1) + QLatin1Char('?');
    const QSqlQuery q
        = RunSql(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks), values);
    return q.lastInsertId().toInt();
}

void updateRow(const QSqlDatabase &db, const QString &table, const QString &columns, QVariantList values, int id)
{
    QString assignments = columns;
    assignments.replace(QStringLiteral(", "), QStringLiteral("=?, "));
    assignments += QStringLiteral("=?");
    values << id;
    RunSql(db, QStringLiteral("UPDATE %1 SET %2 WHERE id=?").arg(table, assignments), values);
}

} // namespace

ImpostazioniRow ImpostazioniRow::Defaults()
{
    ImpostazioniRow r;
    r.TempoAutocheck = 5;
    r.ColAzioniUp = 32768;
    r.ColAzioniDown = 255;
    r.ColSfondoAzioni = 16777215;
    r.Linguaggio = QStringLiteral("Italiano");
    return r;
}

TProgetto::~TProgetto()
{
    Close();
}

void TProgetto::Close()
{
    CloseDatabase(m_db);
}

void TProgetto::OpenPortfolio(const QString &fileName)
{
    Close();
    m_db = OpenDatabaseFile(PortfolioFilePath(fileName), kPortfolioTables);
    try {
        UpgradeSettingsSchema();
        const auto settings = Impostazioni();
        LoadLanguage(settings ? settings->Linguaggio : QString());
    } catch (...) {
        Close();
        throw;
    }
}

void TProgetto::UpgradeSettingsSchema()
{
    const QString table = QStringLiteral("Impostazioni");
    if (!HasColumn(m_db, table, QStringLiteral("SaveAll"))) {
        RunSql(m_db, QStringLiteral("ALTER TABLE Impostazioni ADD COLUMN SaveAll BIT DEFAULT 0"));
        RunSql(m_db, QStringLiteral("UPDATE Impostazioni SET SaveAll=0 WHERE id>=0"));
    }
    if (!HasColumn(m_db, table, QStringLiteral("TipExp"))) {
        RunSql(m_db, QStringLiteral("ALTER TABLE Impostazioni ADD COLUMN TipExp INTEGER DEFAULT 0"));
        RunSql(m_db, QStringLiteral("UPDATE Impostazioni SET TipExp=0 WHERE id>=0"));
    }
}

std::optional<ImpostazioniRow> TProgetto::Impostazioni() const
{
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, %1 FROM Impostazioni ORDER BY id LIMIT 1")
                                   .arg(kSettingsColumns));
    if (!q.next())
        return std::nullopt;
    ImpostazioniRow r;
    int i = 0;
    r.id = q.value(i++).toInt();
    r.MaxGua = DoubleFromSql(q.value(i++));
    r.MaxPerd = DoubleFromSql(q.value(i++));
    r.TrailingStop = DoubleFromSql(q.value(i++));
    r.Capitale = DoubleFromSql(q.value(i++));
    r.AutoCheck = q.value(i++).toBool();
    r.TempoAutocheck = q.value(i++).toInt();
    r.DirMetastock = q.value(i++).toString();
    r.AutoSaveMetastock = q.value(i++).toBool();
    r.ColAzioniUp = q.value(i++).toInt();
    r.ColAzioniDown = q.value(i++).toInt();
    r.TipoGrafico = q.value(i++).toInt();
    r.InvioMail = q.value(i++).toBool();
    r.ServerSMTP = q.value(i++).toString();
    r.IndirizzoInvio = q.value(i++).toString();
    r.indirizzzoRicezione = q.value(i++).toString();
    r.Linguaggio = q.value(i++).toString();
    r.ColSfondoAzioni = q.value(i++).toInt();
    r.SaveAll = q.value(i++).toBool();
    r.TipExp = q.value(i++).toInt();
    return r;
}

ImpostazioniRow TProgetto::EnsureSettingsRow()
{
    if (auto existing = Impostazioni())
        return *existing;
    ImpostazioniRow r = ImpostazioniRow::Defaults();
    r.id = insertRow(m_db, QStringLiteral("Impostazioni"), kSettingsColumns, settingsValues(r));
    return r;
}

void TProgetto::SaveSettings(const ImpostazioniRow &row)
{
    updateRow(m_db, QStringLiteral("Impostazioni"), kSettingsColumns, settingsValues(row), row.id);
}

QList<PortafoglioRow> TProgetto::Portafoglio() const
{
    QList<PortafoglioRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT %1 FROM Portafoglio ORDER BY id").arg(kPortafoglioColumns));
    while (q.next())
        rows << portafoglioFrom(q);
    return rows;
}

std::optional<PortafoglioRow> TProgetto::PortafoglioById(int id) const
{
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT %1 FROM Portafoglio WHERE id=?").arg(kPortafoglioColumns), {id});
    if (!q.next())
        return std::nullopt;
    return portafoglioFrom(q);
}

int TProgetto::AppendPortafoglio(const PortafoglioRow &row)
{
    // the columns without id
    return insertRow(m_db, QStringLiteral("Portafoglio"), kPortafoglioColumns.mid(4), portafoglioValues(row));
}

void TProgetto::UpdatePortafoglio(const PortafoglioRow &row)
{
    updateRow(m_db, QStringLiteral("Portafoglio"), kPortafoglioColumns.mid(4), portafoglioValues(row), row.id);
}

void TProgetto::DeletePortafoglio(int id)
{
    RunSql(m_db, QStringLiteral("DELETE FROM Portafoglio WHERE id=?"), {id});
}

QList<OperazioneRow> TProgetto::Operazioni(const QString &where, const QVariantList &values) const
{
    QString sql = QStringLiteral("SELECT id, %1 FROM Operazioni").arg(kOperazioniColumns);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY id");
    QList<OperazioneRow> rows;
    QSqlQuery q = RunSql(m_db, sql, values);
    while (q.next()) {
        OperazioneRow r;
        r.id = q.value(0).toInt();
        r.DataAcquisto = DateFromSql(q.value(1));
        r.ValutaAcquisto = DoubleFromSql(q.value(2));
        r.DataVendita = DateFromSql(q.value(3));
        r.ValutaVendita = DoubleFromSql(q.value(4));
        r.Quantita = q.value(5).toInt();
        r.NomeAzione = q.value(6).toString();
        r.NomeIndice = q.value(7).toString();
        r.NomeNAzione = q.value(8).toString();
        r.Id_Azione = q.value(9).toInt();
        rows << r;
    }
    return rows;
}

std::optional<OperazioneRow> TProgetto::OperazioneById(int id) const
{
    const auto rows = Operazioni(QStringLiteral("id=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

namespace {

QVariantList operazioneValues(const OperazioneRow &r)
{
    // an open operation keeps its sale empty
    const QVariant vendita = r.DataVendita.isValid() ? QVariant(r.ValutaVendita) : QVariant();
    return {SqlDate(r.DataAcquisto), r.ValutaAcquisto, SqlDate(r.DataVendita), vendita, r.Quantita,
            r.NomeAzione,            r.NomeIndice,     r.NomeNAzione,          r.Id_Azione};
}

} // namespace

int TProgetto::AppendOperazione(const OperazioneRow &row)
{
    return insertRow(m_db, QStringLiteral("Operazioni"), kOperazioniColumns, operazioneValues(row));
}

void TProgetto::UpdateOperazione(const OperazioneRow &row)
{
    updateRow(m_db, QStringLiteral("Operazioni"), kOperazioniColumns, operazioneValues(row), row.id);
}

std::optional<int> TProgetto::CommitPurchase(int portafoglioId, const OperazioneRow &operation, double maxPerd,
                                             double maxGua, double stop)
{
    DbTransaction transaction(m_db);
    auto holding = PortafoglioById(portafoglioId);
    // a position is bought whole, once
    if (!holding || holding->Acquistate)
        return std::nullopt;
    const int id = AppendOperazione(operation);
    holding->Acquistate = true;
    holding->Quantita = operation.Quantita;
    holding->ValutaAcquisto = operation.ValutaAcquisto;
    holding->DataAcquisto = operation.DataAcquisto;
    holding->MaxPerd = maxPerd;
    holding->MaxGua = maxGua;
    holding->Stop = stop;
    holding->id_Trans = id;
    UpdatePortafoglio(*holding);
    appendCash(0 - holding->Quantita * holding->ValutaAcquisto, operation.DataAcquisto);
    transaction.commit();
    return id;
}

bool TProgetto::CommitSale(int portafoglioId, const QDate &day, double valuta)
{
    DbTransaction transaction(m_db);
    auto holding = PortafoglioById(portafoglioId);
    if (!holding || !holding->Acquistate)
        return false;
    auto operation = OperazioneById(holding->id_Trans);
    if (!operation)
        return false;
    operation->DataVendita = day;
    operation->ValutaVendita = valuta;
    UpdateOperazione(*operation);
    appendCash(operation->ValutaVendita * holding->Quantita, operation->DataVendita);
    // the row stays: the stock is still followed
    holding->Acquistate = false;
    holding->Quantita = 0;
    holding->ValutaAcquisto = 0;
    holding->MaxPerd = 0;
    holding->MaxGua = 0;
    holding->Stop = 0;
    UpdatePortafoglio(*holding);
    transaction.commit();
    return true;
}

QList<CashMovement> TProgetto::Contanti() const
{
    QList<CashMovement> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, Quantita, Modifica, Data FROM Contanti ORDER BY Data, id"));
    while (q.next())
        rows << CashMovement{q.value(0).toInt(), DoubleFromSql(q.value(1)), DoubleFromSql(q.value(2)),
                             DateFromSql(q.value(3))};
    return rows;
}

void TProgetto::recomputeBalances()
{
    // every balance is the running sum of the movements in day order (id order within a day),
    // so a movement dated before the others moves every later balance, never the opening one
    double balance = 0;
    for (const CashMovement &m : Contanti()) {
        balance += m.Modifica;
        if (!std::isfinite(balance))
            throw StoreError(Str(236) + Str(203));
        if (balance != m.Quantita)
            RunSql(m_db, QStringLiteral("UPDATE Contanti SET Quantita=? WHERE id=?"), {balance, m.id});
    }
}

void TProgetto::RecomputeCashBalances() noexcept
{
    try {
        DbTransaction transaction(m_db);
        recomputeBalances();
        transaction.commit();
    } catch (...) {
        // the balances stay as they were
    }
}

double TProgetto::CashBalance() const
{
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT Quantita FROM Contanti ORDER BY Data DESC, id DESC LIMIT 1"));
    return q.next() ? DoubleFromSql(q.value(0)) : 0.0;
}

void TProgetto::appendCash(double amount, const QDate &day)
{
    if (!std::isfinite(amount))
        throw StoreError(Str(236) + Str(203));
    // the balance is filled in by the running sum below
    RunSql(m_db, QStringLiteral("INSERT INTO Contanti (Quantita, Modifica, Data) VALUES (?, ?, ?)"),
           {0.0, amount, SqlDate(day)});
    recomputeBalances();
}

void TProgetto::AppendCashMovement(double amount, const QDate &day)
{
    DbTransaction transaction(m_db);
    appendCash(amount, day);
    transaction.commit();
}

QList<StoricoRow> TProgetto::Storico() const
{
    QList<StoricoRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, Liquidi, Investiti, Data FROM Storico ORDER BY Data"));
    while (q.next())
        rows << StoricoRow{q.value(0).toInt(), DoubleFromSql(q.value(1)), DoubleFromSql(q.value(2)),
                           DateFromSql(q.value(3))};
    return rows;
}
