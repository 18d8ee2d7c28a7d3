-- Stock registry: a stock table and an index table per country.

CREATE TABLE England (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE EnglandPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Europe (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE EuropePadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE France (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE FrancePadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Italia (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE ItaliaPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE USA (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE USAPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Austria (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE AustriaPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Belgium (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE BelgiumPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Brazil (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE BrazilPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Canada (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE CanadaPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Denmark (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE DenmarkPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Germany (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE GermanyPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE HongKong (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE HongKongPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE India (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE IndiaPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Ireland (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE IrelandPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Mexico (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE MexicoPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Netherlands (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE NetherlandsPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Norway (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE NorwayPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Portugal (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE PortugalPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Singapore (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE SingaporePadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Spain (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE SpainPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Sweden (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE SwedenPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);

CREATE TABLE Switzerland (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomeAzione TEXT COLLATE NOCASE CHECK (length(NomeAzione) <= 70),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 10),
    TipoDown INTEGER DEFAULT 0,
    id_padre INTEGER DEFAULT 0,
    Variazione REAL,
    UltimoStorico TEXT
);
CREATE TABLE SwitzerlandPadre (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NomePadre TEXT COLLATE NOCASE CHECK (length(NomePadre) <= 150),
    NomeDown TEXT COLLATE NOCASE CHECK (length(NomeDown) <= 50),
    TipoDown INTEGER DEFAULT 0
);
