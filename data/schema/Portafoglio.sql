-- One portfolio: followed and held stocks, operations, settings, cash, value history.
CREATE TABLE Portafoglio (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_Azione INTEGER,
    Nazione TEXT COLLATE NOCASE CHECK (length(Nazione) <= 50),
    Acquistate INTEGER DEFAULT 0,
    Quantita INTEGER,
    DataAcquisto TEXT,
    ValutaAcquisto REAL,
    MaxPerd REAL,
    MaxGua REAL,
    Stop REAL,
    id_Trans INTEGER,
    Massimo REAL,
    Minimo REAL,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 100),
    ValutaAzione REAL
);

CREATE TABLE Operazioni (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    DataAcquisto TEXT,
    ValutaAcquisto REAL,
    DataVendita TEXT,
    ValutaVendita REAL,
    Quantita INTEGER,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 100),
    NomeIndice TEXT COLLATE NOCASE CHECK (length(NomeIndice) <= 100),
    NomeNAzione TEXT COLLATE NOCASE CHECK (length(NomeNAzione) <= 50),
    Id_Azione INTEGER
);

CREATE TABLE Impostazioni (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    MaxGua REAL,
    MaxPerd REAL,
    TrailingStop REAL,
    Capitale REAL,
    AutoCheck INTEGER,
    TempoAutocheck INTEGER,
    DirMetastock TEXT CHECK (length(DirMetastock) <= 255),
    AutoSaveMetastock INTEGER,
    ColAzioniUp INTEGER,
    ColAzioniDown INTEGER,
    TipoGrafico INTEGER,
    InvioMail INTEGER,
    ServerSMTP TEXT CHECK (length(ServerSMTP) <= 200),
    IndirizzoInvio TEXT CHECK (length(IndirizzoInvio) <= 50),
    indirizzzoRicezione TEXT CHECK (length(indirizzzoRicezione) <= 50),
    Linguaggio TEXT CHECK (length(Linguaggio) <= 255),
    ColSfondoAzioni INTEGER,
    SaveAll INTEGER DEFAULT 0,
    TipExp INTEGER DEFAULT 0
);

CREATE TABLE Contanti (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Quantita REAL,
    Modifica REAL,
    Data TEXT
);

CREATE TABLE Storico (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Liquidi REAL,
    Investiti REAL,
    Data TEXT
);
