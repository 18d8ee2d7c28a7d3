-- The demo root's list of portfolios: one portfolio, "Demo", in Archivio/1.por.
INSERT INTO Imp (id, Portafoglio, NomeFile) VALUES (1, 'Demo', '1');
