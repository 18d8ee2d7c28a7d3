-- Quote file of one stock: its daily rows and its splits.
CREATE TABLE Valute (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_azione INTEGER,
    Nazione TEXT COLLATE NOCASE CHECK (length(Nazione) <= 20),
    Massimo REAL,
    Minimo REAL,
    Apertura REAL,
    Chiusura REAL,
    Data TEXT,
    Ora TEXT,
    Volume REAL,
    Split REAL,
    Imposto INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX ValuteData ON Valute (Data);

-- id is filled by the engine: the program never sets it.
CREATE TABLE Split (
    id INTEGER PRIMARY KEY,
    Split REAL,
    Data TEXT
);
