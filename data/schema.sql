-- Tables of the app's database. The shipped memo2.sqlite is built from this file and seed.sql;
-- the app never creates tables at run time, except for the in-memory stand-in used when nothing
-- can be stored on the device.

-- Privacy-notice flag: the row with Id 1 holds 'nonletto' until the notice is accepted, then 'letto'.
CREATE TABLE archivio2 (
    Id INTEGER PRIMARY KEY,
    zona TEXT
);

-- One row per self-assessment result: the local date as 'DD MM YYYY' and the zone text.
CREATE TABLE archivio (
    data TEXT,
    zona TEXT
);

-- One row per self-assessment: its moment in epoch seconds. Written as text of decimal digits,
-- which the INTEGER affinity stores as a number.
CREATE TABLE test (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    settimane INTEGER
);

-- Therapy reminders. ora is TEXT so that the two-digit hour keeps its leading zero ("07");
-- minuti is INTEGER so that the picker's "05" is stored as 5.
CREATE TABLE tabella (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    etichetta TEXT,
    ora TEXT,
    minuti INTEGER
);
