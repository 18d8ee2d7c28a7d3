#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One row of Portafoglio: a stock followed or held.
struct PortafoglioRow
{
    int id = 0;
    int id_Azione = 0;
    QString Nazione;
    bool Acquistate = false;
    int Quantita = 0;
    QDate DataAcquisto;
    double ValutaAcquisto = 0;
    double MaxPerd = 0;
    double MaxGua = 0;
    double Stop = 0;
    int id_Trans = 0;
    double Massimo = 0;
    double Minimo = 0;
    QString NomeAzione;
    double ValutaAzione = 0;
};

// One purchase, with its sale once sold. Empty stored values read as 0.
struct OperazioneRow
{
    int id = 0;
    QDate DataAcquisto;
    double ValutaAcquisto = 0;
    QDate DataVendita; // invalid while the operation is open
    double ValutaVendita = 0;
    int Quantita = 0;
    QString NomeAzione;
    QString NomeIndice;
    QString NomeNAzione;
    int Id_Azione = 0;

    double InvAcquisto() const { return Quantita * ValutaAcquisto; }
    double InvVendita() const { return Quantita * ValutaVendita; }
    double Guadagno() const { return InvVendita() - InvAcquisto(); }
};

// The portfolio's settings row.
struct ImpostazioniRow
{
    int id = 0;
    double MaxGua = 0;
    double MaxPerd = 0;
    double TrailingStop = 0;
    double Capitale = 0;
    bool AutoCheck = false;
    int TempoAutocheck = 0;
    QString DirMetastock;
    bool AutoSaveMetastock = false;
    int ColAzioniUp = 0;
    int ColAzioniDown = 0;
    int TipoGrafico = 0;
    bool InvioMail = false;
    QString ServerSMTP;
    QString IndirizzoInvio;
    QString indirizzzoRicezione;
    QString Linguaggio;
    int ColSfondoAzioni = 0;
    bool SaveAll = false;
    int TipExp = 0;

    // the row the settings dialog creates when the table is empty
    static ImpostazioniRow Defaults();
};

// One cash movement: the signed amount and the balance after it.
struct CashMovement
{
    int id = 0;
    double Quantita = 0;
    double Modifica = 0;
    QDate Data;
};

struct StoricoRow
{
    int id = 0;
    double Liquidi = 0;
    double Investiti = 0;
    QDate Data;

    double Totale() const { return Liquidi + Investiti; }
};

// The open portfolio file, Archivio/<n>.por.
class TProgetto
{
public:
    TProgetto() = default; // opens nothing
    ~TProgetto();
    TProgetto(const TProgetto &) = delete;
    TProgetto &operator=(const TProgetto &) = delete;

    // Closes the previous portfolio, opens Archivio/fileName, upgrades its settings table and
    // loads the portfolio's language. Throws StoreError; a failure leaves no portfolio open.
    void OpenPortfolio(const QString &fileName);
    void Close();
    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase database() const { return m_db; }

    void UpgradeSettingsSchema();

    // settings: the first row, if any
    std::optional<ImpostazioniRow> Impostazioni() const;
    // the settings row, created with its defaults when the table is empty
    ImpostazioniRow EnsureSettingsRow();
    void SaveSettings(const ImpostazioniRow &row);

    QList<PortafoglioRow> Portafoglio() const; // in storage order
    std::optional<PortafoglioRow> PortafoglioById(int id) const;
    int AppendPortafoglio(const PortafoglioRow &row);
    void UpdatePortafoglio(const PortafoglioRow &row);
    void DeletePortafoglio(int id);

    // rows of Operazioni; where is a fixed condition text, its values bound in order
    QList<OperazioneRow> Operazioni(const QString &where = {}, const QVariantList &values = {}) const;
    std::optional<OperazioneRow> OperazioneById(int id) const;
    int AppendOperazione(const OperazioneRow &row); // returns its id
    void UpdateOperazione(const OperazioneRow &row);

    // A purchase in one transaction: the operation row, the holding marked held with the
    // operation's quantity (signed), price, day and the thresholds, and the cost out of the cash.
    // Returns the operation's id; writes nothing when the holding is gone or already held.
    // Throws StoreError, leaving nothing written.
    std::optional<int> CommitPurchase(int portafoglioId, const OperazioneRow &operation, double maxPerd,
                                      double maxGua, double stop);
    // A sale in one transaction: the open operation closed on the day at the price, the proceeds
    // into the cash, the holding followed again. False, with nothing written, when the holding is
    // not held or its operation row is missing. Throws StoreError, leaving nothing written.
    bool CommitSale(int portafoglioId, const QDate &day, double valuta);

    QList<CashMovement> Contanti() const; // by Data
    // Rewrites every balance as the running sum of the movements by Data, then id; never throws.
    void RecomputeCashBalances() noexcept;
    // The one way money enters or leaves the cash; one transaction.
    void AppendCashMovement(double amount, const QDate &day);
    double CashBalance() const; // balance of the latest movement, 0 without any

    QList<StoricoRow> Storico() const; // by Data

private:
    // both inside the caller's transaction
    void recomputeBalances();
    void appendCash(double amount, const QDate &day);

    QSqlDatabase m_db;
};
