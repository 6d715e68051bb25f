-- Rows of the shipped memo2.sqlite: the privacy notice has not been read yet; the archive, the test
-- times and the therapy reminders start empty.
INSERT INTO archivio2 (Id, zona) VALUES (1, 'nonletto');
