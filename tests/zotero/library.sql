-- One work, a book by one author with a title and a date, added to the empty library of schema.sql.
INSERT INTO items VALUES (1, 1, 1);
INSERT INTO itemDataValues VALUES (1, 'The Small Study'), (2, '2019-03');
INSERT INTO itemData VALUES (1, 1, 1), (1, 2, 2);
INSERT INTO creators VALUES (1, 'Ama', 'Dedade');
INSERT INTO itemCreators VALUES (1, 1, 1, 0);
